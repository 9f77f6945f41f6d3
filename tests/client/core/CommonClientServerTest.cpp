// The data-access routines against the application server on loopback, on a
// database made by the creation batch and a session logged in as its first
// user: lookups and texts with quotes, "%", "+" and Arabic letters that reach
// the database unchanged, statements, opening, saving, and a duplicate key
// that shows the server's text and cancels the changes.
#include "client/FreshServerClient.h"
#include "client/core/RemoteCallError.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

#include <gtest/gtest.h>

namespace {

using ClientOnServer = FreshServerClient;

} // namespace

// The expected numbers rest on the seven day rows of the new database, with keys 1 to 7 starting
// at Saturday; a change to those rows changes nearly every value here.
TEST_F(ClientOnServer, LookupsCountsSumsAndNewNumbers)
{
    EXPECT_EQ(
        RemoteDLookup(QStringLiteral("LDays"), QStringLiteral("Name_e"), QStringLiteral("Item_id = 2")).toString(),
        QStringLiteral("Sunday"));
    EXPECT_EQ(RemoteDLookup(QStringLiteral("LDays"), QStringLiteral("Item_id"), QStringLiteral("Name_a = 'الأحد'"))
                  .toString(),
              QStringLiteral("2"));
    EXPECT_EQ(RemoteDMin(QStringLiteral("LDays"), QStringLiteral("Item_id"), QStringLiteral("Item_id > 3")).toString(),
              QStringLiteral("4"));
    // The "%" must arrive as a wildcard: it matches Saturday and Sunday, hence 2.
    EXPECT_EQ(RemoteDCount(QStringLiteral("LDays"), QStringLiteral("Name_e like 'S%'")), 2);
    // An empty condition means the whole table.
    EXPECT_EQ(RemoteDCount(QStringLiteral("LDays"), QString()), 7);
    // Keys 1, 2 and 3 add up to 6.
    EXPECT_EQ(RemoteDSum(QStringLiteral("LDays"), QStringLiteral("Item_id"), QStringLiteral("Item_id < 4")),
              Currency(6));
    // The next number is one above the highest key, 7 + 1 = 8.
    EXPECT_EQ(RemoteNextId(QStringLiteral("LDays"), QStringLiteral("Item_id"), QString()).toInt(), 8);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ClientOnServer, FreeTextReachesTheDatabaseUnchanged)
{
    // Holds the plain text with one quote. The statements below double the quote for SQL, so the
    // value read back must equal this form and not the doubled one.
    const QString odd = QStringLiteral("O'B 5% +_x عربي");
    // The credit cards: a list a screen of the user's saves.
    ASSERT_TRUE(RemoteExec(QStringLiteral("Insert Into LCreditCard Values (8, 'a', 'O''B 5% +_x عربي')")));
    EXPECT_EQ(RemoteDLookup(QStringLiteral("LCreditCard"), QStringLiteral("Name_e"), QStringLiteral("Item_id = 8"))
                  .toString(),
              odd);
    // The same characters now travel inside a condition, which checks that they also match the
    // stored text on the way in.
    EXPECT_EQ(RemoteDCount(QStringLiteral("LCreditCard"), QStringLiteral("Name_e = 'O''B 5% +_x عربي'")), 1);
}

TEST_F(ClientOnServer, RefusedStatementsAnswerFalseAndShowNothing)
{
    const char *statements[] = {
        "Insert Into LCreditCard Values (1, 'x', 'y')", // the key is taken
        "Insert Into LDays Values (8, 'x', 'y')", // a fixed list no screen changes
        "Update NoSuchTable Set A = 1",
        "Select From",
    };
    // The boolean is the only sign of a refusal: RemoteExec neither raises nor shows a box, so a
    // caller that ignores it misses the failure.
    for (const char *statement : statements)
        EXPECT_FALSE(RemoteExec(QString::fromLatin1(statement))) << statement;
    EXPECT_EQ(messages.count(), 0);
    // The counts are still the starting 2 and 7, so neither refused insert left a row behind.
    EXPECT_EQ(RemoteDCount(QStringLiteral("LCreditCard"), QString()), 2);
    EXPECT_EQ(RemoteDCount(QStringLiteral("LDays"), QString()), 7);
}

