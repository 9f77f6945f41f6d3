// The conditions that pick dated rows by real days, run by the database
// engine over rows of both calendars written under every adjustment: each
// range picks exactly the rows whose dates name its days, and the engine
// reads the date column's index for it.
#include "domain/dates/DaySql.h"
#include "platform/base/RealDates.h"
#include "platform/sql/SqlConnection.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace days;

namespace {

struct Row
{
    int id;
    int date;
    int adjust;
};

class DatedRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        db = sql::SqlConnection::open(dir.filePath(QStringLiteral("days.db")), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(
            db->execute(QStringLiteral("Create Table Dated (Id Integer, Trans_date Integer, iAdjust Smallint)")).ok);
        ASSERT_TRUE(db->execute(QStringLiteral("Create Index Dated_Key_1 On Dated (Trans_date)")).ok);
        // Every day from 20 November 2026 to 20 January 2027 in Gregorian and
        // in Hijri under each adjustment, a row without a date, one whose
        // iAdjust is null.
        int id = 0;
        const long long from = QDate(2026, 11, 20).toJulianDay(), to = QDate(2027, 1, 20).toJulianDay();
        for (long long d = from; d <= to; ++d) {
            add({++id, DateOf(d, false, 0), 0});
            for (int a = MinAdjust; a <= MaxAdjust; ++a)
                add({++id, DateOf(d, true, a), a});
        }
        add({++id, 0, 0});
        ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Dated Values (?, ?, Null)"), {++id, 14480705}).ok);
        rows.append({id, 14480705, 0});
    }

    void add(const Row &row)
    {
        ASSERT_TRUE(
            db->execute(QStringLiteral("Insert Into Dated Values (?, ?, ?)"), {row.id, row.date, row.adjust}).ok);
        rows.append(row);
    }

    QList<int> picked(const QString &condition)
    {
        const sql::SqlResult r =
            db->execute(QStringLiteral("Select Id From Dated Where ") + condition + QStringLiteral(" Order By Id"));
        EXPECT_TRUE(r.ok) << r.error.toStdString() << " " << condition.toStdString();
        QList<int> ids;
        for (const auto &row : r.rows)
            ids << row.value(0).toInt();
        return ids;
    }

    QList<int> expected(const Days &range, bool withAdjust)
    {
        QList<int> ids;
        for (const Row &row : rows)
            if (range.contains(RealDay(row.date, withAdjust ? row.adjust : 0)))
                ids << row.id;
        return ids;
    }

    QTemporaryDir dir;
    std::unique_ptr<sql::SqlConnection> db;
    QList<Row> rows;
};

long long day(int y, int m, int d)
{
    return QDate(y, m, d).toJulianDay();
}

} // namespace

TEST_F(DatedRows, ARangePicksTheRowsOfItsDaysInEveryCalendarAndAdjustment)
{
    const Days ranges[] = {
        {day(2026, 12, 1), day(2026, 12, 31)},
        {day(2026, 12, 10), day(2026, 12, 10)},
        {day(2026, 11, 1), day(2026, 11, 22)},
        {day(2027, 1, 19), day(2027, 3, 1)},
        {0, day(2026, 12, 5)},
        {day(2027, 1, 1), 0},
        {day(2030, 1, 1), day(2030, 1, 2)},
        {0, 0},
    };
    const DateColumn withAdjust{QStringLiteral("Trans_date"), QStringLiteral("iAdjust")};
    const DateColumn without{QStringLiteral("Trans_date"), {}};
    for (const Days &range : ranges) {
        const QList<int> want = expected(range, true);
        EXPECT_EQ(picked(DaysSql(withAdjust, range)), want) << range.first << ".." << range.last;
        EXPECT_EQ(picked(DaysSql(without, range)), expected(range, false)) << range.first << ".." << range.last;
    }
    // One day: 5 + 1 rows name 10 December (the Gregorian one and a Hijri one under each adjustment).
    EXPECT_EQ(picked(DaySql(withAdjust, day(2026, 12, 10))).size(), 6);
    EXPECT_TRUE(picked(DaySql(withAdjust, 0)).isEmpty());
    EXPECT_EQ(picked(QStringLiteral("Not ") + DaySql(withAdjust, day(2026, 12, 10))).size(), rows.size() - 6);
}

