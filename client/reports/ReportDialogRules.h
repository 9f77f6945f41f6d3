// What the report dialogs' inputs decide without a window: the text of the
// date-range box after a date is picked with the calendar, a date typed into
// an edit of a date pair read when the edit is left, and the queries of the
// lists several dialogs share.
#pragma once

#include <QString>
#include <optional>

namespace ReportDialogRules {

// The box's text after `picked` (an Integer date of the working calendar):
// an empty box gets the date alone, any other keeps its first date and gets
// a blank and the picked date after it. Dates are written "dd/mm/yyyy".
QString DateRangeAfterPick(const QString &boxText, int picked);

// A date typed into an edit of a date pair: 0 for an empty edit, the Integer
// date of a day that exists in the Gregorian or the Hijri calendar, nullopt
// for anything else (the edit is then refused).
std::optional<int> TypedDate(const QString &text);

// The lists several report dialogs offer, as they read them: the clinics
// and the classes of normal patients (the doctors: DoctorListSql).
QString ClinicsSql();
QString NormalClassesSql();

} // namespace ReportDialogRules
