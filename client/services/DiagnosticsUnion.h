// The union of a patient's or a day's diagnostic records of the four kinds
// (T_type 1 laboratory analysis, 2 culture-sensitivity analysis, 3 X-ray
// report, 4 ultrasound report, voided ones included) that the diagnostics
// front desk, the analysis waiting list, their day print and the patient
// history list; the kinds' labels; and opening a record in its form by
// command name.
#pragma once

#include <QString>
#include <optional>

// How a union list is ordered: by kind (ultrasound, X-ray, sensitivity,
// analysis), or newest first.
enum class DiagnosticsOrder { ByKind, NewestFirst };

// The records of the day and/or of the patient. The day is an Integer date
// of either calendar read with `adjust` (the adjustment of the day); a
// record's date is read with its own (iAdjust), so the list holds the
// records of the real day the day names, written in either calendar. The
// screens' columns include the patient's English name; the print's do not,
// and its parts are joined by a plain union. The last column, T_Day, is the
// real day of each record (domain/dates), by which the lists are ordered.
QString DiagnosticsUnionSql(std::optional<int> day, int adjust, std::optional<qint64> patient, DiagnosticsOrder order,
                            bool forPrint = false);

// The kind's label on the screens ("Analysis", "Senstivity", "X-Ray",
// "Ultrasound") and in the print ("Analysis-Senstivity" for kind 2); empty
// for a value of no kind.
QString DiagnosticsKindLabel(int tType, bool arabic, bool forPrint = false);

// What opening or creating a record of a kind runs: the screen key whose
// right it needs and the command that takes "record|patient"; empty for a
// value of no kind.
struct DiagnosticsOpen
{
    QString screenKey;
    QString command;
};
DiagnosticsOpen DiagnosticsOpenOf(int tType);
// The command's text for the record (0 for a new one) and the patient.
QString DiagnosticsOpenArgument(int record, qint64 patient);
// Opens the record in its form when its command is in the program and the
// user has the Edit right of its kind; silent otherwise.
void OpenDiagnosticsRecordOf(int tType, int transId, qint64 patient);
