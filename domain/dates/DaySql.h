// SQL conditions that pick rows by the real days of their dates (see
// RealDays.h). A table keeps Integer dates of either calendar and, for most
// dated rows, the adjustment each was written under; a range of real days is
// then the Gregorian dates of those days, or for each adjustment the Hijri
// dates that name them under it. Each term compares the date column with a
// range of plain Integer dates, so an index on the column serves it and no
// function runs per row; the texts hold column names of the program and
// numbers only.
#pragma once

#include "domain/dates/RealDays.h"

#include <QString>

namespace days {

// A table's Integer date column and the column of each row's adjustment;
// without one (empty) the table's Hijri dates are read with adjustment 0.
struct DateColumn
{
    QString date;
    QString adjust;
};

// The rows whose date names a day of `range` (an open side takes every
// earlier or later day of both calendars). Rows without a date (0) are in no
// range. A condition in parentheses; "(1 = 0)" when no date can name a day of
// the range.
QString DaysSql(const DateColumn &column, const Days &range);
// The rows dated on the real day `day` (0: none).
QString DaySql(const DateColumn &column, long long day);
// The rows dated on the day a typed or stored `date` names, read with
// `adjust`; a date that names no day is compared as the plain integer
// ("(column = date)"), as a list of a day always read it.
QString DateSql(const DateColumn &column, int date, int adjust);
// The rows dated from `from` to `to`, typed or stored dates of either
// calendar read with `adjust`; 0 leaves a side open, and both 0 is no
// condition (empty). A side that names no day compares the plain integers
// ("column Between from And to"), as a list of a day always read it.
QString DatesSql(const DateColumn &column, int from, int to, int adjust);
// An expression of each row's real day (RealDay of its date read with its
// row's adjustment), for ordering rows of both calendars by the days they
// name: "Order By " + RealDaySql(column). 0 for a row without a date or with
// a date outside both calendars' years; a date inside them that names no day
// (31 June) takes the place its count of days gives it.
QString RealDaySql(const DateColumn &column);
// MonthOrder (RealDays.h) of the year and month two SQL expressions give
// (numbers, or texts of digits), as an SQL expression: months of both
// calendars ordered by "Order By " + MonthOrderSql(year, month).
QString MonthOrderSql(const QString &year, const QString &month);

} // namespace days
