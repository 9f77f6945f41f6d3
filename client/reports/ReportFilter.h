// The filter of a numbered report: the report's fixed conditions followed by
// one condition per input, each added through AddCondition (" And " between
// them, each in parentheses, blank ones left out). The shapes the dialogs
// share are here: the stored-date shape over a first and a last date, and the
// bill-type condition of the patient-kind radios. Only numbers and column
// names of the program reach these texts; a typed text goes through
// SqlText::quoted before it is added.
#pragma once

#include "client/core/MasterListRules.h"
#include "domain/dates/DaySql.h"

#include <QString>

// The patient-kind radios: both kinds (no condition), company or normal.
enum class PatientKind { All, Company, Normal };

class ReportFilter
{
public:
    // `fixed` is the report's fixed start ("(Bills_a.Deleted = 0) "), kept as written.
    explicit ReportFilter(const QString &fixed = QString()) : m_text(fixed) {}

    ReportFilter &add(const QString &condition);
    // "<column>=<code>" when the code is not blank; a code that is no whole
    // number is written as a quoted text.
    ReportFilter &addCode(const QString &column, const QString &code);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// A list's code as the SQL text writes it: a whole number as its digits,
// anything else as a quoted text.
QString ReportCodeText(const QString &code);

// The criteria of one row by a list's code, "<column>=<code>" with the code
// written as above; by a key, KeyCriteria of client/core/MasterListRules.h.
// For the look-ups of a report's names.
QString CodeCriteria(const QString &column, const QString &code);

// The stored-date shape by real days: the rows whose date in `column` (each
// read with the row's adjustment column, none when the table keeps none)
// names a day from `first` to `last`, both typed dates read with `adjust`;
// so rows of either calendar written under any adjustment are taken by the
// days they name (domain/dates/DaySql.h). A date 0 leaves its side open,
// both 0 give the empty text. A typed date that names no day is compared as
// the plain integer typed: "column Between first And last", ">=", "<=".
QString StoredDaysCondition(const days::DateColumn &column, int first, int last, int adjust);
// The same over a report's date column with the dates typed in the working
// calendar (SetupData's iHijriAdjust): Bill_date takes the iAdjust of
// Bills_a, Trans_date that of Vouchers, a column of Bills_a, Vouchers or
// Reservations its table's; any other column (the sessions' dates) has none.
QString StoredDateCondition(const QString &column, int first, int last);
// The adjustment column of a report's date column, as above.
days::DateColumn ReportDateColumn(const QString &column);
// The Order By term of a report's date column: the real day each row's date
// names (days::RealDaySql over ReportDateColumn), so rows of both calendars
// stand in the order of their days, not every Hijri date before every
// Gregorian one.
QString ReportDayOrder(const QString &column);
// "column=2" for company, "column=1" for normal patients, empty for both.
QString PatientKindCondition(const QString &column, PatientKind kind);
