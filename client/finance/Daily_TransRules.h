// The day journal's decisions without a window: the query of one day's
// vouchers (deleted ones too), the day steps of the working calendar, the
// criteria of the day's totals (deleted vouchers left out), the footer's and
// the delete question's texts, and the screen each voucher kind opens in.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

// Every voucher of the day (an Integer date of the working calendar, read
// with its adjustment `adjust`), the latest first: the vouchers dated on that
// real day in either calendar, each read with its own iAdjust, so the
// journal of a day before a switch of calendar or adjustment still lists it.
QString DailyTransSql(int date, int adjust);
// The day `step` days after `date` (before it for a negative step); a Hijri
// date steps through its Gregorian day, so the first of a month steps back
// to the last day of the month before. 0 when the date is no real day.
int StepShownDay(int date, int step);
// The criteria of the day's sums: its vouchers that are not deleted.
QString DayTotalsCriteria(int date, int adjust);
// The vouchers of the day as a condition on the columns Trans_date and
// iAdjust of `prefix` (a table and a point, or empty); a date that names no
// day is compared as the plain integer.
QString VouchersOfDay(const QString &prefix, int date, int adjust);
// A day's total as the footer shows it: money with its halalas ("#,0.00").
QString DayAmountText(Currency amount);
// " <Record count => <n>".
QString RecordCountText(const QString &recordCount, int count);
// The delete question: "<Attempt to delete this transaction:> <type> <number>".
QString DeleteQuestionText(const QString &attempt, const QString &typeName, int transId);
