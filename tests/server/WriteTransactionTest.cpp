// The saving methods' transaction guard: everything or nothing, refusals and
// failures roll back, injected faults stop at their checkpoint, and sessions
// taking "largest + 1" numbers at once never take the same one.
#include "server/WriteTransaction.h"

#include "platform/base/Currency.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Each test gets a database file of its own with an empty Notes table, so counts and numbers start
// from nothing.
class WriteTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = sql::SqlConnection::open(home.file(QStringLiteral("Data/Guard.db")), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        // The key over Kind and Id lets each Kind number its rows separately and makes a repeated
        // pair fail, which the tests use as their failing statement.
        ASSERT_TRUE(db->execute(QStringLiteral("Create Table Notes (Kind Smallint Not Null, Id Integer Not Null, "
                                               "Owner Money Default 0, Primary Key (Kind, Id))"))
                        .ok);
    }
    // The hook is set through a static call and so outlasts the test that set it. Left in place,
    // it would act on later tests and call a lambda whose captured locals are gone.
    void TearDown() override { WriteTransaction::SetFaultHook(nullptr); }

    int count()
    {
        return int(db->execute(QStringLiteral("Select Count(*) From Notes")).rows.value(0).value(0).toLongLong());
    }

    // Declared before db so that it is destroyed after it: the connection closes while its folder
    // still exists.
    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> db;
};

TEST_F(WriteTransactionTest, CommitsOnlyWhatABodyThatSucceedsWrote)
{
    QString error;
    EXPECT_TRUE(RunWriteTransaction(
        *db,
        [](WriteTransaction &tx) {
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (?, ?)"), {1, 1});
            return true;
        },
        &error));
    EXPECT_EQ(count(), 1);

    // A refusal, a failing statement and a thrown failure each leave nothing.
    EXPECT_FALSE(RunWriteTransaction(
        *db,
        [](WriteTransaction &tx) {
            // The insert itself succeeds; it is the body's false that rolls it back.
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 2)"));
            return false;
        },
        &error));
    EXPECT_FALSE(RunWriteTransaction(
        *db,
        [](WriteTransaction &tx) {
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 3)"));
            // The pair (1, 1) was committed by the first body. Its failure also takes back (1, 3),
            // and the true returned below cannot commit what is left.
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 1)")); // duplicate key
            return true;
        },
        &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UNIQUE"))) << error.toStdString();
    EXPECT_FALSE(RunWriteTransaction(
        *db,
        [](WriteTransaction &tx) {
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 4)"));
            // The text given here must reach the caller unchanged, as it is compared whole below.
            WriteTransaction::fail(QStringLiteral("Not enough cash to draw."));
            return true;
        },
        &error));
    EXPECT_EQ(error, QStringLiteral("Not enough cash to draw."));
    EXPECT_EQ(count(), 1);
    // A transaction left open by any of the failures would keep the next one on this connection
    // from beginning.
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(WriteTransactionTest, AnInjectedFaultStopsAtItsCheckpoint)
{
    QStringList seen;
    // The hook gets each checkpoint's name as it is reached, and true makes that checkpoint fail.
    // "first" answers false and the body goes on; "second" answers true, so the two rows inserted
    // by then are rolled back and the count is 0.
    WriteTransaction::SetFaultHook([&](const QString &point) {
        seen << point;
        return point == QStringLiteral("second");
    });
    QString error;
    EXPECT_FALSE(RunWriteTransaction(
        *db,
        [](WriteTransaction &tx) {
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 1)"));
            WriteTransaction::checkpoint("first");
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 2)"));
            WriteTransaction::checkpoint("second");
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 3)"));
            return true;
        },
        &error));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(error, QStringLiteral("Injected failure at second"));
    EXPECT_EQ(count(), 0);
}

TEST_F(WriteTransactionTest, DoesNotNestInsideAnOpenTransaction)
{
    ASSERT_TRUE(db->beginTransaction());
    // The guard does not join the transaction already open: it reports the failed begin through ok
    // and beginError, and its commit is refused.
    WriteTransaction tx(*db);
    EXPECT_FALSE(tx.ok());
    EXPECT_FALSE(tx.beginError().isEmpty());
    QString error;
    EXPECT_FALSE(tx.commit(&error));
    EXPECT_TRUE(db->inTransaction()); // the outer transaction is not touched
    // The test began the outer transaction by hand, so it has to end it as well.
    db->rollback();
}

TEST_F(WriteTransactionTest, NextNumberCountsWithinItsCondition)
{
    QString error;
    QList<int> numbers;
    ASSERT_TRUE(RunWriteTransaction(
        *db,
        [&](WriteTransaction &tx) {
            // No row has Kind 0 yet, so numbering starts at 1. After the insert of Id 7 the same
            // call gives 8: it sees the transaction's own uncommitted row and does not fill the
            // gap below. Kind 1 is still empty and gives 1; Owner, without a condition, gives 1200
            // + 1 = 1201.
            numbers << tx.nextNumber(QStringLiteral("Notes"), QStringLiteral("Id"), QStringLiteral("Kind = ?"), {0});
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id, Owner) Values (0, 7, 1200)"));
            numbers << tx.nextNumber(QStringLiteral("Notes"), QStringLiteral("Id"), QStringLiteral("Kind = ?"), {0})
                    << tx.nextNumber(QStringLiteral("Notes"), QStringLiteral("Id"), QStringLiteral("Kind = ?"), {1})
                    << tx.nextNumber(QStringLiteral("Notes"), QStringLiteral("Owner"));
            return true;
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(numbers, (QList<int>{1, 8, 1, 1201}));
}

TEST_F(WriteTransactionTest, SessionsNumberingAtOnceTakeDistinctNumbers)
{
    constexpr int Sessions = 8;
    constexpr int Each = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < Sessions; ++s)
        threads.emplace_back([&] {
            QString error;
            // Every thread opens its own connection to the file, so the sessions compete in the
            // database and not over one shared connection.
            auto conn = sql::SqlConnection::open(db->fileName(), &error);
            if (!conn) {
                // A session that cannot open counts all its 25 turns as failed.
                failures += Each;
                return;
            }
            for (int i = 0; i < Each; ++i) {
                const bool ok = RunWriteTransaction(
                    *conn,
                    [](WriteTransaction &tx) {
                        // Reading the largest number and inserting the next must share one
                        // transaction. If another session could write between the two, both would
                        // take the same Id and the second insert would break the key.
                        const int id = tx.nextNumber(QStringLiteral("Notes"), QStringLiteral("Id"),
                                                     QStringLiteral("Kind = ?"), {5});
                        tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (5, ?)"), {id});
                        return true;
                    },
                    &error);
                if (!ok)
                    ++failures;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const sql::SqlResult r = db->execute(QStringLiteral("Select Id From Notes Where Kind = 5 Order By Id"));
    // Stops here if rows are missing, before they are compared one by one.
    ASSERT_EQ(r.rows.size(), Sessions * Each);
    // With 8 sessions of 25 turns the Ids must be exactly 1 to 200, without a gap or a repeat.
    for (int i = 0; i < r.rows.size(); ++i)
        EXPECT_EQ(r.rows[i].value(0).toInt(), i + 1);
}

} // namespace
