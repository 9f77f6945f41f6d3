// The server's clock, working calendar and real-day conditions.
#include "server/ServerCalendar.h"
#include "server/SettingsRowsReader.h"

#include "common/SetupData.h"
#include "platform/base/RealDates.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/VelDates.h"

#include <QMutex>

namespace servercalendar {

namespace {

// Supplies the server's time and today's date number, and builds a condition that compares a date
// column with a real day although its rows may hold Hijri or Gregorian dates. Today applies the
// calendar settings read from the database to Now. The clock is shared by all threads and is read
// and replaced under this mutex.
QMutex clockMutex;
std::function<QDateTime()> clock;

// Dates are numbers of the form yyyymmdd. The two ranges do not overlap, so the number alone tells
// which calendar a row uses.
constexpr int FirstHijri = 13000101;
constexpr int LastHijri = 14991230;
constexpr int FirstGregorian = 19000101;
constexpr int LastGregorian = 20991231;


} // namespace

QDateTime Now()
{
    QMutexLocker lock(&clockMutex);
    // The installed clock runs while the mutex is held, so it must not call Now or SetClock
    // itself. An empty function brings back the system time.
    return clock ? clock() : QDateTime::currentDateTime();
}

void SetClock(std::function<QDateTime()> c)
{
    QMutexLocker lock(&clockMutex);
    clock = std::move(c);
}

WorkingCalendar ReadWorkingCalendar(sql::SqlConnection &db)
{
    // The two rows of the working calendar; the rows missed keep their defaults.
    SettingsRowsReader store([&db](const QString &sql) { return db.execute(sql); }, QStringLiteral("146, 147"));
    TAppSetupDataRec data;
    TCurrNames names;
    LoadSettings(store, 0, data, names, LoadSettingsOptions{});
    WorkingCalendar calendar;
    calendar.UseHijri = data.UseHijri;
    calendar.iHijriAdjust = data.iHijriAdjust;
    return calendar;
}

int Today(sql::SqlConnection &db)
{
    return TodayIntDate(ReadWorkingCalendar(db), Now().date());
}

Condition RealDayCondition(sql::SqlConnection &db, const QString &table, const QString &column, int gregorian,
                           bool orOn)
{
    const QString compare = orOn ? QStringLiteral(" <= ?") : QStringLiteral(" < ?");
    Condition c;
    c.where = "((" + column + " < ?) Or (" + column + " Between ? And ? And " + column + compare + ")";
    // Values below 13000101, such as 0, count as before any day.
    c.params = {FirstHijri, FirstGregorian, LastGregorian, gregorian};
    const sql::SqlResult adjusts =
        db.execute("Select Distinct Coalesce(iAdjust, 0) From " + table + " Where " + column + " Between ? And ?",
                   {FirstHijri, LastHijri});
    // The same Hijri number is a different real day under another iAdjust, so each adjustment
    // found gets its own branch and bound.
    for (const auto &row : adjusts.rows) {
        const int adjust = row.value(0).toInt();
        int bound = Vel::HijriDayOf(gregorian, adjust);
        const bool outside = bound == 0;
        if (outside) // the day lies outside the Hijri years: all of them or none are before it
            bound = gregorian >= 20000101 ? LastHijri + 1 : FirstHijri;
        // An outside bound is no real day, so it is compared strictly: with "<=" a bound of
        // 13000101 would let in rows of that very date.
        const QString hijriCompare = outside ? QStringLiteral(" < ?") : compare;
        c.where += " Or (" + column + " Between ? And ? And Coalesce(iAdjust, 0) = ? And " + column + hijriCompare + ")";
        c.params += QVariantList{FirstHijri, LastHijri, adjust, bound};
    }
    c.where += QLatin1Char(')');
    return c;
}

} // namespace servercalendar
