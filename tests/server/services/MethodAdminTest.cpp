// The data-access and provider methods over both transports, on a small
// database of their own: the login gate, lookups and exact sums, new numbers,
// statement batches, the error rule with its log lines, per-session error
// texts, and providers put in service, opened, saved and refused.
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "platform/sql/SqlConnection.h"
#include "server/startup/AppServer.h"
#include "server/services/MethodAdmin.h"
#include "server/security/UserRights.h"
#include "server/security/UserSecurity.h"
#include "common/AdminRights.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"
#include "toolkit/data/AdoErrorLog.h"
#include "support/TestTls.h"
#include "support/TransportNames.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>

using namespace remote;

namespace {

// Wire form used here for table, field and provider names. It does nothing about percent signs, so
// criteria sent through it still have their %xx sequences read on the server: '%41mal' arrives as
// 'Amal', and '%zz' is refused as a bad parameter.
QString letters(const QString &text)
{
    return Vel::EncodeLetters(text).text;
}
// Wire form for text that the server percent-decodes: criteria, SQL, login names and passwords. A
// literal percent sign has to go through this one, or a pattern such as 'A%' would be taken for
// the start of an escape.
QString urlLetters(const QString &text)
{
    return Vel::EncodeUrlLetters(text);
}

// The values are picked for the checks below. 0.1 + 0.2 must come out as exactly 0.3, and adding
// 12345678901.2345 must give 12345678901.5345, which shows any rounding in a sum. Codes has a text
// key, so asking for its next number fails, and its one row 'B9' serves as the duplicate that
// breaks a batch.
const char schema[] = R"(
Create Table Customers (Cust_id Money Not Null Primary Key, Cust_name VarChar(60), Balance Money);
Create Table Codes (Code VarChar(10) Not Null Primary Key);
Insert Into Customers Values (1, 'Ahmad', 0.1);
Insert Into Customers Values (2, 'Amal', 0.2);
Insert Into Customers Values (3, 'Badr', 12345678901.2345);
Insert Into Codes Values ('B9');
)";

// GoogleTest builds a new fixture for each test and each transport, so every run starts from the
// schema rows above and its own server. Tests may therefore insert and delete freely without
// putting anything back.
class SessionClasses : public ::testing::TestWithParam<Transport>
{
protected:
    void SetUp() override
    {
        // Set before the server is made, because the log that logText() reads is found through
        // ProgramHome.
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        databaseFile = home.file(QStringLiteral("Clinic.db"));
        QString error;
        auto db = sql::SqlConnection::open(databaseFile, &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->executeBatch(QString::fromUtf8(schema)).ok);
        // Lets go of the set-up connection before the server is given the same database file.
        db.reset();

        // The check is a static hook shared by the whole process, so TearDown has to clear it. The
        // user record is filled in whatever the outcome; only the returned bool decides the login.
        // The password mixes Arabic letters, a blank and a percent sign so that a login succeeds
        // only if all of them survive the wire form.
        TUserSecurity::SetAccountCheck(
            [](TvelAdoConnection &, const QString &name, const QString &password, SessionUser *user) {
                user->id = 7;
                user->name = name;
                // The administrator: every screen and the right to edit users,
                // so the write rule lets him write this small schema's tables.
                UserRights::BindValues(user, AdminRightBits::CanEditPerm, {});
                return name == QStringLiteral("tester") && password == QStringLiteral("كلمة 50%");
            });
        server = MakeAppServer(databaseFile);
        ASSERT_TRUE(server->start(testsupport::TlsOptions(), &error)) << error.toStdString();
    }

    void TearDown() override
    {
        // The server goes first, so that no request can still be running when the hooks it uses
        // are cleared.
        server.reset();
        TUserSecurity::SetAccountCheck(nullptr);
        // Only one test sets a clock, but clearing it here also covers that test ending early on a
        // failed ASSERT.
        TMethodAdmin::SetClock(nullptr);
    }

