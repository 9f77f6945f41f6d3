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

} // namespace ReportFormat
