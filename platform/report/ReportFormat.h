// Display formats of report values. Numbers: "#,##0.00" style patterns, where
// the zeros after the point are the decimals always shown, each "#" after
// them one more decimal shown when not zero, and a "," before the point groups
// thousands; money is rounded exactly. Dates: "dd/mm/yyyy hh:nn" style patterns
// (d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, ampm; text in quotes is kept);
// a whole number of eight digits is read as an integer date YYYYMMDD and one
// below 2400 with a time pattern as an integer time HHMM; an integer date of
// a Hijri year (1300..1499) is a day of that calendar.
#pragma once

#include "ReportValue.h"

#include <QString>
#include <vector>

namespace ReportFormat {

// A number pattern read: decimals always shown, decimals at most, thousands grouped.
struct NumberPattern
{
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
};
NumberPattern numberPattern(const QString &pattern);
// Whether `apply` reads the pattern as a date and time pattern.
bool isDatePattern(const QString &pattern);
// The date and time a value stands for under a date pattern (an integer date,
// an integer time with a time-only pattern, a date); invalid when none, and
// for an integer date of a Hijri year, which has no place on that count.
QDateTime dateTimeOf(const ReportValue &value, const QString &pattern);

QString number(const QString &pattern, const ReportValue &value);
QString date(const QString &pattern, const ReportValue &value);
// Applies `pattern` by the value's kind: dates get the date form, numbers the
// number form, everything else its plain text. An empty pattern gives plain text.
QString apply(const QString &pattern, const ReportValue &value);

// A pattern read once and applied to many values, as a report's column is:
// apply() gives what ReportFormat::apply gives for the pattern's text,
// without reading the pattern again for each value.
class Pattern
{
public:
    // The plain text of every value (the empty pattern).
    Pattern() = default;
    // `pattern` read as ReportFormat::apply reads it: a date pattern or a number pattern.
    explicit Pattern(const QString &pattern);
    // `pattern` read as a date pattern (ReportFormat::date) or as a number pattern (ReportFormat::number).
    static Pattern forDates(const QString &pattern);
    static Pattern forNumbers(const QString &pattern);

    const QString &text() const { return m_text; }
    QString apply(const ReportValue &value) const;

private:
    enum class Kind { Plain, Date, Number };
    // A piece of a date pattern: a literal text or one field of the day or time.
    enum class Piece {
        Literal,
        Year4,
        Year2,
        Day2,
        Day,
        Month2,
        Month,
        Hour2,
        Hour,
        Minute2,
        Minute,
        Second2,
        Second,
        AmPm
    };
    struct Part
    {
        Piece piece = Piece::Literal;
        QString literal;
    };
    void readDate();
    QString dateText(const ReportValue &value) const;
    QString numberText(const ReportValue &value) const;

    Kind m_kind = Kind::Plain;
    QString m_text;
    NumberPattern m_number;
    std::vector<Part> m_parts;
    bool m_twelveHours = false; // "ampm"
    bool m_timeOnly = false; // no day and no year: a whole number below 2400 is a time
};

} // namespace ReportFormat
