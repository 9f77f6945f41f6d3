// The users' activity: a log line at once for every event, a secLog row per
// user and minute with the minute's remarks joined, repeats of a minute noted
// once, remarks held to the column's width, rows kept when the table cannot
// take them, the flusher writing them by itself and once more at its end,
// and no row in the table before its line is in the log.
#include "server/core/ActivityLog.h"

#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "server/core/ServerCalendar.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <thread>

namespace {

// The table as the schema makes it.
const QString createLog = QStringLiteral("Create Table secLog (Log_date Integer Not Null, Log_time Integer Not Null, "
                                         "User_id Integer Not Null, Sec_ID Smallint, OP_Remarks VarChar(100), "
                                         "Primary Key (Log_date, Log_time, User_id))");

class ActivityLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        file = home.file(QStringLiteral("Data/Log.db"));
        QString error;
        db = sql::SqlConnection::open(file, &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->execute(createLog).ok);
        // Rows an earlier test left noted go nowhere near this one's table.
        ASSERT_TRUE(drainElsewhere());
        at(10, 30);
    }
    void TearDown() override { servercalendar::SetClock(nullptr); }

    bool drainElsewhere()
    {
        QString error;
        auto other = sql::SqlConnection::open(home.file(QStringLiteral("Data/Other.db")), &error, true);
        if (!other)
            return false;
        if (!other->tableExists(QStringLiteral("secLog")) && !other->execute(createLog).ok)
            return false;
        return ActivityLog::WritePending(*other, &error);
    }
    static void at(int hour, int minute)
    {
        const QDateTime moment(QDate(2026, 12, 17), QTime(hour, minute, 5));
        servercalendar::SetClock([moment] { return moment; });
    }
    QStringList rows() { return rowsOf(*db); }
    // A connection serves one thread at a time: the flusher's thread reads through its own.
    static QStringList rowsOf(sql::SqlConnection &c)
    {
        QStringList out;
        const sql::SqlResult r =
            c.execute(QStringLiteral("Select Log_date, Log_time, User_id, OP_Remarks From secLog Order By "
                                     "Log_time, User_id"));
        for (const auto &row : r.rows)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString());
        return out;
    }
    // A flusher's writer: the work on a connection of its own to the file.
    QString writeOnItsOwn(const std::function<void(sql::SqlConnection &)> &work) const
    {
        QString error;
        const std::unique_ptr<sql::SqlConnection> writer = sql::SqlConnection::open(file, &error);
        if (writer)
            work(*writer);
        return error;
    }
    QString logText() const
    {
        QFile f(ProgramHome::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    testsupport::TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
};

TEST_F(ActivityLogTest, AMinuteOfAUserIsOneRowWithItsRemarksJoined)
{
    const QString wide = QStringLiteral("Proc_b row changed refused: ") + QString(120, u'x');
    ActivityLog::Note(7, QStringLiteral("Mona"), QStringLiteral("Login from 10.0.0.5"));
    ActivityLog::Note(7, QStringLiteral("Mona"), QStringLiteral("SaveInvoice saved, invoice 12"));
    ActivityLog::Note(7, QStringLiteral("Mona"), QStringLiteral("SaveInvoice saved, invoice 12")); // noted once
    ActivityLog::Note(0, QString(), QStringLiteral("Login refused from 10.0.0.9: wrong name or password"));
    ActivityLog::Note(8, QStringLiteral("Ali"), wide);
    at(10, 31);
    ActivityLog::Note(7, QStringLiteral("Mona"), QStringLiteral("SaveInvoice saved, invoice 12")); // another minute
    EXPECT_EQ(ActivityLog::Pending(), 4) << "a name without an account has no row";
    QString error;
    ASSERT_TRUE(ActivityLog::WritePending(*db, &error)) << error.toStdString();
    EXPECT_EQ(ActivityLog::Pending(), 0);
    ActivityLog::Note(7, QStringLiteral("Mona"), QStringLiteral("Logout"));
    ASSERT_TRUE(ActivityLog::WritePending(*db, &error)) << error.toStdString();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("20261217 1030 7 Login from 10.0.0.5; SaveInvoice saved, invoice 12"),
                                   QStringLiteral("20261217 1030 8 ") + wide.left(100),
                                   QStringLiteral("20261217 1031 7 SaveInvoice saved, invoice 12; Logout")}));

    // Every event a line of the log, with its user; each repeat once.
    ASSERT_TRUE(ActivityLog::WriteLines(&error)) << error.toStdString();
    const QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("Activity: SaveInvoice saved, invoice 12")), 2) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("[Mona] Activity: Login from 10.0.0.5")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("[-] Activity: Login refused from 10.0.0.9")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("[Mona] Activity: Logout")), 1) << log.toStdString();
}

