// The X-ray and ultrasound report rows.
#include "domain/diagnostics/RadiologyReport.h"

#include "domain/diagnostics/DiagnosticsJson.h"

namespace diagnostics {

// Turns a radiology report into JSON and back, picks the table and screen key of its kind, and
// checks a row before it is saved. The kind decides the path: an X-ray carries its single report
// text, an ultrasound its eight texts. The writer and the reader both pair texts[i] with the i-th
// name of this array, so the order and the spelling of the names are part of the JSON form and
// cannot change on one end alone.
const std::array<const char *, UltraSoundTextCount> UltraSoundTextColumns = {
    "Liver", "Gall_bladder", "Lf_Kidney", "Rt_Kindney", "Pancereas", "Spleen", "Otheres", "Conclutions"};

// Every kind but UltraSound gives the X-ray table, the two laboratory kinds included, so the
// caller must already know that the kind is a radiology one.
QString RadiologyTable(DiagnosticKind kind)
{
    return kind == DiagnosticKind::UltraSound ? QStringLiteral("UltraSoundTrans") : QStringLiteral("XRays");
}

QString RadiologyScreenKey(DiagnosticKind kind)
{
    return kind == DiagnosticKind::UltraSound ? QStringLiteral("UltraSound") : QStringLiteral("X_Rays");
}

DiagnosticsRefusal RadiologySaveRefusal(const RadiologyReport &r)
{
    if (r.refDoctorId == 0)
        return DiagnosticsRefusal::ReferenceDoctor;
    if (r.radDoctorId == 0)
        return DiagnosticsRefusal::Radiologist;
    // A text of exactly 200 characters passes and one of 201 is refused. The X-ray's report has no
    // length check here.
    if (r.kind == DiagnosticKind::UltraSound)
        for (const QString &t : r.texts)
            if (t.size() > UltraSoundTextLength)
                return DiagnosticsRefusal::TextTooLong;
    return DiagnosticsRefusal::None;
}

QString RadiologyReportToJson(const RadiologyReport &r)
{
    QJsonObject o{{QStringLiteral("kind"), int(r.kind)},
                  {QStringLiteral("Trans_Id"), r.transId},
                  {QStringLiteral("Trans_date"), r.transDate},
                  {QStringLiteral("Trans_time"), r.transTime},
                  {QStringLiteral("iAdjust"), r.iAdjust},
                  {QStringLiteral("Cust_ID"), double(r.custId)},
                  {QStringLiteral("Ref_Doctor_Id"), r.refDoctorId},
                  {QStringLiteral("Rad_Doctor_Id"), r.radDoctorId},
                  {QStringLiteral("Deleted"), r.deleted}};
    if (r.kind == DiagnosticKind::UltraSound) {
        for (int i = 0; i < UltraSoundTextCount; ++i)
            o.insert(QLatin1String(UltraSoundTextColumns[size_t(i)]), r.texts[size_t(i)]);
    } else {
        o.insert(QStringLiteral("Report"), r.report);
    }
    return JsonText(o);
}

std::optional<RadiologyReport> RadiologyReportFromJson(const QString &json, QString *why)
{
    JsonRequest in(json, QStringLiteral("The report"));
    RadiologyReport r;
    const int kind = in.integer("kind");
    // The test is skipped when the read has already failed, so that the reader's own reason is
    // given at the end rather than a complaint about the kind.
    if (in.ok() && kind != int(DiagnosticKind::XRay) && kind != int(DiagnosticKind::UltraSound)) {
        if (why)
            *why = QStringLiteral("The report: kind %1 is no radiology report").arg(kind);
        return std::nullopt;
    }
    r.kind = DiagnosticKind(kind);
    r.transId = in.integer("Trans_Id");
    r.transDate = in.date("Trans_date");
    r.transTime = in.time("Trans_time");
    r.iAdjust = in.adjust("iAdjust");
    r.custId = in.large("Cust_ID");
    r.refDoctorId = in.integer("Ref_Doctor_Id");
    r.radDoctorId = in.integer("Rad_Doctor_Id");
    r.deleted = in.flag("Deleted");
    if (r.kind == DiagnosticKind::UltraSound) {
        // Longer texts are read so that the save's check can name them.
        for (int i = 0; i < UltraSoundTextCount; ++i)
            r.texts[size_t(i)] = in.text(UltraSoundTextColumns[size_t(i)]);
    } else {
        r.report = in.text("Report");
    }
    // The fields are read without a check after each one; a half-filled report never leaves the
    // function because it is returned only past this test.
    if (!in.ok()) {
        if (why)
            *why = in.why();
        return std::nullopt;
    }
    return r;
}

} // namespace diagnostics
