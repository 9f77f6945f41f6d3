// A report's date range run by the database engine over bills and vouchers
// of both calendars, written under every adjustment: a range typed in the
// working calendar, Gregorian or Hijri with either adjustment, takes exactly
// the rows whose dates name its days; the bare column names of a report take
// their tables' adjustments; a table without one reads its Hijri dates with
// adjustment 0; a typed date that is no day is compared as typed.
#include "tests/client/reports/ReportDates.h"
#include "common/SetupData.h"
#include "domain/dates/RealDays.h"
#include "platform/sql/SqlConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Row
{
    int id;
    int date;
    int adjust;
};

class ReportDates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        db = sql::SqlConnection::open(dir.filePath(QStringLiteral("dates.db")), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        for (const char *table : {"Bills_a (Bill_id Integer, Bill_date Integer, iAdjust Smallint)",
                                  "Vouchers (Trans_id Integer, Trans_date Integer, iAdjust Smallint)",
                                  "Sessions (Session_id Integer, Session_date Integer)"})
            ASSERT_TRUE(db->execute(QStringLiteral("Create Table ") + QLatin1String(table)).ok);
        // Every day from 20 February to 10 April 2024 in Gregorian and in
        // Hijri under each adjustment, in each table, and an undated row.
        int id = 0;
        for (long long d = QDate(2024, 2, 20).toJulianDay(); d <= QDate(2024, 4, 10).toJulianDay(); ++d) {
            add({++id, days::DateOf(d, false, 0), 0});
            for (int a = days::MinAdjust; a <= days::MaxAdjust; ++a)
                add({++id, days::DateOf(d, true, a), a});
        }
        add({++id, 0, 0});
    }

    void TearDown() override { SetupData.iHijriAdjust = 0; }

    void add(const Row &row)
    {
        ASSERT_TRUE(
            db->execute(QStringLiteral("Insert Into Bills_a Values (?, ?, ?)"), {row.id, row.date, row.adjust}).ok);
        ASSERT_TRUE(
            db->execute(QStringLiteral("Insert Into Vouchers Values (?, ?, ?)"), {row.id, row.date, row.adjust}).ok);
        ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Sessions Values (?, ?)"), {row.id, row.date}).ok);
        rows.append(row);
    }

    QList<int> picked(const QString &table, const QString &key, const QString &condition)
    {
        const sql::SqlResult r =
            db->execute(QStringLiteral("Select %1 From %2 Where %3 Order By %1")
                            .arg(key, table, condition.isEmpty() ? QStringLiteral("1 = 1") : condition));
        EXPECT_TRUE(r.ok) << r.error.toStdString() << " " << condition.toStdString();
        QList<int> ids;
        for (const auto &row : r.rows)
            ids << row.value(0).toInt();
        return ids;
    }

    // The rows naming a day from the typed `first` to `last` (0: open), the
    // typed dates read with `typedAdjust`, each row with its own adjustment
    // or 0 when its table keeps none.
    QList<int> expected(int first, int last, int typedAdjust, bool rowsKeepAdjust) const
    {
        const long long from = first ? days::RealDay(first, typedAdjust) : 0;
        const long long to = last ? days::RealDay(last, typedAdjust) : 0;
        QList<int> ids;
        for (const Row &row : rows) {
            const long long day = days::RealDay(row.date, rowsKeepAdjust ? row.adjust : 0);
            if (day != 0 && (from == 0 || day >= from) && (to == 0 || day <= to))
                ids << row.id;
        }
        return ids;
    }

    QTemporaryDir dir;
    std::unique_ptr<sql::SqlConnection> db;
    QList<Row> rows;
};

} // namespace

TEST_F(ReportDates, ARangeTypedInEitherCalendarTakesTheRowsOfItsRealDays)
{
    struct Range
    {
        const char *name;
        int first, last, adjust; // typed in the working calendar, with its iHijriAdjust
    };
    const Range ranges[] = {
        {"March 2024", 20240301, 20240331, 0},
        {"one Gregorian day", 20240305, 20240305, 0},
        {"from a first day on", 20240325, 0, 0},
        {"up to a last day", 0, 20240225, 0},
        {"Ramadan 1445, adjustment 0", 14450901, 14450930, 0},
        {"Ramadan 1445, adjustment 1", 14450901, 14450930, 1},
        {"Ramadan 1445, adjustment -2", 14450901, 14450930, -2},
        {"one Hijri day, adjustment 1", 14450820, 14450820, 1},
        {"from a Hijri day on, adjustment 2", 14450915, 0, 2},
    };
    const struct Column
    {
        const char *column, *table, *key;
        bool keepsAdjust;
    } columns[] = {
        {"Bills_a.Bill_date", "Bills_a", "Bill_id", true},
        {"Bill_date", "Bills_a", "Bill_id", true},
        {"Vouchers.Trans_date", "Vouchers", "Trans_id", true},
        {"Vouchers.trans_date", "Vouchers", "Trans_id", true},
        {"Trans_date", "Vouchers", "Trans_id", true},
        {"Sessions.Session_date", "Sessions", "Session_id", false},
    };
    for (const Range &range : ranges) {
        SetupData.iHijriAdjust = range.adjust;
        for (const Column &c : columns) {
            SCOPED_TRACE(std::string(range.name) + " over " + c.column);
            const QList<int> want = expected(range.first, range.last, range.adjust, c.keepsAdjust);
            ASSERT_FALSE(want.isEmpty());
            EXPECT_EQ(picked(QLatin1String(c.table), QLatin1String(c.key), onDays(c.column, range.first, range.last)),
                      want);
        }
    }
    // One real day is six rows: its Gregorian date and a Hijri one under each adjustment.
    SetupData.iHijriAdjust = 1;
    EXPECT_EQ(
        picked(QStringLiteral("Vouchers"), QStringLiteral("Trans_id"), onDays("Trans_date", 14450820, 14450820)).size(),
        6);
}

TEST_F(ReportDates, NoDateLeavesTheRangeOpenAndADateThatIsNoDayIsComparedAsTyped)
{
    EXPECT_EQ(onDays("Bills_a.Bill_date", 0, 0), QString());
    // 30 February and 30 Sha'ban 1445 name no day.
    EXPECT_EQ(onDays("Bills_a.Bill_date", 20240201, 20240230),
              QStringLiteral("Bills_a.Bill_date Between 20240201 And 20240230"));
    EXPECT_EQ(onDays("Bills_a.Bill_date", 14450830, 0), QStringLiteral("Bills_a.Bill_date >= 14450830"));
    EXPECT_EQ(onDays("Bills_a.Bill_date", 0, 20241332), QStringLiteral("Bills_a.Bill_date <= 20241332"));
    const QList<int> gregorianFebruary =
        picked(QStringLiteral("Bills_a"), QStringLiteral("Bill_id"), onDays("Bills_a.Bill_date", 20240201, 20240230));
    EXPECT_EQ(gregorianFebruary.size(), 10) << "20 to 29 February, Gregorian rows alone";
}