TEST_F(ActivityLogTest, RowsATableCannotTakeWaitForTheNextWrite)
{
    ActivityLog::Note(9, QStringLiteral("Huda"), QStringLiteral("LClinic row added"));
    ASSERT_TRUE(db->execute(QStringLiteral("Drop Table secLog")).ok);
    QString error;
    EXPECT_FALSE(ActivityLog::WritePending(*db, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ActivityLog::Pending(), 1) << "kept";
    ASSERT_TRUE(drainElsewhere());
    EXPECT_EQ(ActivityLog::Pending(), 0);
}

TEST_F(ActivityLogTest, TheFlusherWritesByItselfAndOnceMoreAtItsEnd)
{
    {
        ActivityLog::Flusher flusher(
            [this](const std::function<void(sql::SqlConnection &)> &work) { return writeOnItsOwn(work); }, 20);
        ActivityLog::Note(5, QStringLiteral("Sara"), QStringLiteral("SaveVoucher saved, voucher 3"));
        ASSERT_TRUE(testsupport::waitFor([&] { return rows().size() == 1; }, 10000));
        at(10, 32);
        ActivityLog::Note(5, QStringLiteral("Sara"), QStringLiteral("Logout"));
    }
    EXPECT_EQ(ActivityLog::Pending(), 0) << logText().toStdString();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("20261217 1030 5 SaveVoucher saved, voucher 3"),
                                   QStringLiteral("20261217 1032 5 Logout")}));
}

// The end comes while a turn is writing (held here until the end has
// begun): what was noted after that turn took its rows is written still.
TEST_F(ActivityLogTest, WhatIsNotedWhileTheLastTurnWritesIsWrittenAtTheEnd)
{
    std::atomic<bool> writing = false;
    {
        ActivityLog::Flusher flusher(
            [&](const std::function<void(sql::SqlConnection &)> &work) {
                if (!writing.exchange(true))
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return writeOnItsOwn(work);
            },
            20);
        ActivityLog::Note(5, QStringLiteral("Sara"), QStringLiteral("SaveVoucher saved, voucher 5"));
        ASSERT_TRUE(testsupport::waitFor([&] { return writing.load(); }, 10000));
        at(10, 31);
        ActivityLog::Note(5, QStringLiteral("Sara"), QStringLiteral("Logout"));
    }
    EXPECT_EQ(ActivityLog::Pending(), 0);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("20261217 1030 5 SaveVoucher saved, voucher 5"),
                                   QStringLiteral("20261217 1031 5 Logout")}));
    EXPECT_EQ(logText().count(QStringLiteral("[Sara] Activity: Logout")), 1);
}

// An event noted while the flusher writes (here: after its lines, as its
// writer is about to run) never has its row in secLog before its line is in
// the log: a reader who sees the row finds the line.
TEST_F(ActivityLogTest, ARowWrittenHasItsLineInTheLogAlready)
{
    QStringList unlogged;
    bool notedMeanwhile = false;
    {
        ActivityLog::Flusher flusher(
            [&](const std::function<void(sql::SqlConnection &)> &work) {
                if (!notedMeanwhile) {
                    notedMeanwhile = true;
                    ActivityLog::Note(5, QStringLiteral("Sara"), QStringLiteral("Logout"));
                }
                QString error;
                const std::unique_ptr<sql::SqlConnection> writer = sql::SqlConnection::open(file, &error);
                if (!writer)
                    return error;
                work(*writer);
                const QString log = logText();
                for (const QString &row : rowsOf(*writer))
                    for (const QString &remark : row.section(u' ', 3).split(QStringLiteral("; ")))
                        if (!log.contains(QStringLiteral("Activity: ") + remark))
                            unlogged << remark;
                return error;
            },
            20);
        ActivityLog::Note(5, QStringLiteral("Sara"), QStringLiteral("SaveVoucher saved, voucher 4"));
        ASSERT_TRUE(testsupport::waitFor([&] { return rows().size() == 1 && rows()[0].endsWith(u"Logout"); }, 10000))
            << rows().join(u'\n').toStdString();
    }
    EXPECT_TRUE(notedMeanwhile);
    EXPECT_TRUE(unlogged.isEmpty()) << unlogged.join(u'\n').toStdString();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("20261217 1030 5 SaveVoucher saved, voucher 4; Logout")});
}

} // namespace
