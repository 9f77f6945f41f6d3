// The client's own date and time helpers on top of the toolkit's Integer
// dates: today's date in the working calendar (Gregorian, or Hijri shifted by
// iHijriAdjust days), conversions that take either calendar, the long date
// text of the working calendar, fixed date texts, clock texts, and dates and
// date ranges typed by users turned into SQL conditions. The settings they
// depend on are passed in, so the routines keep no state; the server uses
// TodayIntDate as well.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstdint>

// The settings that shape dates and times: UseHijri, iHijriAdjust, TimeAM_PM.
struct WorkingCalendar
{
    bool UseHijri = false;
    int iHijriAdjust = 0;
    bool TimeAM_PM = false;
};

// Today's Integer date in the working calendar: the Gregorian date, or with
// UseHijri the Hijri date of today moved by iHijriAdjust days.
int TodayIntDate(const WorkingCalendar &calendar, QDate today = QDate::currentDate());

// A typed day, month and year separated by blanks or any of - . / : \ as
// year * 10000 + month * 100 + day; a part that is not a number counts 0.
// Unchecked, except that a result beyond 32 bits gives 0.
int ParseIntDate(QStringView text);

// In-place conversions of a day, month and year.
void GregorianToHijriParts(int16_t &day, int16_t &month, int16_t &year);
void HijriToGregorianParts(int16_t &day, int16_t &month, int16_t &year);

// The date-time value (days since 30 December 1899) of the day; a Hijri date
// is converted to Gregorian first. 0 when no real day results.
double AnyIntDateToDate(int intDate);
// The same day in the other calendar (Hijri to Gregorian, anything else to
// Hijri); 0 when the input or the result is no real day.
int SwapIntDateCalendar(int intDate);

// The long text of the date. Without UseHijri the toolkit's long date text
// (shift and time flag ignored). With it: week day, day, month name and year,
// blank-separated, where the week day is that of the Gregorian day moved
// back by `shiftDays` (the iHijriAdjust or the row's iAdjust), and the month
// name is Hijri for a Hijri date; withTime appends " (" the time ")".
QString LongDateText(int intDate, int shiftDays, bool withTime, const WorkingCalendar &calendar, bool arabic);

// "dd/mm/yyyy", "dd-mm-yyyy" and "yyyy-mm-dd", zero-padded, unchecked.
QString IntDateToSlashText(int intDate);
QString IntDateToDashText(int intDate);
QString IntDateToISOText(int intDate);

// An Integer time as "h:nn" followed by a blank and the morning or afternoon
// word (ص / م) on a 12-hour clock with TimeAM_PM, else "h:nn" on a 24-hour
// clock. A time out of range shows as midnight.
QString IntTimeToText(int intTime, const WorkingCalendar &calendar);

// Minutes since midnight as "hh:mm" with, when twelveHour and TimeAM_PM, the
// suffix "a"/"p" (Arabic "ص"/"م") straight after it; twelveHour also brings
// hours after 12 down by 12. 0 or fewer minutes give the empty text.
QString MinutesToTimeText(int minutes, bool twelveHour, const WorkingCalendar &calendar, bool arabic);
// MinutesToTimeText with twelveHour kept only when TimeAM_PM is on.
QString MinutesToTimeTextBySetting(int minutes, bool twelveHour, const WorkingCalendar &calendar, bool arabic);

// One typed date or two separated by blanks. On refusal both error texts are
// set (the caller shows them and ends the operation) and the dates are 0.
// The dates are neither validated nor ordered.
struct DateRange
{
    int from = 0;
    int to = 0;
    bool single = true;
    QString errorE;
    QString errorA;

    bool ok() const { return errorE.isEmpty(); }
};
DateRange ParseDateRange(QStringView text);

// The SQL condition on `field` (a column name of the caller, never typed
// text): "field = d" for one date, "field Between d1 And d2" for two. Empty
// when the range is refused, with its error texts.
struct DateFilter
{
    QString condition;
    QString errorE;
    QString errorA;

    bool ok() const { return errorE.isEmpty(); }
};
DateFilter DateRangeFilter(QStringView text, const QString &field);

// The screens' forms of the two: a refused range shows its error box in the
// interface language and ends the operation with a silent abort.
DateRange ParseDateRangeOrAbort(QStringView text);
QString DateRangeFilterOrAbort(QStringView text, const QString &field);
