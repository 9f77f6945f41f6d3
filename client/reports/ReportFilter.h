// The filter of a numbered report: the report's fixed conditions followed by
// one condition per input, each added through AddCondition (" And " between
// them, each in parentheses, blank ones left out). The shapes the dialogs
// share are here: the stored-date shape over a first and a last date, and the
// bill-type condition of the patient-kind radios. Only numbers and column
// names of the program reach these texts; a typed text goes through
// SqlText::quoted before it is added.
#pragma once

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

// The stored-date shape: both dates (above 0) give "column Between first And
// last", the first alone "column >= first", the last alone "column <= last",
// neither the empty text.
QString StoredDateCondition(const QString &column, int first, int last);
// "column=2" for company, "column=1" for normal patients, empty for both.
QString PatientKindCondition(const QString &column, PatientKind kind);
