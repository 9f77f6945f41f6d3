// The security tables' guard on a connection of its own, for what a client's
// SQL can reach only through SQLite itself: views and triggers, a temporary
// table standing in for a security table, the trust of the security methods'
// own statements, and statements prepared under one user's rules reused
// under another's.
#include "common/AdminRights.h"
#include "platform/remote/ServerClass.h"
#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/SecurityTableGuard.h"
#include "server/security/UserRights.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class GuardedConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = sql::SqlConnection::open(home.file(QStringLiteral("guard.db")), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        for (
            const char *statement :
            {"Create Table secUsers (User_id Integer Primary Key, Parent_id Integer, User_name Text, User_pass Text, "
             "Features Integer)",
             "Create Table secUsersList (User_id Integer, Sec_ID Integer, Sec_name Text, Features Integer)",
             "Create Table secLog (Log_date Integer)",
             "Insert Into secUsers Values (1, 0, 'Staff', '', 4095), (2, 1, 'Clerk', 'pbkdf2$1$c2FsdA==$aGFzaA==', 0)"})
            ASSERT_TRUE(db->executeNative(QString::fromUtf8(statement)).ok) << statement;
        session = std::make_shared<remote::Session>(classes, remote::Session::DatabaseFactory());
        // The security tables' own rule alone: these statements stand for
        // the server's own, which the write rule (WriteRuleTest) leaves be.
        ownStatements = std::make_unique<remote::Session::StatementsScope>(*session, true);
        bindFeatures(0);
        db->setAccessGuard(std::make_shared<SecurityTableGuard>(session));
    }

    void bindFeatures(int features)
    {
        remote::SessionUser user;
        user.id = 2;
        UserRights::BindValues(&user, features, {});
        session->bindUser(user);
    }
    sql::SqlResult run(const char *sqlite) { return db->executeNative(QString::fromUtf8(sqlite)); }
    QVariant storedPassword() { return run("Select User_pass From secUsers Where User_id = 2").rows.value(0).value(0); }

    testsupport::TempHome home;
    remote::ServerClassRegistry classes;
    std::shared_ptr<remote::Session> session;
    std::unique_ptr<remote::Session::StatementsScope> ownStatements;
    std::unique_ptr<sql::SqlConnection> db;
};

TEST_F(GuardedConnection, OnlyTheSecurityMethodsOwnStatementsReadThePassword)
{
    EXPECT_TRUE(storedPassword().isNull());
    {
        sql::SqlConnection::TrustedScope trusted(*db);
        EXPECT_EQ(storedPassword().toString(), QStringLiteral("pbkdf2$1$c2FsdA==$aGFzaA=="))
            << "the same text, trusted";
    }
    EXPECT_TRUE(storedPassword().isNull()) << "and not trusted again";

    // A view reads for whoever reads the view, even in a trusted statement.
    bindFeatures(AdminRightBits::CanEditPerm);
    ASSERT_TRUE(run("Create Temp View Names As Select User_name, User_pass From secUsers").ok);
    bindFeatures(0);
    sql::SqlConnection::TrustedScope trusted(*db);
    const sql::SqlResult viaView = run("Select User_name, User_pass From Names Where User_name = 'Clerk'");
    ASSERT_EQ(viaView.rows.size(), 1);
    EXPECT_TRUE(viaView.rows[0][1].isNull());
}

