// The calculated texts of the patient and periodic-procedure reports (the
// visit card, the teeth file and the patients' and doctors' session lists),
// without a window or a server: the age of a birth date, the first number
// of a phone text and the status texts of a session and of its bill line.
// The dialogs read the rows and the settings and pass plain values in.
#pragma once

#include <QDate>
#include <QString>

namespace PatientReportTexts {

// The Gregorian day of an Integer date of either calendar (a Hijri date is
// converted first); an invalid date for 0 or a date that is no real day.
QDate DayOf(int intDate);

// `AgeName`: the age on `today` of a birth date (an Integer date of either
// calendar) in whole months of 30.4375 days, worded in Arabic: "شهر واحد",
// "شهران", "N شهور" (3 to 10), "N شهراً" (11 and 12), otherwise years ","
// months " عام". Empty for a missing (0) birth date or one that is no real
// day, instead of an age counted from 30 December 1899.
QString AgeName(int birthDate, QDate today);

// `OnePhone`: the phone text up to the first blank, comma, "-", "/", ":",
// ";" or backslash (separators in front skipped).
QString OnePhone(const QString &phone);

// `StatusIsCompName` of a bill line: "تمت" / "Completed" when it is
// completed, "سارية" / "Active" otherwise.
QString StatusIsCompName(bool isCompleted, bool arabic);

// Which session list words a planned session.
enum class SessionList {
    Patient, // report 456: "Active" from its day on, "Expired" before
    Doctor, // report 457: nothing
};

// `StatusName` of a session: 1 "ملغاه" / "Deleted", 2 "تمت" / "Completed";
// 0 (planned) by the list: on the patient's list "سارية" / "Active" when the
// real day the session's date names (either calendar, read with
// `sessionAdjust`, its invoice's adjustment) is `today` or later and
// "منتهية" / "Expired" when it is past or missing; on the doctor's list
// empty. Any other status is empty.
QString StatusName(int status, int sessionDate, int sessionAdjust, QDate today, SessionList list, bool arabic);

} // namespace PatientReportTexts
