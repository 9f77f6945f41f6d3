// The day journal's decisions without a window: the query of one day's
// vouchers (deleted ones too), the day steps of the working calendar, the
// criteria of the day's totals (deleted vouchers left out), the footer's and
// the delete question's texts, and the screen each voucher kind opens in.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

// Every voucher of the day (an Integer date of the working calendar), the
// latest first.
QString DailyTransSql(int date);
// The day `step` days after `date` (before it for a negative step); a Hijri
// date steps through its Gregorian day, so the first of a month steps back
// to the last day of the month before. 0 when the date is no real day.
int StepShownDay(int date, int step);
// The criteria of the day's sums: its vouchers that are not deleted.
QString DayTotalsCriteria(int date);
// A day's total as the footer shows it: money with its halalas ("#,0.00").
QString DayAmountText(Currency amount);
// " <Record count => <n>".
QString RecordCountText(const QString &recordCount, int count);
// The delete question: "<Attempt to delete this transaction:> <type> <number>".
QString DeleteQuestionText(const QString &attempt, const QString &typeName, int transId);