TEST_F(ClientOnServer, OpenFetchesTheRowsAndARefusedSqlLeavesTheDataSetClosed)
{
    // Starts as null on purpose: the open routine creates the dataset and stores it in this
    // pointer.
    ClientDataSet *dataSet = nullptr;
    OpenRemoteDataSet(dataSet, QStringLiteral("DaysList"), QStringLiteral("Select * From LDays Order By Item_id"));
    ASSERT_NE(dataSet, nullptr);
    ASSERT_TRUE(dataSet->Active()) << messages.lastText().toStdString();
    EXPECT_EQ(dataSet->RecordCount(), 7);
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("Name_e")).AsString(), QStringLiteral("Saturday"));

    // Opens again on a dataset that already holds rows. The failure must close it, so that the
    // seven old rows cannot pass for the new result.
    OpenRemoteDataSet(dataSet, QStringLiteral("DaysList"), QStringLiteral("Select * From NoSuchTable"));
    EXPECT_FALSE(dataSet->Active());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive))
        << messages.lastText().toStdString();
}

TEST_F(ClientOnServer, SaveAppliesTheChangesOrShowsTheServerTextAndCancelsThem)
{
    ClientDataSet *dataSet = nullptr;
    OpenRemoteDataSet(dataSet, QStringLiteral("CardsList"),
                      QStringLiteral("Select * From LCreditCard Order By Item_id"));
    ASSERT_TRUE(dataSet->Active()) << messages.lastText().toStdString();

    // The order matters: key 8 is free and gets saved, then key 1 is already taken, and the checks
    // for the second row count on the first having been stored.
    const struct
    {
        int id;
        bool saved;
    } cases[] = {{8, true}, {1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        messages.clear();
        // Append and Post change only the local dataset; ApplyAndRefresh is what sends the row to
        // the server.
        dataSet->Append();
        dataSet->FieldByName(QStringLiteral("Item_id")).SetAsInteger(c.id);
        dataSet->FieldByName(QStringLiteral("Name_a")).SetAsString(QStringLiteral("يوم"));
        dataSet->FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Extra"));
        dataSet->Post();
        ApplyAndRefresh(*dataSet, QStringLiteral("CardsList"));
        // Read before any other call, which would clear the session's error text.
        const QString serverText = dm.MethodAdminClient()->ErrorMessage();
        // No change stays pending in either case, because the row was either applied or cancelled.
        EXPECT_EQ(dataSet->ChangeCount(), 0);
        // One "Extra" row is right both times: key 8 adds it, and the refused key 1 adds no second
        // one.
        EXPECT_EQ(RemoteDCount(QStringLiteral("LCreditCard"), QStringLiteral("Name_e = 'Extra'")), 1);
        if (c.saved) {
            EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
            continue;
        }
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(serverText.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << serverText.toStdString();
        EXPECT_EQ(messages.lastText(), QStringLiteral("Error: ") + serverText);
        // The two starting cards plus key 8 make 3; the refused row is gone from the local dataset
        // too.
        EXPECT_EQ(dataSet->RecordCount(), 3);
    }
}

TEST_F(ClientOnServer, ProxiesCarryMoneyAndIntegerDatesExactly)
{
    TMethodAdminClient &admin = *dm.MethodAdminClient();
    // The date is an integer with year, month and day side by side, here 15 March 2026.
    const int day = 20260315;
    const Currency before = admin.CashAmount();
    // Four decimals are used so that rounding to two anywhere on the way would break the exact
    // comparison below.
    const Currency amount = *Currency::parse(u"100.0125");
    // A fatal failure inside the helper would only leave the helper, so the macro stops the test
    // before it compares balances.
    ASSERT_NO_FATAL_FAILURE(post([&](Ledgers &l) { return l.UpdateCashLedger(day, amount, Currency()); }));
    const Currency after = admin.CashAmount();
    // Either direction passes: from 0, both 100.0125 and -100.0125 would do. Only the size of the
    // change is checked, not its sign.
    EXPECT_TRUE(after - before == amount || before - after == amount)
        << before.toString().toStdString() << " -> " << after.toString().toStdString();
    EXPECT_FALSE(admin.GetVersion().isEmpty());
}
