// The saving methods' transaction guard: everything or nothing, refusals and
// failures roll back, injected faults stop at their checkpoint, and sessions
// taking "largest + 1" numbers at once never take the same one.
#include "server/core/WriteTransaction.h"

#include "platform/base/Currency.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

class WriteTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = sql::SqlConnection::open(home.file(QStringLiteral("Data/Guard.db")), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->execute(QStringLiteral("Create Table Notes (Kind Smallint Not Null, Id Integer Not Null, "
                                               "Owner Money Default 0, Primary Key (Kind, Id))"))
                        .ok);
    }
    void TearDown() override { WriteTransaction::SetFaultHook(nullptr); }

    int count()
    {
        return int(db->execute(QStringLiteral("Select Count(*) From Notes")).rows.value(0).value(0).toLongLong());
    }

    // A transaction of its own inserting note `id`, refused by its body
    // unless `succeed`; whether it committed.
    bool insert(int id, bool succeed)
    {
        QString error;
        return RunWriteTransaction(
            *db,
            [&](WriteTransaction &tx) {
                tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, ?)"), {id});
                if (!succeed)
                    WriteTransaction::fail(QStringLiteral("refused"));
                return true;
            },
            &error);
    }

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
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 2)"));
            return false;
        },
        &error));
    EXPECT_FALSE(RunWriteTransaction(
        *db,
        [](WriteTransaction &tx) {
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 3)"));
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 1)")); // duplicate key
            return true;
        },
        &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UNIQUE"))) << error.toStdString();
    EXPECT_FALSE(RunWriteTransaction(
        *db,
        [](WriteTransaction &tx) {
            tx.exec(QStringLiteral("Insert Into Notes (Kind, Id) Values (1, 4)"));
            WriteTransaction::fail(QStringLiteral("Not enough cash to draw."));
            return true;
        },
        &error));
    EXPECT_EQ(error, QStringLiteral("Not enough cash to draw."));
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(WriteTransactionTest, AnInjectedFaultStopsAtItsCheckpoint)
{
    QStringList seen;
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
    WriteTransaction tx(*db);
    EXPECT_FALSE(tx.ok());
    EXPECT_FALSE(tx.beginError().isEmpty());
    QString error;
    EXPECT_FALSE(tx.commit(&error));
    EXPECT_TRUE(db->inTransaction()); // the outer transaction is not touched
    db->rollback();
}

// Inside an Enclosing transaction the ones begun on its connection are
// savepoints: a committed one keeps its rows for the enclosing commit or
// rollback, one that fails undoes its own rows only, and the enclosing one
// tells which happened.
TEST_F(WriteTransactionTest, AnEnclosingTransactionHoldsTheOnesBegunInsideIt)
{
    const struct
    {
        const char *what;
        std::vector<bool> inner; // each inner transaction's outcome, in order
        bool commit;
        int rows;
    } cases[] = {
        {"one committed, enclosing committed", {true}, true, 1},
        {"one committed, enclosing rolled back", {true}, false, 0},
        {"one failed after one committed", {true, false}, true, 1},
        {"none", {}, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db->execute(QStringLiteral("Delete From Notes")).ok);
        {
            WriteTransaction outer(*db, WriteTransaction::Scope::Enclosing);
            ASSERT_TRUE(outer.ok()) << outer.beginError().toStdString();
            int id = 0;
            for (const bool succeed : c.inner)
                EXPECT_EQ(insert(++id, succeed), succeed);
            EXPECT_EQ(outer.innerCommitted(), std::count(c.inner.begin(), c.inner.end(), true) > 0);
            EXPECT_EQ(outer.innerRolledBack(), std::count(c.inner.begin(), c.inner.end(), false) > 0);
            EXPECT_EQ(count(), int(std::count(c.inner.begin(), c.inner.end(), true)));
            EXPECT_TRUE(db->inTransaction()) << "the inner ones end no more than their savepoints";
            QString error;
            if (c.commit) {
                EXPECT_TRUE(outer.commit(&error)) << error.toStdString();
            }
        }
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(count(), c.rows);
    }

    // Once it ends, a transaction is its own again.
    EXPECT_TRUE(insert(9, true));
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), 1);
}

// The first transaction held inside an Enclosing one that holds nothing yet
// may go without a savepoint: committed, its rows wait for the enclosing
// commit like a savepoint's (and the ones after it are savepoints again);
// refused or failed, it rolls the enclosing one back whole, which then has
// ended and commits nothing.
TEST_F(WriteTransactionTest, OneHeldWithoutASavepointKeepsItsRowsOrEndsTheEnclosingOne)
{
    const struct
    {
        const char *what;
        std::vector<bool> inner; // each inner one's outcome, the first without a savepoint
        bool ended; // the first rolled the enclosing one back
        int rows; // after the enclosing commit (when it has not ended)
    } cases[] = {
        {"committed, then one failed, then one committed", {true, false, true}, false, 2},
        {"committed alone", {true}, false, 1},
        {"failed", {false}, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db->execute(QStringLiteral("Delete From Notes")).ok);
        {
            WriteTransaction outer(*db, WriteTransaction::Scope::Enclosing);
            ASSERT_TRUE(outer.ok()) << outer.beginError().toStdString();
            outer.beginNextWithoutSavepoint(true);
            int id = 0;
            for (const bool succeed : c.inner) {
                EXPECT_EQ(insert(++id, succeed), succeed) << id;
                if (id == 1) { // what the first left
                    EXPECT_EQ(count(), c.ended ? 0 : 1);
                }
            }
            EXPECT_EQ(outer.endedInside(), c.ended);
            EXPECT_EQ(db->inTransaction(), !c.ended);
            QString error;
            EXPECT_EQ(outer.commit(&error), !c.ended) << error.toStdString();
        }
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(count(), c.rows);
    }
}

TEST_F(WriteTransactionTest, NextNumberCountsWithinItsCondition)
{
    QString error;
    QList<int> numbers;
    ASSERT_TRUE(RunWriteTransaction(
        *db,
        [&](WriteTransaction &tx) {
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
            auto conn = sql::SqlConnection::open(db->fileName(), &error);
            if (!conn) {
                failures += Each;
                return;
            }
            for (int i = 0; i < Each; ++i) {
                const bool ok = RunWriteTransaction(
                    *conn,
                    [](WriteTransaction &tx) {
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
    ASSERT_EQ(r.rows.size(), Sessions * Each);
    for (int i = 0; i < r.rows.size(); ++i)
        EXPECT_EQ(r.rows[i].value(0).toInt(), i + 1);
}

} // namespace
