// The date condition a report's filter puts on its date column. Its texts
// take rows by the real days they name (StoredDateCondition); which rows a
// range takes on a database is checked once, in ReportDatesTest, so the
// report's own texts are checked here around it.
#pragma once

#include "client/reports/ReportFilter.h"

#include <QString>

#include <ostream>

// The condition of `column` over the typed dates `first` to `last` (0: open).
inline QString onDays(const char *column, int first, int last)
{
    return StoredDateCondition(QString::fromLatin1(column), first, last);
}

// gtest prints a QString it compares as its text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