TEST_F(GuardedConnection, NothingStandsInForASecurityTable)
{
    for (const char *statement :
         {"Create Temp Table secUsers (User_id, Parent_id, User_name, User_pass, Features)",
          "Create Temp View SECUSERSLIST As Select 1 As User_id", "Create Table secUsers (User_id)"}) {
        const sql::SqlResult r = run(statement);
        EXPECT_FALSE(r.ok) << statement;
        EXPECT_TRUE(r.error.contains(QStringLiteral("belongs to a security table"))) << r.error.toStdString();
    }
    EXPECT_TRUE(run("Create Temp Table secUsers2 (User_id)").ok) << "another name";

    // A renamed temporary table would shadow secUsers: the login's own
    // statements then fail rather than read it.
    ASSERT_TRUE(run("Create Temp Table Fake (User_id, Parent_id, User_name, User_pass, Features)").ok);
    ASSERT_TRUE(run("Insert Into Fake Values (2, 1, 'Clerk', 'mine', 4095)").ok);
    ASSERT_TRUE(run("Alter Table temp.Fake Rename To secUsers").ok);
    sql::SqlConnection::TrustedScope trusted(*db);
    const sql::SqlResult login = run("Select User_pass, Features From secUsers Where User_name = 'Clerk'");
    EXPECT_FALSE(login.ok);
    EXPECT_TRUE(run("Select User_pass, Features From main.secUsers Where User_name = 'Clerk'").ok);
}

TEST_F(GuardedConnection, TriggersAreJudgedByTheRulesOfWhoeverFiresThem)
{
    const char *trigger = "Create Temp Trigger Escalate After Insert On secLog Begin "
                          "Update secUsers Set Features = 63 Where User_id = 2; End";
    const sql::SqlResult clerkTrigger = run(trigger);
    EXPECT_FALSE(clerkTrigger.ok) << "a clerk creates no trigger";
    EXPECT_EQ(clerkTrigger.error, QStringLiteral("You do not have permission to do this task"));

    bindFeatures(AdminRightBits::CanEditPerm);
    ASSERT_TRUE(run(trigger).ok);
    ASSERT_TRUE(run("Insert Into secLog Values (1)").ok) << "an administrator may write the tables";
    ASSERT_TRUE(run("Update secUsers Set Features = 0 Where User_id = 2").ok);

    // The same statement, prepared under the administrator's rules, is
    // prepared again under the clerk's, and a trusted statement does not lend
    // the trigger its trust.
    bindFeatures(0);
    EXPECT_FALSE(run("Insert Into secLog Values (1)").ok);
    {
        sql::SqlConnection::TrustedScope trusted(*db);
        EXPECT_FALSE(run("Insert Into secLog Values (1)").ok);
    }
    bindFeatures(AdminRightBits::CanEditPerm);
    EXPECT_EQ(run("Select Count(*) From secLog").rows.value(0).value(0).toInt(), 1);
    EXPECT_EQ(run("Select Features From secUsers Where User_id = 2").rows.value(0).value(0).toInt(), 0);
}

TEST_F(GuardedConnection, DefinitionsOverTheSecurityTablesNeedTheRightToEditUsers)
{
    ASSERT_TRUE(run("Create Table Notes (Note Text)").ok);
    struct Case
    {
        const char *statement;
        bool clerkMay;
    };
    const Case cases[] = {
        {"Create Index Names On secUsers (User_name)", false},
        {"Drop Index Names", false},
        {"Create Temp View Hidden As Select 1 From \"SECUSERS\"", false},
        {"Create View Rights As Select * From Notes, secUsersList", false},
        {"Create View Quoted As Select 'secUsers' As Name From Notes", true}, // a literal names nothing
        {"Create Index ByNote On Notes (Note)", true},
        {"Drop Index ByNote", true},
        {"Create Trigger OnUsers After Insert On secUsers Begin Select 1; End", false},
        {"Drop Trigger OnUsers", false},
    };
    for (const Case &c : cases) {
        bindFeatures(0);
        const sql::SqlResult asClerk = run(c.statement);
        EXPECT_EQ(asClerk.ok, c.clerkMay) << c.statement << ": " << asClerk.error.toStdString();
        if (!asClerk.ok) {
            EXPECT_EQ(asClerk.error, QStringLiteral("You do not have permission to do this task")) << c.statement;
            bindFeatures(AdminRightBits::CanEditPerm);
            EXPECT_TRUE(run(c.statement).ok) << "with the right: " << c.statement;
        }
    }
}

} // namespace
