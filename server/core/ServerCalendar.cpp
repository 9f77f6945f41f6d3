// The server's clock, working calendar and real-day conditions.
#include "server/core/ServerCalendar.h"
#include "server/core/SettingsRowsReader.h"

#include "common/SetupData.h"
#include "domain/dates/DaySql.h"
#include "platform/sql/SqlConnection.h"

#include <QMutex>

namespace servercalendar {

namespace {

// Guards clock, which SetClock may replace on one thread while Now reads it on another.
QMutex clockMutex;
std::function<QDateTime()> clock;

} // namespace

QDateTime Now()
{
    // The lock is held while clock() runs, and QMutex is not recursive: a clock function that
    // itself calls Now or SetClock would deadlock.
    QMutexLocker lock(&clockMutex);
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

long long TodayRealDay()
{
    return days::RealDay(Now().date());
}

Condition RealDayCondition(const QString &column, long long day, bool orOn)
{
    // The upper bound counts as inside, so "before" ends a day earlier: day 1000 gives 0 to 999,
    // and 0 to 1000 with orOn.
    const days::Days before{0, orOn ? day : day - 1};
    // The first arm takes in rows whose date is 0. The column name goes into the SQL text unbound,
    // so it must be the caller's own.
    return {QStringLiteral("((") + column + QStringLiteral(" < 13000101) Or ")
                + days::DaysSql({column, QStringLiteral("iAdjust")}, before) + QStringLiteral(")"),
            {}};
}

} // namespace servercalendar
