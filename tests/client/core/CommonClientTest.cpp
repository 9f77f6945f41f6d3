// The data-access routines where the server cannot serve them (a server on
// loopback that publishes no class, or no connection at all): lookups raise,
// the statement routine answers false, the open routine shows "Error: " and
// leaves its dataset closed; and the where-text helper.
#include "support/TestSupport.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "client/core/RemoteCallError.h"
#include "platform/base/ProgramHome.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "toolkit/RecordingMessageService.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

// Checks how where-texts are joined, then how the data-access routines fail. The UnservedCalls
// fixture connects a TDM to a real loopback server with an empty class registry, so connecting
// succeeds and the calls themselves fail. The last test has no TDM at all and expects the same
// split: lookups raise, the statement answers false, and the open routine shows a box.
TEST(AppendCondition, JoinsBracketedConditions)
{
    // The join word is used only when both sides hold more than blanks. A blank condition leaves
    // the where-text alone, and a blank where-text gets the bracketed condition without "Or",
    // though its own two spaces stay in front.
    const struct
    {
        const char *where;
        const char *condition;
        bool joinWithAnd;
        const char *expected;
    } cases[] = {
        {"", "A=1", true, "(A=1)"},
        {"(A=1)", "B=2", true, "(A=1) And (B=2)"},
        {"(A=1)", "B=2", false, "(A=1) Or (B=2)"},
        {"(A=1)", "   ", true, "(A=1)"},
        {"  ", "C=3", false, "  (C=3)"},
    };
    for (const auto &c : cases) {
        QString where = QString::fromLatin1(c.where);
        AppendCondition(QString::fromLatin1(c.condition), where, c.joinWithAnd);
        EXPECT_EQ(where, QString::fromLatin1(c.expected)) << c.where << " + " << c.condition;
    }
}

namespace {

// Members are destroyed in reverse order, so dm goes before the message recorder, the server and
// the temporary folder it worked with.
class UnservedCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
        server = std::make_unique<remote::RemoteServer>(std::make_shared<remote::ServerClassRegistry>());
        QString error;
        // The server must be started before its port is read, and the port must be in the ini
        // before ServerConnect, which takes no port itself.
        ASSERT_TRUE(server->start(testsupport::TlsOptions(), &error)) << error.toStdString();
        ConnectionIni ini;
        ini.tcpPort = server->tcpPort();
        ASSERT_TRUE(ini.write());
        // Constructing the TDM member has already made it the global DM that the free routines
        // use.
        ASSERT_EQ(DM, &dm);
        dm.TimeoutMs = 5000;
        ASSERT_TRUE(dm.ServerConnect());
    }

    testsupport::TempHome home;
    std::unique_ptr<remote::RemoteServer> server;
    RecordingMessageService messages;
    TDM dm;
};

} // namespace

TEST_F(UnservedCalls, LookupsRaiseAndTheStatementAnswersFalseSilently)
{
    // The calls are wrapped in lambdas so that each one throws inside EXPECT_THROW and not while
    // the list is built.
    const std::function<void()> lookups[] = {
        [] { RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"), QStringLiteral("Cust_id=1")); },
        [] { RemoteDMin(QStringLiteral("Customers"), QStringLiteral("Cust_id"), QString()); },
        [] { RemoteNextId(QStringLiteral("Customers"), QStringLiteral("Cust_id"), QString()); },
        [] { RemoteDCount(QStringLiteral("Customers"), QString()); },
        [] { RemoteDSum(QStringLiteral("Customers"), QStringLiteral("Balance"), QString()); },
        // A name the letter pairs cannot carry is refused before anything is sent.
        [] { RemoteDLookup(QStringLiteral("عملاء"), QStringLiteral("x"), QString()); },
    };
    for (const auto &lookup : lookups)
        EXPECT_THROW(lookup(), RemoteCallError);
    EXPECT_FALSE(RemoteExec(QStringLiteral("Delete From Customers")));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(UnservedCalls, OpenShowsTheErrorAndLeavesTheDataSetClosed)
{
    ClientDataSet *dataSet = nullptr;
    OpenRemoteDataSet(dataSet, QStringLiteral("Cust"), QStringLiteral("Select * From Customers"));
    ASSERT_NE(dataSet, nullptr);
    EXPECT_FALSE(dataSet->Active());
    // The provider name is set even though the open failed.
    EXPECT_EQ(dataSet->ProviderName(), QStringLiteral("Cust"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    // "Error: " is 7 characters long, so some text must follow it.
    EXPECT_GT(messages.lastText().size(), 7);

    // A second open must reuse the dataset and not make another, or pointers held elsewhere would
    // go stale.
    ClientDataSet *const first = dataSet;
    OpenRemoteDataSet(dataSet, QStringLiteral("Cust"), QStringLiteral("Select * From Customers"));
    EXPECT_EQ(dataSet, first);
    EXPECT_EQ(messages.count(), 2);
}

TEST(CommonClientWithoutConnection, LookupRaisesStatementFailsOpenShowsError)
{
    RecordingMessageService messages;
    // Needs that no TDM is alive, including one from an earlier fixture test.
    ASSERT_EQ(DM, nullptr);
    EXPECT_THROW(RemoteDCount(QStringLiteral("Customers"), QString()), RemoteCallError);
    EXPECT_FALSE(RemoteExec(QStringLiteral("Delete From Customers")));
    // The caller's own dataset is on the stack here; the open routine must work on it and leave
    // the pointer as it is.
    ClientDataSet dataSet;
    ClientDataSet *p = &dataSet;
    OpenRemoteDataSet(p, QStringLiteral("Cust"), QStringLiteral("Select 1"));
    EXPECT_EQ(p, &dataSet);
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(messages.lastText(), QStringLiteral("Error: Not connected to the server"));
}
