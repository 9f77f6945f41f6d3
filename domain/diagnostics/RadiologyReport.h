// An X-ray or ultrasound report as the report forms hand it to the server's
// diagnostics service: the columns the forms write, carried as one JSON
// object. A report numbered 0 is new and takes its number on the server,
// inside the insert; the creating user is the session's. The ultrasound's
// eight texts hold 200 characters each.
#pragma once

#include "domain/diagnostics/DiagnosticsRefusal.h"

#include <QString>
#include <array>
#include <optional>

namespace diagnostics {

// The kinds of the diagnostics day lists (T_type): 1 laboratory analysis,
// 2 culture-sensitivity analysis, 3 X-ray report, 4 ultrasound report.
enum class DiagnosticKind { Analysis = 1, SensitivityAnalysis = 2, XRay = 3, UltraSound = 4 };

// The ultrasound's texts, in the order of the form's memos.
constexpr int UltraSoundTextCount = 8;
constexpr int UltraSoundTextLength = 200;
extern const std::array<const char *, UltraSoundTextCount> UltraSoundTextColumns;

struct RadiologyReport
{
    DiagnosticKind kind = DiagnosticKind::XRay; // XRay or UltraSound
    int transId = 0; // 0: a new report
    int transDate = 0;
    int transTime = 0;
    int iAdjust = 0; // the adjustment the workstation typed transDate under
    qint64 custId = 0;
    int refDoctorId = 0;
    int radDoctorId = 0;
    bool deleted = false;
    QString report; // the X-ray's text
    std::array<QString, UltraSoundTextCount> texts{}; // the ultrasound's texts

    bool operator==(const RadiologyReport &) const = default;
};

// The table and screen key of a kind: "XRays" / "X_Rays", "UltraSoundTrans" / "UltraSound".
QString RadiologyTable(DiagnosticKind kind);
QString RadiologyScreenKey(DiagnosticKind kind);

// The save's checks of the row: a referring doctor, then a radiologist;
// an ultrasound text past 200 characters is refused too.
DiagnosticsRefusal RadiologySaveRefusal(const RadiologyReport &report);

QString RadiologyReportToJson(const RadiologyReport &report);
// None, with the reason, for a text that is not such a report.
std::optional<RadiologyReport> RadiologyReportFromJson(const QString &json, QString *why);

} // namespace diagnostics