    // Returns a new client connection, logged in unless told otherwise. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; after a failure the caller
    // still gets a connection object, and the test is already marked as failed.
    std::unique_ptr<RemoteConnection> connect(bool login = true)
    {
        ConnectionSettings s;
        s.kind = ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        // The ports are read from the running server at each call, so a test may restart the
        // server and connect again. In the Http run the TCP port is 0, which leaves the client
        // only the HTTP port.
        s.tcpPort = GetParam() == Transport::Tcp ? server->tcpPort() : 0;
        s.httpPort = server->httpPort();
        s.timeoutMs = 10000;
        auto c = std::make_unique<RemoteConnection>(s);
        QString error;
        EXPECT_TRUE(c->open(&error)) << error.toStdString();
        if (login) {
            const CallResult r =
                c->call("TUserSecurity.Login_User", {urlLetters("tester"), urlLetters(QStringLiteral("كلمة 50%"))});
            EXPECT_TRUE(r.result.toBool()) << r.error.toStdString();
        }
        return c;
    }

    // Gives an empty text when the log cannot be opened, for instance because nothing has been
    // written yet, so before-and-after comparisons also work without a file.
    QString logText() const
    {
        QFile f(ProgramHome::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // For requests that must be answered. r.ok tells whether the request itself went through,
    // which is separate from what the method returns: a failed count is still an answered request
    // with the result 0. Where a test expects the request to be refused, or needs the out values,
    // it uses c.call directly.
    QVariant call(RemoteConnection &c, const char *method, const QVariantList &params = {})
    {
        const CallResult r = c.call(QString::fromLatin1(method), params);
        EXPECT_TRUE(r.ok) << method << ": " << r.error.toStdString();
        return r.result;
    }

    // Declared first and so destroyed last: the home folder with the database and the log outlives
    // the server.
    testsupport::TempHome home;
    QString databaseFile;
    std::unique_ptr<RemoteServer> server;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Server, SessionClasses, ::testing::Values(Transport::Tcp, Transport::Http),
                         testsupport::TransportName);

TEST_P(SessionClasses, OnlyVersionLoginAndErrorTextBeforeLogin)
{
    auto c = connect(false);
    EXPECT_EQ(call(*c, "TMethodAdmin.GetVersion").toString(), QStringLiteral("5.0.23"));
    // Reading the error text must be possible without a login, since a client whose login fails
    // has no other way to ask for the reason.
    EXPECT_TRUE(c->call("TMethodAdmin.ErrorMessage").ok);
    EXPECT_TRUE(c->call("TUserSecurity.ErrorMessage").ok);

    const char *refused[] = {"TMethodAdmin.DCount", "TMethodAdmin.Exec", "TMethodAdmin.SetProviderSQLEncr",
                             "TMethodAdmin.ErrorMessageCode", "TMethodAdmin.GetServerDateAndTime"};
    for (const char *method : refused) {
        // All the methods get the same three parameters, although some take fewer. The answer is
        // still about the login, so the gate comes before any look at the parameters.
        const CallResult r = c->call(QString::fromLatin1(method), {letters("Customers"), QString(), QString()});
        EXPECT_FALSE(r.ok) << method;
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Login required"))) << r.error.toStdString();
    }
    ProviderClient providers(*c);
    DataPacket packet;
    QString error;
    // No provider named Cust is in service, yet the error speaks of the login: opening a provider
    // passes the same gate first.
    EXPECT_FALSE(providers.open(QStringLiteral("Cust"), &packet, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Login required"))) << error.toStdString();

    // A wrong password, a wrong name and text that is not in the wire form all fail.
    const QVariantList wrong[] = {{urlLetters("tester"), urlLetters("كلمة 50")},
                                  {urlLetters("Tester"), urlLetters(QStringLiteral("كلمة 50%"))},
                                  {QStringLiteral("tester"), QStringLiteral("xyz")}};
    // A failed login is an answered request with the result false, not a refused one, so the
    // helper fits here. The first password lacks only the percent sign and the second name differs
    // only in its capital letter, which shows that both are compared exactly.
    for (const QVariantList &params : wrong)
        EXPECT_FALSE(call(*c, "TUserSecurity.Login_User", params).toBool());
    // Three failed attempts must not have opened the gate.
    EXPECT_FALSE(c->call("TMethodAdmin.DCount", {letters("Customers"), QString()}).ok);

    // The same connection can still log in after its failures; it need not be opened again.
    EXPECT_TRUE(
        call(*c, "TUserSecurity.Login_User", {urlLetters("tester"), urlLetters(QStringLiteral("كلمة 50%"))}).toBool());
    EXPECT_EQ(call(*c, "TMethodAdmin.DCount", {letters("Customers"), QString()}), QVariant(3));
}

TEST_P(SessionClasses, LookupsCountsSumsAndNewNumbers)
{
    auto c = connect();
    // Taken after the login, so that lines written while starting or logging in do not count.
    const QString before = logText();
    struct Case
    {
        const char *method;
        QVariantList params;
        QVariant expected;
    };
    // A lookup answers in text, even for a number ("2"), and gives "0" when no row matches. A sum
    // over no rows is a zero Currency, not null. The next number is one above the highest match: 3
    // + 1 = 4 for the whole table, 2 + 1 = 3 below 3, and 1 when nothing matches.
    const Case cases[] = {
        {"TMethodAdmin.DLookup",
         {letters("Customers"), letters("Cust_name"), urlLetters("Cust_id = 2")},
         QStringLiteral("Amal")},
        {"TMethodAdmin.DLookup",
         {letters("Customers"), letters("Cust_name"), urlLetters("Cust_id = 99")},
         QStringLiteral("0")},
        // "%41" in the criteria text reaches the database as the letter A.
        {"TMethodAdmin.DLookup",
         {letters("Customers"), letters("Cust_id"), letters("Cust_name = '%41mal'")},
         QStringLiteral("2")},
        {"TMethodAdmin.DCount", {letters("Customers"), urlLetters("Cust_name like 'A%'")}, 2},
        {"TMethodAdmin.DCount", {letters("Customers"), QString()}, 3},
        {"TMethodAdmin.DSum",
         {letters("Customers"), letters("Balance"), urlLetters("Cust_id < 3")},
         QVariant::fromValue(*Currency::parse(u"0.3"))},
        {"TMethodAdmin.DSum",
         {letters("Customers"), letters("Balance"), QString()},
         QVariant::fromValue(*Currency::parse(u"12345678901.5345"))},
        {"TMethodAdmin.DSum",
         {letters("Customers"), letters("Balance"), urlLetters("Cust_id > 10")},
         QVariant::fromValue(Currency())},
        {"TMethodAdmin.DMax", {letters("Customers"), letters("Cust_name"), QString()}, QStringLiteral("Badr")},
        {"TMethodAdmin.DMin", {letters("Customers"), letters("Cust_name"), QString()}, QStringLiteral("Ahmad")},
        {"TMethodAdmin.Get_Next_ID", {letters("Customers"), letters("Cust_id"), QString()}, 4},
        {"TMethodAdmin.Get_Next_ID", {letters("Customers"), letters("Cust_id"), letters("Cust_id < 3")}, 3},
        {"TMethodAdmin.Get_Next_ID", {letters("Customers"), letters("Cust_id"), letters("Cust_id > 3")}, 1},
    };
    for (const Case &k : cases) {
        const QVariant result = call(*c, k.method, k.params);
        EXPECT_EQ(result, k.expected) << k.method << " " << result.toString().toStdString();
        // Asking for the error text after each case shows that a success leaves no reason behind.
        EXPECT_EQ(call(*c, "TMethodAdmin.ErrorMessage").toString(), QString()) << k.method;
    }
    EXPECT_EQ(logText(), before) << "nothing is logged on success";
}

TEST_P(SessionClasses, FailuresAnswerEmptyKeepTheReasonAndLogIt)
{
    auto c = connect();
    struct Case
    {
        const char *method;
        // The name used in the log line, which may differ from the method called: Get_Next_ID is
        // logged as GetNextID.
        const char *logName;
        QVariantList params;
        // What a failed call returns: the empty value of the method's own result type, such as 0,
        // false, an empty text or a zero Currency.
        QVariant expected;
        // Only a fragment that the reason must contain, so the rest of the wording may vary.
        const char *reason;
    };
    // The overflow case builds the smallest 64-bit integer, whose absolute value does not fit in
    // 64 bits, so SQLite's Abs raises an error while the statement runs, not while it is prepared.
    // The two "Parameter" cases fail in decoding, before any SQL: one text is not in letters form,
    // the other has a percent sign without two hex digits after it.
    const Case cases[] = {
        {"TMethodAdmin.DCount", "DCount", {letters("NoSuchTable"), QString()}, 0, "no such table"},
        {"TMethodAdmin.DLookup",
         "DLookup",
         {letters("Customers"), letters("Nothing"), QString()},
         QString(),
         "Nothing"},
        // The statement fails at its first step: its own error, not that of
        // a later look at its columns.
        {"TMethodAdmin.DLookup",
         "DLookup",
         {letters("Customers"), letters("Cust_name"), urlLetters("Abs(-9223372036854775807 - 1) > 0")},
         QString(),
         "integer overflow"},
        {"TMethodAdmin.DSum",
         "DSum",
         {QStringLiteral("not letters"), letters("Balance"), QString()},
         QVariant::fromValue(Currency()),
         "Parameter 1"},
        {"TMethodAdmin.Get_Next_ID",
         "GetNextID",
         {letters("Codes"), letters("Code"), QString()},
         0,
         "not a valid integer"},
        {"TMethodAdmin.Exec",
         "Exec",
         {urlLetters("Insert Into Codes Values ('C1');Insert Into Codes Values ('B9')")},
         false,
         "UNIQUE"},
        {"TMethodAdmin.DeleteRecord", "DeleteRecord", {letters("Customers"), letters("%zz")}, false, "Parameter 2"},
    };
    for (const Case &k : cases) {
        const QVariant result = call(*c, k.method, k.params);
        EXPECT_EQ(result, k.expected) << k.method;
        const QString reason = call(*c, "TMethodAdmin.ErrorMessage").toString();
        EXPECT_TRUE(reason.contains(QLatin1String(k.reason))) << k.method << ": " << reason.toStdString();
        // The logged message is the part of the reason after its last " :", or the whole reason if
        // there is none. For a reason "A :B" the message is B, and a failed DCount must log
        // "DCount:B :B".
        const QString message =
            reason.contains(QStringLiteral(" :")) ? reason.section(QStringLiteral(" :"), -1) : reason;
        const QString line =
            QString::fromLatin1(k.logName) + QLatin1Char(':') + message + QStringLiteral(" :") + message;
        EXPECT_TRUE(logText().contains(line)) << line.toStdString();
    }
    // A batch stops at its failing statement; what ran before it stays.
    EXPECT_EQ(call(*c, "TMethodAdmin.DCount", {letters("Codes"), urlLetters("Code = 'C1'")}), QVariant(1));

    // The next call that succeeds clears the reason.
    EXPECT_TRUE(call(*c, "TMethodAdmin.Exec", {urlLetters("Delete From Codes Where Code = 'C1'")}).toBool());
    EXPECT_EQ(call(*c, "TMethodAdmin.ErrorMessage").toString(), QString());
    // Makes sure the row is there first; otherwise the count of 0 after the delete would prove
    // nothing.
    ASSERT_EQ(call(*c, "TMethodAdmin.DCount", {letters("Codes"), urlLetters("Code = 'B9'")}), QVariant(1));
    EXPECT_TRUE(call(*c, "TMethodAdmin.DeleteRecord", {letters("Codes"), urlLetters("Code = 'B9'")}).toBool());
    EXPECT_EQ(call(*c, "TMethodAdmin.DCount", {letters("Codes"), urlLetters("Code = 'B9'")}), QVariant(0));
}

TEST_P(SessionClasses, EachSessionKeepsItsOwnErrorText)
{
    // Both sessions are open before the failure, so the second one could see the text if it were
    // shared by the server.
    auto a = connect();
    auto b = connect();
    EXPECT_EQ(call(*a, "TMethodAdmin.DCount", {letters("Missing"), QString()}), QVariant(0));
    EXPECT_FALSE(call(*a, "TMethodAdmin.ErrorMessage").toString().isEmpty());
    EXPECT_EQ(call(*b, "TMethodAdmin.ErrorMessage").toString(), QString());
}

TEST_P(SessionClasses, ServerDateAndTimeAsIntegers)
{
    // The clock is fixed so that the integers below can be checked exactly.
    TMethodAdmin::SetClock([] { return QDateTime(QDate(2024, 3, 3), QTime(14, 5, 59)); });
    auto c = connect();
    const CallResult r = c->call("TMethodAdmin.GetServerDateAndTime");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.out.size(), 2);
    // The date is packed as year * 10000 + month * 100 + day: 20240000 + 300 + 3.
    EXPECT_EQ(r.out[0], QVariant(20240303));
    // The time is hour * 100 + minute, 1400 + 5, and the 59 seconds are dropped without rounding
    // up.
    EXPECT_EQ(r.out[1], QVariant(1405));
    EXPECT_TRUE(call(*c, "TMethodAdmin.GetCurrentSQLServerDateTime").toDateTime().isValid());
}

TEST_P(SessionClasses, ProvidersPutInServiceOpenedAndSaved)
{
    auto c = connect();
    ProviderClient providers(*c);
    DataPacket packet;
    QString error;

    EXPECT_FALSE(providers.open(QStringLiteral("Cust_List"), &packet, &error));
    EXPECT_EQ(error, QStringLiteral("Provider not exported: Cust_List"));
    // A stored item is not in service before the session gives it its SQL.
    EXPECT_FALSE(providers.open(QStringLiteral("GeneralSearch"), &packet, &error));
    EXPECT_EQ(error, QStringLiteral("Provider not exported: GeneralSearch"));

    EXPECT_TRUE(call(*c, "TMethodAdmin.SetProviderSQLEncr",
                     {letters("GeneralSearch"), urlLetters("Select * From Codes"), QString()})
                    .toBool());
    ASSERT_TRUE(providers.open(QStringLiteral("GeneralSearch"), &packet, &error)) << error.toStdString();
    // The one row is 'B9' from Codes.
    EXPECT_EQ(packet.rows.size(), 1);

    // The same name twice: one provider, the second text in force; criteria
    // follow after two blanks and "where", "*" read as "%".
    EXPECT_TRUE(call(*c, "TMethodAdmin.SetProviderSQLEncr",
                     {letters("Cust_List"), urlLetters("Select * From Codes"), QString()})
                    .toBool());
    EXPECT_TRUE(call(*c, "TMethodAdmin.SetProviderSQLEncr",
                     {letters("cust_list"), urlLetters("Select * From Customers"), urlLetters("Cust_name like 'A*'")})
                    .toBool());
    // The name was last set as "cust_list" and is opened as "Cust_List", so provider names match
    // without regard to case. Two rows, Ahmad and Amal, show that the second SQL and its criteria
    // are the ones in force.
    ASSERT_TRUE(providers.open(QStringLiteral("Cust_List"), &packet, &error)) << error.toStdString();
    ASSERT_EQ(packet.rows.size(), 2);
    EXPECT_EQ(packet.rows[0][packet.indexOf("Cust_name")], QVariant(QStringLiteral("Ahmad")));

    Change insert;
    insert.kind = ChangeKind::Insert;
    // Cust_id and Balance are Money columns, so their values travel as Currency.
    insert.changed = {{"Cust_id", QVariant::fromValue(Currency(9))},
                      {"Cust_name", QStringLiteral("Aziz")},
                      {"Balance", QVariant::fromValue(*Currency::parse(u"7.25"))}};
    ApplyResult applied;
    ASSERT_TRUE(providers.applyUpdates(QStringLiteral("Cust_List"), {insert}, 0, &applied, &error))
        << error.toStdString();
    EXPECT_EQ(applied.errorCount, 0);
    EXPECT_TRUE(call(*c, "TMethodAdmin.RefreshProvider", {letters("Cust_List")}).toBool());
    // Reads the new balance back through another method, which shows that the change reached the
    // table and not just the provider's rows.
    EXPECT_EQ(call(*c, "TMethodAdmin.DSum", {letters("Customers"), letters("Balance"), urlLetters("Cust_id = 9")}),
              QVariant::fromValue(*Currency::parse(u"7.25")));

    // A refused change: the reason, its code and the log line.
    ASSERT_TRUE(providers.applyUpdates(QStringLiteral("Cust_List"), {insert}, 0, &applied, &error));
    // Sending the same insert again breaks the primary key, as customer 9 now exists. applyUpdates
    // still returns true because the request itself went through; a refused change shows only in
    // errorCount, so a caller has to look at both.
    EXPECT_EQ(applied.errorCount, 1);
    const QString reason = call(*c, "TMethodAdmin.ErrorMessage").toString();
    const int code = call(*c, "TMethodAdmin.ErrorMessageCode").toInt();
    EXPECT_TRUE(reason.contains(QStringLiteral("UNIQUE"))) << reason.toStdString();
    EXPECT_NE(code, 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Update Error:%1:%2").arg(code).arg(reason)));
}

TEST_P(SessionClasses, PlainProviderMethodsAndUnknownNames)
{
    auto c = connect();
    // SetProviderSQL takes plain text, and unlike SetProviderSQLEncr it does not put an unknown
    // name in service: it answers false and logs the name.
    EXPECT_FALSE(
        call(*c, "TMethodAdmin.SetProviderSQL", {QStringLiteral("Nobody"), QStringLiteral("x"), QString()}).toBool());
    EXPECT_TRUE(logText().contains(QStringLiteral("SetParams: Provider name (Nobody) not found.")));
    EXPECT_FALSE(call(*c, "TMethodAdmin.CloseProvider", {QStringLiteral("Ghost")}).toBool());
    // Closing an unknown provider logs with the same "SetParams" prefix as setting its SQL.
    EXPECT_TRUE(logText().contains(QStringLiteral("SetParams: Provider name (Ghost) not found.")));

    // Puts Lists in service, so that the plain methods below have a provider to work on.
    EXPECT_TRUE(call(*c, "TMethodAdmin.SetProviderSQLEncr",
                     {letters("Lists"), urlLetters("Select * From Customers"), QString()})
                    .toBool());
    // The third argument fills the :P1 marker, so this selects customer 2, Amal.
    EXPECT_TRUE(call(*c, "TMethodAdmin.SetProviderSQL",
                     {QStringLiteral("Lists"), QStringLiteral("Select * From Customers Where Cust_id = :P1"),
                      QStringLiteral("2")})
                    .toBool());
    ProviderClient providers(*c);
    DataPacket packet;
    QString error;
    ASSERT_TRUE(providers.open(QStringLiteral("Lists"), &packet, &error)) << error.toStdString();
    ASSERT_EQ(packet.rows.size(), 1);
    EXPECT_EQ(packet.rows[0][packet.indexOf("Cust_name")], QVariant(QStringLiteral("Amal")));
    // Changes the parameter alone; the SQL set before stays in force. The next open runs it with 1
    // and gives Ahmad, with no need to close the provider in between.
    EXPECT_TRUE(call(*c, "TMethodAdmin.SetProviderParams", {QStringLiteral("Lists"), QStringLiteral("1")}).toBool());
    ASSERT_TRUE(providers.open(QStringLiteral("Lists"), &packet, &error)) << error.toStdString();
    ASSERT_EQ(packet.rows.size(), 1);
    EXPECT_EQ(packet.rows[0][packet.indexOf("Cust_name")], QVariant(QStringLiteral("Ahmad")));
    EXPECT_TRUE(call(*c, "TMethodAdmin.CloseProvider", {QStringLiteral("Lists")}).toBool());
}

TEST_P(SessionClasses, ATransactionLeftOpenEndsWithItsCall)
{
    auto c = connect();
    auto other = connect();
    // Counts through the other session, so a row shows up here only if it was really committed.
    const auto codes = [&](const char *code) {
        return call(*other, "TMethodAdmin.DCount",
                    {letters("Codes"), urlLetters(QStringLiteral("Code = '%1'").arg(code))});
    };
    // The insert itself is valid. The call answers false only because it ends with its transaction
    // still open, and the row is undone with it.
    EXPECT_FALSE(call(*c, "TMethodAdmin.Exec", {urlLetters("Begin Tran; Insert Into Codes Values ('T1')")}).toBool());
    const QString reason = call(*c, "TMethodAdmin.ErrorMessage").toString();
    EXPECT_TRUE(reason.contains(QStringLiteral("rolled back"))) << reason.toStdString();
    EXPECT_EQ(codes("T1"), QVariant(0)) << "nothing of it stays";
    // No session holds the write lock between calls: the other writes at once.
    EXPECT_TRUE(call(*other, "TMethodAdmin.Exec", {urlLetters("Insert Into Codes Values ('T2')")}).toBool());
    EXPECT_EQ(codes("T2"), QVariant(1));

    // A transaction that ends in its own call is the client's to make.
    EXPECT_TRUE(call(*c, "TMethodAdmin.Exec", {urlLetters("Begin Tran; Insert Into Codes Values ('T3'); Commit Tran")})
                    .toBool());
    EXPECT_EQ(codes("T3"), QVariant(1));

    // Any other request that leaves one open fails, saying so.
    ASSERT_TRUE(
        call(*c, "TMethodAdmin.SetProviderSQLEncr", {letters("Holder"), urlLetters("Begin Transaction"), QString()})
            .toBool());
    DataPacket packet;
    QString error;
    // Setting the SQL succeeded because it does not run the text; the transaction begins only when
    // the provider is opened, so it is the open that fails.
    EXPECT_FALSE(ProviderClient(*c).open(QStringLiteral("Holder"), &packet, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("left a transaction open"))) << error.toStdString();
    // The failed open must have let go of its transaction too, or this write from the other
    // session would be blocked.
    EXPECT_TRUE(call(*other, "TMethodAdmin.Exec", {urlLetters("Insert Into Codes Values ('T4')")}).toBool());
}

TEST_P(SessionClasses, AStatementPastTheTimeLimitIsStoppedAndOthersAreServed)
{
    // The fixture has already started the server without this limit, and options are given at the
    // start, so it is stopped and started again before any client connects.
    server->stop();
    ServerOptions options;
    options.statementLimitMs = 300;
    QString error;
    ASSERT_TRUE(server->start(testsupport::TlsOptions(options), &error)) << error.toStdString();
    // No login is needed, since this connection only asks for the version.
    auto other = connect(false);
    // Counting a cross join of the table with itself twenty times over, on a
    // connection made on the thread that uses it.
    QString endless = QStringLiteral("(Select Count(*) From Customers c0");
    // Adds c1 to c19 to the c0 above, 20 copies in all. With 3 rows each that makes 3^20, about
    // 3.5 billion combinations, far more than can be counted in 300 ms.
    for (int i = 1; i < 20; ++i)
        endless += QStringLiteral(", Customers c%1").arg(i);
    endless += QStringLiteral(") > 0");
    // Filled in by the thread and read only after the join, so they need no lock.
    CallResult counted, reason, after;
    std::thread t([&] {
        auto c = connect();
        counted = c->call(QStringLiteral("TMethodAdmin.DCount"), {letters("Customers"), urlLetters(endless)});
        reason = c->call(QStringLiteral("TMethodAdmin.ErrorMessage"));
        after = c->call(QStringLiteral("TMethodAdmin.DCount"), {letters("Customers"), QString()});
    });
    // This answer must not wait for the slow count. It has to be EXPECT: an ASSERT would leave the
    // function with the thread not yet joined, and destroying such a thread ends the whole
    // program.
    EXPECT_EQ(call(*other, "TMethodAdmin.GetVersion").toString(), QStringLiteral("5.0.23"));
    t.join();
    // Being stopped counts as an ordinary failure: the request is answered, the count is 0 and the
    // reason is kept for ErrorMessage.
    ASSERT_TRUE(counted.ok) << counted.error.toStdString();
    EXPECT_EQ(counted.result, QVariant(0));
    EXPECT_TRUE(reason.result.toString().contains(QStringLiteral("ran longer than the server allows (0.3 seconds)")))
        << reason.result.toString().toStdString();
    EXPECT_EQ(after.result, QVariant(3)) << "and the session goes on";
}

TEST_P(SessionClasses, AHugeFailingCriteriaLeavesShortLogLines)
{
    auto c = connect();
    // QFileInfo gives 0 for a file that does not exist, so a log not yet written simply counts as
    // empty.
    const auto size = [](const QString &file) { return QFileInfo(file).size(); };
    const QString daily = AdoErrorLogFile(QDate::currentDate());
    const qint64 logBefore = size(ProgramHome::logFile());
    const qint64 dailyBefore = size(daily);
    // Two MiB of digits, with a stray "!" at the end that makes the statement fail, so the whole
    // text would be part of the error if nothing shortened it.
    const QString flood =
        QStringLiteral("Cust_id = ") + QString(2 * 1024 * 1024, QLatin1Char('9')) + QStringLiteral(" !");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(call(*c, "TMethodAdmin.DCount", {letters("Customers"), urlLetters(flood)}), QVariant(0));
    // Allows 16 KiB for each of the three failures, 48 KiB in all, where the criteria alone come
    // to 6 MiB. The daily error log is held to the same bound.
    EXPECT_LT(size(ProgramHome::logFile()) - logBefore, 3 * 16 * 1024);
    EXPECT_LT(size(daily) - dailyBefore, 3 * 16 * 1024);
    QFile dailyLog(daily);
    ASSERT_TRUE(dailyLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dailyLog.readAll().contains("[cut: ")) << "the line says it was cut, and how long it was";
}

TEST(ProviderText, CriteriaFollowAfterTwoBlanksAndWhere)
{
    // Called directly, without server or database. Both blanks before "where" are part of the
    // expected text, and the star in 'A*' becomes the SQL wildcard '%'.
    EXPECT_EQ(TMethodAdmin::ProviderText("Select * From Customers", "Name like 'A*'"),
              QStringLiteral("Select * From Customers  where Name like 'A%'"));
    // Empty criteria add nothing, not even the "where", so the SQL stays as it was.
    EXPECT_EQ(TMethodAdmin::ProviderText("Select * From Customers", ""), QStringLiteral("Select * From Customers"));
}