TEST_F(DatedRows, TheDateColumnsIndexServesTheCondition)
{
    const QString condition =
        DaysSql({QStringLiteral("Trans_date"), QStringLiteral("iAdjust")}, {day(2026, 12, 1), day(2026, 12, 31)});
    const sql::SqlResult plan =
        db->executeNative(QStringLiteral("Explain Query Plan Select Id From Dated Where ") + condition);
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    QString text;
    for (const auto &row : plan.rows)
        text += row.last().toString() + QLatin1Char('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Dated_Key_1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SCAN Dated"))) << text.toStdString();
}

// A typed range of either calendar, read with the adjustment of the day:
// both dates, one side open, or a date that names no day (then the plain
// integers, as a list always read them).
TEST_F(DatedRows, ATypedRangePicksTheRowsOfTheDaysItsDatesName)
{
    struct Case
    {
        int from, to, adjust;
        Days days; // what it names
    };
    const Case cases[] = {
        {20261201, 20261231, 0, {day(2026, 12, 1), day(2026, 12, 31)}},
        {14480701, 14480730, 1, {day(2026, 12, 9), day(2027, 1, 7)}},
        {14480701, 14480730, -1, {day(2026, 12, 11), day(2027, 1, 9)}},
        {14480705, 0, 1, {day(2026, 12, 13), 0}},
        {0, 20261125, 0, {0, day(2026, 11, 25)}},
        {20261210, 14480701, 0, {day(2026, 12, 10), day(2026, 12, 10)}},
    };
    const DateColumn column{QStringLiteral("Trans_date"), QStringLiteral("iAdjust")};
    for (const Case &c : cases)
        EXPECT_EQ(picked(DatesSql(column, c.from, c.to, c.adjust)), expected(c.days, true))
            << c.from << ".." << c.to << " " << c.adjust;
    EXPECT_TRUE(DatesSql(column, 0, 0, 1).isEmpty()) << "no range, no condition";
    // 30 Sha'ban 1448 is no day: the integers as they stand.
    EXPECT_EQ(DatesSql(column, 14480801, 14480830, 0), QStringLiteral("(Trans_date Between 14480801 And 14480830)"));
    EXPECT_EQ(DatesSql(column, 14480830, 0, 0), QStringLiteral("(Trans_date >= 14480830)"));
}

// The real day of each row as the engine counts it, for ordering: the day
// RealDay gives for every date of both calendars under every adjustment (a
// null adjustment read as 0), 0 for a row without a date; read without the
// adjustment column, Hijri dates count with 0.
TEST_F(DatedRows, EachRowsRealDayAsTheEngineCountsItIsTheDayItsDateNames)
{
    const auto counted = [&](const DateColumn &column) {
        const sql::SqlResult r =
            db->execute(QStringLiteral("Select Id, ") + RealDaySql(column) + QStringLiteral(" From Dated Order By ")
                        + RealDaySql(column) + QStringLiteral(", Id"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        QList<std::pair<long long, int>> days;
        for (const auto &row : r.rows)
            days.append({row.value(1).toLongLong(), row.value(0).toInt()});
        return days;
    };
    for (const bool withAdjust : {true, false}) {
        SCOPED_TRACE(withAdjust ? "with the row's adjustment" : "without");
        QList<std::pair<long long, int>> want;
        for (const Row &row : rows)
            want.append({RealDay(row.date, withAdjust ? row.adjust : 0), row.id});
        std::sort(want.begin(), want.end());
        EXPECT_EQ(counted({QStringLiteral("Trans_date"), withAdjust ? QStringLiteral("iAdjust") : QString()}), want);
    }
    // Dates outside both calendars' years count 0.
    ASSERT_TRUE(
        db->execute(QStringLiteral("Insert Into Dated Values (?, ?, 0), (?, ?, 0)"), {9001, 21000101, 9002, 12991230})
            .ok);
    const sql::SqlResult r =
        db->execute(QStringLiteral("Select ") + RealDaySql({QStringLiteral("Trans_date"), QStringLiteral("iAdjust")})
                    + QStringLiteral(" From Dated Where Id > 9000"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0].value(0).toLongLong(), 0);
    EXPECT_EQ(r.rows[1].value(0).toLongLong(), 0);
}
