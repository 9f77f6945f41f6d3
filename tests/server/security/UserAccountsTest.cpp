// The account methods of the security session class over the wire, on a
// database made by the creation batch (group 1 "Administrators", user 2
// "Admin"): login by name and hashed password with ordinary names, the third
// failed login answered and then closing its session over TCP and HTTP, the
// logged-in user's own account texts only, the account texts carried whole
// over the wire, name and deletion checks, the administrative rights bound at
// login guarding the log, other users' accounts and document permissions,
// the password check that binds nobody, setting a password on the server, and
// passwords saved through the users screen's provider stored as hashes only.
#include "tests/server/CreatedDatabaseServer.h"
#include "common/AccountText.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/ProviderClient.h"
#include "server/security/LoginThrottle.h"
#include "server/security/PasswordHash.h"
#include "server/security/UserSecurity.h"
#include "platform/remote/ServerClass.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"
#include "support/TestTls.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <atomic>
#include <thread>
#include <vector>

using namespace remote;

namespace {

// The throttle keeps its records by address and name together. This is the address the tests'
// clients come from unless they set another source address.
const QString loopback = QStringLiteral("127.0.0.1");

// Each test starts with three rows in secUsers: group 1, the administrator as user 2, and user 3
// with Features 0, who serves as the one without administrative rights. Tests that need further
// accounts add them under other ids.
class UserAccountMethods : public CreatedDatabaseServer
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base class returns from its SetUp only, so it is asked for here
        // before the insert uses the database.
        CreatedDatabaseServer::SetUp();
        if (HasFatalFailure())
            return;
        // Names that an SQL token screen used to refuse. The hash is of
        // today's count, so that no login rewrites it behind a test's back.
        ASSERT_TRUE(
            exec("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values (3, 1, ?, ?, 0)",
                 {QStringLiteral("Richard Mendez"), PasswordHash::make(QStringLiteral("p@ss;--"))}));
    }
};

TEST_F(UserAccountMethods, LoginChecksTheHashedPasswordAndKeepsNamesAsTyped)
{
    struct Case
    {
        const char *name, *password;
        bool accepted;
    };
    // The quoted name comes with the administrator's right password and is still refused, because
    // the quote is part of the name and no such account exists. User 3 appears twice to show that
    // the case of a password's letters counts, although that of a name does not.
    const Case cases[] = {
        {"Admin", "wrong", false},     {"Administrators", "", false}, // a group never logs in
        {"admin'--", "s3cret", false}, {"Richard Mendez", "p@ss;--", true}, {"Richard Mendez", "P@ss;--", false},
        {"Admin", "s3cret", true},
    };
    for (const auto &c : cases) {
        reconnect(); // three failures would close one session
        EXPECT_EQ(login(QString::fromUtf8(c.name), QString::fromUtf8(c.password)), c.accepted) << c.name;
    }
}

// Failures are recorded under the name as the database compares it. Were they kept under the typed
// text, each new spelling would start again with the first delay.
TEST_F(UserAccountMethods, NamesSpelledAsTheDatabaseMatchesThemAreThrottledTogether)
{
    ASSERT_TRUE(
        exec("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values (4, 1, 'Clerk', ?, 0)",
             {PasswordHash::make(QStringLiteral("right"), 1000)}));
    // A tatweel, a fatha, another case and a trailing blank: each still
    // finds the account, so each failure counts against it.
    const struct
    {
        // Each failure doubles the wait: 250, 500 and 1000 ms. The numbers come out right only if
        // the three spellings add up on one record, so the order of the entries matters.
        QString name;
        int delayAfter;
    } spellings[] = {
        {QStringLiteral("Cl\u0640erk"), 250}, {QStringLiteral("C\u064Elerk"), 500}, {QStringLiteral("CLERK "), 1000}};
    for (const auto &s : spellings) {
        // A new session for each try keeps the session's own limit of three failures out of the
        // way. The delay grows all the same, because it belongs to address and name and not to the
        // session.
        reconnect();
        EXPECT_FALSE(login(s.name, QStringLiteral("wrong")));
        EXPECT_EQ(LoginThrottle::instance().delayMs(loopback, QStringLiteral("Clerk")), s.delayAfter)
            << s.name.toStdString();
    }
    reconnect();
    // A success under one spelling clears the failures made under the others, which is why the
    // plain name is asked for on the next line.
    EXPECT_TRUE(login(spellings[0].name, QStringLiteral("right")));
    EXPECT_EQ(LoginThrottle::instance().delayMs(loopback, QStringLiteral("Clerk")), 0);
}

TEST_F(UserAccountMethods, AFailedLoginCostsTheSameWorkWhetherOrNotTheNameExists)
{
    // Counts the password rounds the server's process has worked through instead of measuring
    // time, so the result is exact and does not depend on the machine. The counter only adds up,
    // hence the difference between after and before.
    const auto work = [&](const QString &name) {
        reconnect();
        const qint64 before = PasswordHash::iterationsVerified();
        EXPECT_FALSE(login(name, QStringLiteral("wrong")));
        // Takes the failure just made off the record again, so that the next name is not measured
        // from an address with failures behind it.
        LoginThrottle::instance().succeeded({loopback, name});
        return PasswordHash::iterationsVerified() - before;
    };
    const qint64 existing = work(QStringLiteral("Admin"));
    EXPECT_EQ(existing, PasswordHash::DefaultIterations);
    // A name that does not exist and a group must cost as many rounds as a real user. If they were
    // refused without the work, the time of the answer would tell which names exist.
    EXPECT_EQ(work(QStringLiteral("Nobody at all")), existing);
    EXPECT_EQ(work(QStringLiteral("Administrators")), existing) << "a group";
}

TEST_F(UserAccountMethods, BeforeLoginAnUnreadableAccountTableShowsNoStatement)
{
    // Renaming the table directly in the database makes the login's own query fail while the
    // server runs, which is the case whose message is checked.
    ASSERT_TRUE(db->executeNative(QStringLiteral("Alter Table secUsers Rename To secUsersGone")).ok);
    EXPECT_FALSE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    const QString reason = call("TUserSecurity.ErrorMessage").result.toString();
    EXPECT_FALSE(reason.isEmpty());
    // Pieces a raw database error could carry: SQL, the table, the column and the file's ending.
    // They are compared without regard to case, and the reason must still not be empty.
    for (const char *leak : {"Select", "secUsers", "User_pass", ".db"})
        EXPECT_FALSE(reason.contains(QLatin1String(leak), Qt::CaseInsensitive)) << reason.toStdString();
    ASSERT_TRUE(db->executeNative(QStringLiteral("Alter Table secUsersGone Rename To secUsers")).ok);
    // The throttle is one instance for the whole process and not part of the fixture, so what this
    // test left on the administrator's name is cleared by hand.
    LoginThrottle::instance().succeeded({loopback, QStringLiteral("Admin")});
}

TEST_F(UserAccountMethods, LoginsWaitingOutTheirDelayHoldNoThread)
{
    // The server is started again with two threads. The ports are read anew afterwards, because
    // the client connects by `settings` and the new start may have given others.
    server->stop();
    remote::ServerOptions options;
    options.threads = 2;
    options.allowPlain = true; // the attackers below write their frames plain
    QString error;
    ASSERT_TRUE(server->start(testsupport::TlsOptions(options), &error)) << error.toStdString();
    settings.tcpPort = server->tcpPort();
    settings.httpPort = server->httpPort();
    reconnect();
    // The administrator logs in before the long delays are set, so his own login is not held up by
    // them.
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));

    // Sixteen names that failed before: each of their logins is answered
    // after ten seconds. Were a thread to wait with each, two threads would
    // leave nothing for the logged-in client.
    LoginThrottle::instance().setDelays(10000, 10000);
    std::vector<std::unique_ptr<QTcpSocket>> attackers;
    for (int i = 0; i < 16; ++i) {
        const QString name = QStringLiteral("Guess %1").arg(i);
        // One failure is put on record directly, without a login over the wire. As first and
        // longest delay are both ten seconds now, the very next login of that name has to wait
        // that long.
        LoginThrottle::instance().failed({loopback, name});
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, server->tcpPort());
        ASSERT_TRUE(s->waitForConnected(5000));
        // The login is written as a raw frame because a client call returns only with its answer,
        // and sixteen of those would have to be waited for one after another.
        const QString request = QStringLiteral(R"({"id":1,"call":"TUserSecurity.Login_User","params":["%1","%2"]})")
                                    .arg(Vel::EncodeUrlLetters(name), Vel::EncodeUrlLetters(u"x"));
        s->write(frameMessage(request.toUtf8()));
        s->waitForBytesWritten(5000);
        attackers.push_back(std::move(s));
    }
    // The actual check: this call is answered while sixteen logins are waiting on a server of two
    // threads.
    EXPECT_TRUE(call("TUserSecurity.CanDeleteUser", {3, false}).result.toBool());
    for (auto &s : attackers) {
        // A wait of zero lets the socket take in whatever has already arrived. Had an answer come
        // by now, the call above would not have run during the waits and would prove nothing.
        s->waitForReadyRead(0);
        EXPECT_EQ(s->bytesAvailable(), 0) << "their answers still wait";
    }
    // Delays and recorded names outlive the test, since the throttle is shared by the process.
    // Both are put back, the names one by one as they were made.
    LoginThrottle::instance().setDelays(LoginThrottle::FirstDelayMs, LoginThrottle::MaxDelayMs);
    for (int i = 0; i < 16; ++i)
        LoginThrottle::instance().succeeded({loopback, QStringLiteral("Guess %1").arg(i)});
}

// The first login is held up by its delay while a second one of the same name comes in. What
// decides is the address: the same one is refused at once, another one is checked.
TEST_F(UserAccountMethods, ALoginOfANameBeingCheckedIsRefusedAtOnceFromItsAddressOnly)
{
    LoginThrottle::instance().setDelays(10000, 10000);
    // One recorded failure is enough to make the first login below wait ten seconds, which is the
    // time window the rest of the test works in.
    LoginThrottle::instance().failed({loopback, QStringLiteral("Admin")});
    // A plain socket is used again so that the test can go on while the answer is outstanding.
    // This server speaks TLS, and the socket is told not to verify the certificate.
    QSslSocket first;
    first.setPeerVerifyMode(QSslSocket::VerifyNone);
    first.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server->tcpPort());
    ASSERT_TRUE(first.waitForEncrypted(5000));
    const QString request = QStringLiteral(R"({"id":1,"call":"TUserSecurity.Login_User","params":["%1","%2"]})")
                                .arg(Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"wrong"));
    first.write(frameMessage(request.toUtf8()));
    first.waitForBytesWritten(5000);
    // While that answer waits, the right password from the same address is
    // not even checked: many sessions there together try a name no faster
    // than one.
    ASSERT_TRUE(testsupport::waitFor([] {
        // Waits until the server has taken up the first login; otherwise the second could arrive
        // before it and be the one that is checked. Asking for the name in capitals also shows
        // that the refusal goes by the compared name and not the typed one.
        return LoginThrottle::instance().refusedForMs({loopback, QStringLiteral("ADMIN")}) > 0;
    }));
    // The password is right, so the false can only come from the other login still being checked,
    // which the reason then confirms.
    EXPECT_FALSE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    const QString reason = call("TUserSecurity.ErrorMessage").result.toString();
    // Only the beginning is compared, because the time that follows depends on how much of the
    // delay is left.
    EXPECT_TRUE(reason.startsWith("Another login of this name is being checked: try again in "))
        << reason.toStdString();
    // From another address it is checked at once.
    settings.sourceAddress = QStringLiteral("127.0.0.2");
    reconnect();
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // The limit lies below the ten seconds of the first address, so a login that had to wait for
    // it could not pass.
    EXPECT_LT(took.elapsed(), 9000) << "without waiting out the other address's delay";
    // Puts the usual delays back and drops the records of both addresses, for the tests that
    // follow in this process.
    LoginThrottle::instance().setDelays(LoginThrottle::FirstDelayMs, LoginThrottle::MaxDelayMs);
    LoginThrottle::instance().clear();
}

// Four clients from another address repeat wrong passwords for the
// administrator's name as fast as they are answered, while he logs in twenty
// times: each login is answered within a second beyond what a password check
// takes on this machine alone.
TEST_F(UserAccountMethods, AGuessingFloodFromAnotherAddressNeverHoldsTheAdministratorsLogin)
{
    LoginThrottle::instance().clear();
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // The time of one undisturbed login on this machine, password check included. It is taken
    // before the other clients start and becomes part of the limit below, so a slow machine does
    // not fail the test.
    const qint64 alone = took.elapsed();

    // Shared between this thread and the four others: the flag tells them to end, and the counter
    // shows how many guesses have been answered.
    std::atomic<bool> stop{false};
    std::atomic<int> guesses{0};
    std::vector<std::thread> attackers;
    // A copy with its own source address, made before the threads start. They read this copy and
    // not `settings`, which the main thread goes on using to reconnect.
    remote::ConnectionSettings elsewhere = settings;
    elsewhere.sourceAddress = QStringLiteral("127.0.0.2");
    for (int i = 0; i < 4; ++i) {
        attackers.emplace_back([&] {
            while (!stop) {
                RemoteConnection c(elsewhere);
                QString error;
                if (!c.open(&error))
                    continue;
                // A session is given up after as many guesses as it may have failures, and the
                // outer loop opens the next. The flag is looked at before each call, so after
                // `stop` a thread has at most the call it is in left to finish.
                for (int k = 0; k < LoginThrottle::SessionLimit && !stop; ++k) {
                    c.call(QStringLiteral("TUserSecurity.Login_User"),
                           {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"wrong")});
                    ++guesses;
                }
            }
        });
    }
    // Measuring begins once eight guesses have been answered, so that the twenty logins meet a
    // flood already under way.
    ASSERT_TRUE(testsupport::waitFor([&] { return guesses.load() >= 8; }, 30000));
    int inTime = 0;
    QStringList slow;
    for (int i = 0; i < 20; ++i) {
        reconnect();
        // Restarted after the connection is made, so the login alone is timed.
        took.restart();
        const bool in = login(QStringLiteral("Admin"), QStringLiteral("s3cret"));
        const qint64 ms = took.elapsed();
        // With 200 ms measured alone, a login counts as in time up to 1200 ms. One that is refused
        // counts as late however quick it was, and is listed with its time for the failure
        // message.
        if (in && ms <= 1000 + alone)
            ++inTime;
        else
            slow << QStringLiteral("%1 %2 ms").arg(in ? "in" : "refused").arg(ms);
    }
    stop = true;
    for (std::thread &t : attackers)
        t.join();
    // One of the twenty may be late; a second one fails the test.
    EXPECT_GE(inTime, 19) << slow.join(QStringLiteral(", ")).toStdString() << " (alone " << alone << " ms)";
    // At least eight guesses were in before the measuring began, so more than twenty shows that
    // the other clients kept getting answers during it.
    EXPECT_GT(guesses.load(), 20) << "the guessing went on meanwhile";
    LoginThrottle::instance().clear();
}

// A session's database connection (its guards and triggers put on it) is
// opened for a login only once the login is to be checked: a flood of logins
// the throttle refuses unchecked opens none, so that it cannot fill the
// server with connections being opened while a real user's login waits for
// his own.
TEST_F(UserAccountMethods, OnlyALoginBeingCheckedOpensItsSessionsDatabase)
{
    // Atomic because the connections are opened by the server and read here. It is declared before
    // the server that refers to it and so outlives it.
    std::atomic<int> opened{0};
    const QString file = home.file(QStringLiteral("Data/Accounts.db"));
    // The second server gets its own registry holding just the security class, which is enough for
    // logging in. It works on the same account file as the fixture's server.
    auto classes = std::make_shared<ServerClassRegistry>();
    TUserSecurity::Publish(*classes);
    // The server asks this function for a database connection, and each asking is counted before
    // the file is opened, so one that failed to open would count as well. The path is copied into
    // the function, the counter is referred to.
    RemoteServer counting(classes, [file, &opened](QString *why) -> std::shared_ptr<sql::SqlConnection> {
        ++opened;
        return sql::SqlConnection::open(file, why);
    });
    QString error;
    ASSERT_TRUE(counting.start(testsupport::TlsOptions(), &error)) << error.toStdString();
    ConnectionSettings own = settings;
    own.tcpPort = counting.tcpPort();
    own.httpPort = counting.httpPort();
    // An address no other test here uses, so the failures recorded for it are this test's own.
    own.sourceAddress = QStringLiteral("127.0.0.3");

    const struct
    {
        const char *what;
        // With 0, logins from an address that has failed are not checked at all. CheckedPerSecond
        // is the usual value, which the test also puts back at the end.
        int budget; // the throttle's checks a second for failing addresses
        const char *password;
        bool in;
        int opened; // connections opened by the session's logins
    } cases[] = {
        {"refused unchecked: its address failed and the budget is spent", 0, "s3cret", false, 0},
        {"checked and wrong", LoginThrottle::CheckedPerSecond, "wrong", false, 1},
        {"checked and right", LoginThrottle::CheckedPerSecond, "s3cret", true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoginThrottle::instance().clear();
        // A failure under another name marks the address as a failing one, which is what brings it
        // under the budget. The administrator's own name stays without a failure and so without a
        // delay.
        LoginThrottle::instance().failed({own.sourceAddress, QStringLiteral("Somebody")});
        LoginThrottle::instance().setBudget(c.budget);
        opened = 0;
        RemoteConnection session(own);
        ASSERT_TRUE(session.open(&error)) << error.toStdString();
        // Both logins use one session, so the expected count of 1 also shows that the second takes
        // the connection the first one opened.
        for (int i = 0; i < 2; ++i) {
            const CallResult r =
                session.call(QStringLiteral("TUserSecurity.Login_User"),
                             {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(QString::fromLatin1(c.password))});
            // A login refused unchecked is still answered: the call succeeds and its result is
            // false.
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.result.toBool(), c.in);
            if (!c.in) // the second login waits out no delay of the first failure
                LoginThrottle::instance().clear();
            // The clearing above takes away the mark on the address along with the failed name,
            // and a success may change the records too. The address is marked again so that the
            // second login meets the same conditions as the first.
            LoginThrottle::instance().failed({own.sourceAddress, QStringLiteral("Somebody")});
        }
        EXPECT_EQ(opened.load(), c.opened) << "two logins of one session open one connection at most";
    }
    // The budget belongs to the shared throttle as well. Left at another value, it would decide
    // over logins in later tests.
    LoginThrottle::instance().setBudget(LoginThrottle::CheckedPerSecond);
    LoginThrottle::instance().clear();
}

// A login attempt lets go of the earlier user before the new name is checked, so a failure leaves
// nobody, not the one before.
TEST_F(UserAccountMethods, AFailedLoginLeavesTheSessionWithoutAUser)
{
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    EXPECT_FALSE(login(QStringLiteral("Richard Mendez"), QStringLiteral("wrong")));
    // The call itself fails here; it is not answered with false. The same question is answered for
    // a logged-in administrator in other tests.
    EXPECT_FALSE(client->call(QStringLiteral("TUserSecurity.CanDeleteUser"), {3, false}).ok)
        << "the earlier user is not kept while another tries to log in";
    // One failure does not end the session: the same connection takes the right password
    // afterwards.
    EXPECT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
}

// Runs the same course over both transports. A session counts its failures over its whole life,
// and the one that reaches three gets its answer before the session ends.
TEST_F(UserAccountMethods, TheThirdFailedLoginIsAnsweredAndThenClosesTheSession)
{
    const struct
    {
        const char *transport;
        // Port 0 leaves the client with HTTP alone. The two transports differ in what comes next:
        // over TCP the client is on a new connection without a user, over HTTP it still sends the
        // number of a session that is gone.
        int tcpPort;
        QString closed; // what the client is told of its next call
    } transports[] = {{"TCP", settings.tcpPort, QStringLiteral("Login required")}, // on a new connection
                      {"HTTP", 0, QStringLiteral("Session expired or unknown")}};
    for (const auto &t : transports) {
        SCOPED_TRACE(t.transport);
        settings.tcpPort = t.tcpPort;
        reconnect();
        ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
        // Each failure uses a new name, with the transport in it, so no name is delayed by the
        // throttle. What adds up is the session's own count.
        const auto wrong = [&](int n) {
            return login(QStringLiteral("Nobody %1 %2").arg(QString::fromLatin1(t.transport)).arg(n),
                         QStringLiteral("x"));
        };
        EXPECT_FALSE(wrong(1));
        EXPECT_FALSE(wrong(2));
        // A success does not set the count back: two failures, this login and one more failure
        // make three, and the session closes.
        EXPECT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret"))) << "a good login after two failures";
        EXPECT_FALSE(wrong(3)) << "the third failure is answered";

        // The session ends after the answer has been sent, so its end has to be waited for.
        // Calling at once could still meet the old session.
        ASSERT_TRUE(testsupport::waitFor([&] { return server->sessionCount() == 0; })) << "and ends the session";
        const CallResult next = client->call(QStringLiteral("TUserSecurity.CanDeleteUser"), {3, false});
        EXPECT_FALSE(next.ok);
        // Over TCP the client may meet the closed socket before or after it
        // writes the call: either it is told so, or it connects anew.
        EXPECT_TRUE(next.error.startsWith(t.closed)
                    || (t.tcpPort != 0 && next.error.startsWith(QStringLiteral("The server closed the connection"))))
            << next.error.toStdString();

        // The limit holds for the session and not for the name or the address, so a new connection
        // logs in at once.
        reconnect();
        EXPECT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret"))) << "a new session may log in";
    }
}

TEST_F(UserAccountMethods, AccountTextsOnlyForTheLoggedInUserAndWithoutPassword)
{
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // The right is added after the login and still appears in the rights text below, so that text
    // is read from the table when it is asked for.
    ASSERT_TRUE(exec("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Cust_Edit', 5)"));
    // The two empty values hold the places of the answers: first the user's text, then the rights'
    // text. Both come back in `out`.
    const CallResult own = call("TUserSecurity.GetAccountInfo", {QStringLiteral("Admin"), QVariant(), QVariant()});
    ASSERT_EQ(own.out.size(), 2);
    const TzSecUserInfo user = ReadUserText(own.out[0].toString());
    EXPECT_EQ(user.User_id, 2);
    EXPECT_EQ(user.User_name.toStdString(), "Admin");
    EXPECT_TRUE(user.secUser.CanViewUserLog);
    EXPECT_TRUE(own.out[1].toString().contains(QStringLiteral("Cust_Edit")));
    EXPECT_FALSE(own.out[0].toString().contains(QStringLiteral("s3cret")));

    const CallResult other =
        call("TUserSecurity.GetAccountInfo", {QStringLiteral("Richard Mendez"), QVariant(), QVariant()});
    // The refusal has the same shape as an answer, two texts, but both are empty. The caller has
    // to look at the contents and not at the count.
    ASSERT_EQ(other.out.size(), 2);
    EXPECT_TRUE(other.out[0].toString().isEmpty()) << "another user's account is not answered";
    EXPECT_TRUE(other.out[1].toString().isEmpty());
}

TEST_F(UserAccountMethods, ANameLoggedInInAnotherSpellingGetsItsAccountUnderTheStoredSpelling)
{
    ASSERT_TRUE(exec("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values (4, 1, ?, ?, 0)",
                     {QStringLiteral("أحمد"), PasswordHash::make(QStringLiteral("x1"), 1000)}));
    // The typed spellings differ from the stored ones by case, by a trailing blank and by the form
    // of an Arabic letter. The account is asked for with the same typed spelling, and the answer
    // has to name it as stored.
    const struct
    {
        const char *typed, *password, *stored;
        int id;
    } cases[] = {{"admin", "s3cret", "Admin", 2}, {"ADMIN ", "s3cret", "Admin", 2}, {"احمد", "x1", "أحمد", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        reconnect();
        ASSERT_TRUE(login(QString::fromUtf8(c.typed), QString::fromUtf8(c.password)));
        const CallResult own =
            call("TUserSecurity.GetAccountInfo", {QString::fromUtf8(c.typed), QVariant(), QVariant()});
        ASSERT_EQ(own.out.size(), 2);
        const TzSecUserInfo user = ReadUserText(own.out[0].toString());
        EXPECT_EQ(user.User_id, c.id);
        EXPECT_EQ(user.User_name, QString::fromUtf8(c.stored));
    }
    // Another user's name in any spelling is still not answered.
    const CallResult other = call("TUserSecurity.GetAccountInfo", {QStringLiteral("admin"), QVariant(), QVariant()});
    // The session is still that of the last case, user 4, so the administrator's name is someone
    // else's here even though an earlier case was answered for it.
    ASSERT_EQ(other.out.size(), 2);
    EXPECT_TRUE(other.out[0].toString().isEmpty());
}

TEST_F(UserAccountMethods, NameAndDeletionChecks)
{
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    struct NameCase
    {
        int id;
        const char *name;
        bool valid;
    };
    // The id is the account the name is meant for. The administrator's name is valid for user 2,
    // who already has it, and taken for 5. The last name shows that a quote is an ordinary letter
    // in a name.
    for (const NameCase &c : {NameCase{2, "Admin", true}, NameCase{5, "Admin", false},
                              NameCase{5, "Richard Mendez", false}, NameCase{5, "O'Brien", true}})
        EXPECT_EQ(call("TUserSecurity.IsUserNameValid", {c.id, QString::fromUtf8(c.name)}).result.toBool(), c.valid)
            << c.id << " " << c.name;
    // The second parameter says whether the id is asked about as a group. Group 1 still has users
    // in it and may not go; user 3 may, as long as another user remains.
    EXPECT_FALSE(call("TUserSecurity.CanDeleteUser", {1, true}).result.toBool()) << "a group with members";
    EXPECT_TRUE(call("TUserSecurity.CanDeleteUser", {3, false}).result.toBool());
    // Leaves user 2 as the only user. Group 1 is still in the same table but does not count as
    // one, so the next check refuses.
    ASSERT_TRUE(exec("Delete From secUsers Where User_id = 3"));
    EXPECT_FALSE(call("TUserSecurity.CanDeleteUser", {2, false}).result.toBool()) << "the last user";
    ASSERT_TRUE(exec("Insert Into secUsers (User_id, Parent_id, User_name) Values (9, 0, 'Empty group')"));
    EXPECT_TRUE(call("TUserSecurity.CanDeleteUser", {9, true}).result.toBool());
    // User 3 was deleted above. The 77 sent along has to come back as 0, which shows that the
    // answer is set for a missing user too and not left as it came.
    const CallResult perm = call("TUserSecurity.GetUserMainPerm", {3, 77});
    ASSERT_EQ(perm.out.size(), 1);
    EXPECT_EQ(perm.out[0].toInt(), 0) << "no such user";
}

TEST_F(UserAccountMethods, ClearingTheLogNeedsTheViewLogRight)
{
    // Three rows: the first and the last day of January and one of February. The first belongs to
    // user 7, the others to user 2, so the result also tells whose rows a clearing takes.
    ASSERT_TRUE(exec("Insert Into secLog (Log_date, Log_time, User_id) Values (20240101, 1, 7), (20240131, 2, 2), "
                     "(20240201, 3, 2)"));
    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    // The rows of 2024 (the logins of today write rows of their own).
    const QString rowsOf2024 =
        QStringLiteral("Select Count(*) From secLog Where Log_date Between 20240101 And 20241231");
    // User 3 has no rights, so the answer is false and the three rows stay.
    EXPECT_FALSE(call("TUserSecurity.CLearUserLog", {7, 20240101, 20240131}).result.toBool());
    EXPECT_EQ(db->execute(rowsOf2024).rows[0][0].toInt(), 3);

    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // Both ends of the range belong to it: the rows of 1 and 31 January go and that of 1 February
    // stays. The row of user 2 goes as well, so the 7 does not limit the clearing to one user.
    EXPECT_TRUE(call("TUserSecurity.CLearUserLog", {7, 20240101, 20240131}).result.toBool());
    EXPECT_EQ(db->execute(rowsOf2024).rows[0][0].toInt(), 1) << "every user's rows of January go";
}

// The range is read in the working calendar as it stands, and every row of
// its real days goes whichever calendar wrote it; a date that is no day of
// its calendar is refused and nothing goes.
TEST_F(UserAccountMethods, ClearingTheLogTakesRealDaysAndRefusesDatesThatAreNoDay)
{
    // 9 and 10 December 2026 in Gregorian; 1, 2 and 5 Rajab 1448 (10, 11 and
    // 14 December).
    ASSERT_TRUE(exec("Insert Into secLog (Log_date, Log_time, User_id) Values (20261209, 1, 2), (20261210, 2, 2), "
                     "(14480701, 3, 2), (14480702, 4, 2), (14480705, 5, 2)"));
    // Rows for the two calendar settings are removed first, so that those inserted next are the
    // only ones and the test fixes the calendar itself.
    ASSERT_TRUE(exec("Delete From Settings Where Setting_id In (146, 147)"));
    ASSERT_TRUE(exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                     "(146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', '0', 0, 0)"));
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    const auto count = [&] { return db->execute(QStringLiteral("Select Count(*) From secLog")).rows[0][0].toInt(); };
    // Each pair joins one real day with one date that is none: a 31st of a Hijri month, a 32nd of
    // December, a thirteenth month, a negative number and a number far out of range. The wrong one
    // stands now first and now second, so both ends must be checked.
    const std::pair<int, int> noDays[] = {
        {14480631, 14480702}, {20261232, 20261210}, {14480701, 14481301}, {-5, 14480702}, {14480701, 99999999}};
    for (const auto &[from, to] : noDays) {
        const CallResult r = call("TUserSecurity.CLearUserLog", {7, from, to});
        EXPECT_FALSE(r.result.toBool()) << from << " " << to;
        EXPECT_EQ(count(), 5) << from << " " << to;
    }
    // 1 and 2 Rajab are 10 and 11 December. The two Hijri rows go, and so does 20261210, which is
    // the same day as 14480701. Compared as bare numbers it would lie far above the range and
    // stay.
    EXPECT_TRUE(call("TUserSecurity.CLearUserLog", {7, 14480701, 14480702}).result.toBool());
    const sql::SqlResult left = db->execute(QStringLiteral("Select Log_date From secLog Order By Log_time"));
    ASSERT_EQ(left.rows.size(), 2) << "10 and 11 December go, in both calendars";
    EXPECT_EQ(left.rows[0][0].toInt(), 20261209);
    EXPECT_EQ(left.rows[1][0].toInt(), 14480705);
    // Up to no date is no day, as it always was.
    EXPECT_TRUE(call("TUserSecurity.CLearUserLog", {7, 14480601, 0}).result.toBool());
    // An end of 0 is accepted, unlike the impossible dates above, but covers no day: the answer is
    // true and the two remaining rows stay.
    EXPECT_EQ(count(), 2);
}

TEST_F(UserAccountMethods, StoringAnAccountNeedsTheRightToEditUsers)
{
    // The account as a screen would send it back: a doctor, one administrative right and one
    // screen right, none of which user 3 has in the database yet. Whatever shows up there later
    // must have come from the stored texts.
    TzSecUserInfo richard;
    richard.User_id = 3;
    richard.User_name = QStringLiteral("Richard Mendez");
    richard.Parent_ID = 1;
    richard.Doctor_id = 4;
    richard.secUser.CanViewUserLog = true;
    UserPrivilegeList rights;
    TzSecUsersFormPreviliges edit;
    edit.ScreenKey = QStringLiteral("Cust_Edit");
    edit.CanOperate = edit.CanEdit = true;
    rights.append(edit);
    const auto texts = UserInfoToText(richard, rights);
    ASSERT_TRUE(texts);
    // The number is sent beside the texts although the user text holds it too. The call with 5
    // further down uses the same texts to show that the two must agree.
    const QVariantList update{3, Vel::EncodeUrlLetters(texts->userText), Vel::EncodeUrlLetters(texts->rightsText)};

    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    EXPECT_FALSE(call("TUserSecurity.UpdateAccountInfo", update).result.toBool())
        << "Features 0: no right to edit users";
    EXPECT_FALSE(call("TUserSecurity.OverrideChildrenPremissions", {1, 0}).result.toBool());
    // Reading another account is refused by an empty text, whereas the two writes before it are
    // refused by false.
    EXPECT_TRUE(call("TUserSecurity.GetUserInfo", {2, QVariant(), QVariant()}).out.value(0).toString().isEmpty());
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From secUsersList Where User_id = 3")).rows[0][0].toInt(), 0);

    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // The administrator may edit users, so it is the difference between 5 and the 3 inside the
    // text that stops this call.
    EXPECT_FALSE(call("TUserSecurity.UpdateAccountInfo", {5, update[1], update[2]}).result.toBool())
        << "the texts name another user";
    EXPECT_TRUE(call("TUserSecurity.UpdateAccountInfo", update).result.toBool());
    const CallResult info = call("TUserSecurity.GetUserInfo", {3, QVariant(), QVariant()});
    ASSERT_EQ(info.out.size(), 2);
    // GetUserInfo sends its texts in URL letters, so they are decoded before reading.
    // GetAccountInfo below sends them plain, and decoding there would be wrong.
    const TzSecUserInfo stored = ReadUserText(Vel::DecodeUrlLetters(info.out[0].toString()).text);
    EXPECT_EQ(stored.Doctor_id, 4);
    EXPECT_TRUE(stored.secUser.CanViewUserLog);
    EXPECT_FALSE(stored.secUser.CanEditPerm);
    EXPECT_EQ(Vel::DecodeUrlLetters(info.out[1].toString()).text, texts->rightsText);

    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    const CallResult own =
        call("TUserSecurity.GetAccountInfo", {QStringLiteral("Richard Mendez"), QVariant(), QVariant()});
    // What the administrator stored reaches the user at his next login in the same text, without
    // loss on the way through the table.
    EXPECT_EQ(own.out.value(1).toString(), texts->rightsText) << "the stored rights come back at login";
    EXPECT_EQ(ReadUserText(own.out.value(0).toString()).Parent_ID, 1) << "the group is kept";

    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // The first parameter is the group. Its 4095, the lowest twelve bits all set, replaces what
    // was stored for user 3 a moment ago.
    EXPECT_TRUE(call("TUserSecurity.OverrideChildrenPremissions", {1, 0}).result.toBool());
    EXPECT_EQ(db->execute(QStringLiteral("Select Features From secUsers Where User_id = 3")).rows[0][0].toInt(), 4095)
        << "members take the group's rights";
}

TEST_F(UserAccountMethods, SettingAPasswordNeedsTheRightToEditUsersAndAUser)
{
    // For an id without a row this gives a null value, not an error, since value(0) falls back to
    // an empty one.
    const auto stored = [&](int id) {
        return db->execute(QStringLiteral("Select User_pass From secUsers Where User_id = ?"), {id})
            .rows.value(0)
            .value(0);
    };
    // Takes the text as it goes over the wire and does not encode it, so that the table below can
    // also send one that is not valid.
    const auto setPassword = [&](int id, const QString &wire) {
        return call("TUserSecurity.SetUserPassword", {id, wire}).result.toBool();
    };
    // Taken before the first attempt. The refused calls are judged by these three staying the
    // same, not just by their answers.
    const QVariant adminHash = stored(2), groupPass = stored(1), richardHash = stored(3);

    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    EXPECT_FALSE(setPassword(2, Vel::EncodeUrlLetters(u"taken-over"))) << "Features 0: no right to edit users";
    EXPECT_EQ(call("TUserSecurity.ErrorMessage").result.toString(),
              QStringLiteral("You do not have permission to do this task"));
    EXPECT_FALSE(setPassword(3, Vel::EncodeUrlLetters(u"my own"))) << "not even one's own";

    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    const struct
    {
        int id;
        QString wire;
        const char *reason;
    } refused[] = {
        {3, QString(), "Password is empty"},
        {3, Vel::EncodeUrlLetters(u"   "), "Password is empty"},
        {3, QStringLiteral("not letter pairs"), nullptr},
        {1, Vel::EncodeUrlLetters(u"group-pw"), "There is no user with the number 1"}, // a group
        {99, Vel::EncodeUrlLetters(u"nobody-pw"), "There is no user with the number 99"},
    };
    for (const auto &r : refused) {
        EXPECT_FALSE(setPassword(r.id, r.wire)) << r.id;
        const QString reason = call("TUserSecurity.ErrorMessage").result.toString();
        if (r.reason)
            EXPECT_EQ(reason, QString::fromUtf8(r.reason));
        else
            EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_EQ(stored(1), groupPass);
    EXPECT_EQ(stored(2), adminHash);
    EXPECT_EQ(stored(3), richardHash);
    // Setting a password changes an account and does not make one: the attempt on 99 has left no
    // row behind.
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From secUsers Where User_id = 99")).rows[0][0].toInt(), 0);

    // Holds a bar, a percent sign and Arabic letters, which would show a loss if the encoding or
    // the statement treated any of them specially.
    const QString fresh = QStringLiteral("n3w|pass%كلمة");
    EXPECT_TRUE(setPassword(3, Vel::EncodeUrlLetters(fresh)));
    // Hashes carry a salt, so the stored one cannot be compared with a newly made one; it has to
    // be verified. The next line makes sure that the password does not stand in it as typed.
    EXPECT_TRUE(PasswordHash::verify(fresh, stored(3).toString()));
    EXPECT_FALSE(stored(3).toString().contains(fresh));
    reconnect();
    EXPECT_FALSE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--"))) << "the old password is gone";
    EXPECT_TRUE(login(QStringLiteral("Richard Mendez"), fresh));
}

// Follows the group field through both ways of reading: stored text, another user's text and one's
// own text each show a different number there.
TEST_F(UserAccountMethods, AccountTextsRoundTripOverTheWire)
{
    // Sara (user 7, doctor 3, laboratory user, rights to add users and view the
    // log) is saved by the users screen first, then her texts are stored.
    ASSERT_TRUE(
        exec("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values (7, 1, 'Sara', ?, 0)",
             {PasswordHash::make(QStringLiteral("sara-pw"), 1000)}));
    // The sixth field is the group. It says 2 while the row inserted above says 1, so the two
    // answers below can be told apart: 0 from GetUserInfo and 1 from GetAccountInfo.
    const QString userText = QStringLiteral("7|3|TRUE|FALSE|Sara|2|FALSE|FALSE|TRUE|FALSE|FALSE|TRUE");
    // Five fields to each right: its key and four flags. The text holds two rights, and it must
    // come back exactly like this although it is sent with one more bar at its end.
    const QString rightsText = QStringLiteral("Front_Desk|TRUE|TRUE|TRUE|TRUE|Rep_503|TRUE|FALSE|FALSE|FALSE");
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // A single "|" after the last group reads the same as without it.
    ASSERT_TRUE(call("TUserSecurity.UpdateAccountInfo",
                     {7, Vel::EncodeUrlLetters(userText), Vel::EncodeUrlLetters(rightsText + QLatin1Char('|'))})
                    .result.toBool());

    const CallResult info = call("TUserSecurity.GetUserInfo", {7, QVariant(), QVariant()});
    ASSERT_EQ(info.out.size(), 2);
    EXPECT_EQ(Vel::DecodeUrlLetters(info.out[0].toString()).text.toStdString(),
              "7|3|TRUE|FALSE|Sara|0|FALSE|FALSE|TRUE|FALSE|FALSE|TRUE")
        << "the user text of another user carries no group";
    EXPECT_EQ(Vel::DecodeUrlLetters(info.out[1].toString()).text, rightsText);

    ASSERT_TRUE(login(QStringLiteral("Sara"), QStringLiteral("sara-pw")));
    const CallResult own = call("TUserSecurity.GetAccountInfo", {QStringLiteral("Sara"), QVariant(), QVariant()});
    ASSERT_EQ(own.out.size(), 2);
    EXPECT_EQ(own.out[0].toString().toStdString(), "7|3|TRUE|FALSE|Sara|1|FALSE|FALSE|TRUE|FALSE|FALSE|TRUE")
        << "her own text carries the group she belongs to, not the one the stored text named";
    EXPECT_EQ(own.out[1].toString(), rightsText);

    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // The bar inside the name splits it, so the text has thirteen fields instead of twelve and
    // those after the name would move by one. It is refused whole, and the stored name stays as it
    // was.
    EXPECT_FALSE(
        call("TUserSecurity.UpdateAccountInfo",
             {7, Vel::EncodeUrlLetters(QStringLiteral("7|3|TRUE|FALSE|Sa|ra|2|FALSE|FALSE|TRUE|FALSE|FALSE|TRUE")),
              QString()})
            .result.toBool())
        << "a name holding \"|\" cannot be carried";
    EXPECT_EQ(db->execute(QStringLiteral("Select User_name From secUsers Where User_id = 7")).rows[0][0].toString(),
              QStringLiteral("Sara"));
}

// The rights are read once, at login, and kept with the session. Changes to the Features column in
// between count neither for nor against the user until he logs in again.
TEST_F(UserAccountMethods, AdministrativeRightsAreThoseBoundAtLogin)
{
    TzSecUserInfo richard;
    richard.User_id = 3;
    richard.User_name = QStringLiteral("Richard Mendez");
    const auto texts = UserInfoToText(richard, {});
    ASSERT_TRUE(texts);
    const QVariantList update{3, Vel::EncodeUrlLetters(texts->userText), QString()};

    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    // 16 is the value that lets the account calls through after the next login. It is written
    // directly to the database, behind the session that is already open.
    ASSERT_TRUE(exec("Update secUsers Set Features = 16 Where User_id = 3"));
    EXPECT_FALSE(call("TUserSecurity.UpdateAccountInfo", update).result.toBool())
        << "a right given after login counts from the next login";
    // Logging in again on the same connection is enough to take up the new value; no new session
    // is needed.
    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    EXPECT_TRUE(call("TUserSecurity.UpdateAccountInfo", update).result.toBool());
    // The right is now gone from the table but not from the session, so the answer below is still
    // filled.
    ASSERT_TRUE(exec("Update secUsers Set Features = 0 Where User_id = 3"));
    EXPECT_TRUE(call("TUserSecurity.GetUserInfo", {3, QVariant(), QVariant()}).out.value(0).toString().size() > 0)
        << "a right taken after login also counts from the next login";
}

TEST_F(UserAccountMethods, PasswordCheckNeedsALoginBindsNobodyAndCountsFailures)
{
    EXPECT_FALSE(
        client
            ->call(QStringLiteral("TUserSecurity.IsAccountValid"), {QStringLiteral("Admin"), QStringLiteral("s3cret")})
            .ok)
        << "not before login";
    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    // The check answers for the named account and leaves the session with its own user. The next
    // call proves it: with the administrator's rights it would have returned a text.
    EXPECT_TRUE(
        call("TUserSecurity.IsAccountValid", {QStringLiteral("Admin"), QStringLiteral("s3cret")}).result.toBool());
    EXPECT_TRUE(call("TUserSecurity.GetUserInfo", {2, QVariant(), QVariant()}).out.value(0).toString().isEmpty())
        << "the session is still Richard's, who may not read other accounts";
    // The first of three failures: a group, a password differing in one letter's case, and a
    // guess. Together they reach the limit, and the next call fails as a call even though it
    // brings the right password.
    EXPECT_FALSE(call("TUserSecurity.IsAccountValid", {QStringLiteral("Administrators"), QString()}).result.toBool());
    EXPECT_FALSE(
        call("TUserSecurity.IsAccountValid", {QStringLiteral("Admin"), QStringLiteral("S3cret")}).result.toBool());
    EXPECT_FALSE(
        call("TUserSecurity.IsAccountValid", {QStringLiteral("Admin"), QStringLiteral("guess")}).result.toBool());
    EXPECT_FALSE(
        client
            ->call(QStringLiteral("TUserSecurity.IsAccountValid"), {QStringLiteral("Admin"), QStringLiteral("s3cret")})
            .ok)
        << "three failures drop the session's user";
}

TEST_F(UserAccountMethods, CopyingDocumentPermissionsNeedsTheRightToEditUsers)
{
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    // The table these permissions live in does not exist yet, so the administrator gets false and
    // a message, although he has the right.
    EXPECT_FALSE(call("TUserSecurity.CopyUserPermitions", {2, 3}).result.toBool())
        << "the document-permission table is not part of the schema";
    EXPECT_FALSE(call("TUserSecurity.ErrorMessage").result.toString().isEmpty());

    ASSERT_TRUE(
        exec("Create Table SecFolderDoc (User_Id Integer, Folder_Id Integer, Doc_Id Integer, Folder_perm Integer, "
             "Doc_Perm Integer)"));
    // The columns are user, folder, document and the two permissions. Both users have a row for
    // document 1 of folder 1; document 2 of folder 1 belongs to user 2 alone, and document 9 of
    // folder 2 to user 3 alone.
    ASSERT_TRUE(
        exec("Insert Into SecFolderDoc Values (2, 1, 1, 7, 15), (2, 1, 2, 3, 3), (3, 1, 1, 0, 0), (3, 2, 9, 1, 1)"));
    EXPECT_TRUE(call("TUserSecurity.CopyUserPermitions", {2, 3}).result.toBool());
    const auto rows = db->execute(QStringLiteral("Select Folder_Id, Doc_Id, Folder_perm, Doc_Perm From SecFolderDoc "
                                                 "Where User_Id = 3 Order By Folder_Id"))
                          .rows;
    // Still two rows: the shared document takes 7 and 15 from user 2, document 9 keeps its own,
    // and no row is added for the document that only user 2 has.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][2].toInt(), 7);
    EXPECT_EQ(rows[0][3].toInt(), 15);
    EXPECT_EQ(rows[1][2].toInt(), 1) << "a document the source user has no row for keeps its permissions";

    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    // The source is changed so that a copy would be visible: had the refused call gone through,
    // the 15 checked below would be 0.
    ASSERT_TRUE(exec("Update SecFolderDoc Set Doc_Perm = 0 Where User_Id = 2"));
    EXPECT_FALSE(call("TUserSecurity.CopyUserPermitions", {2, 3}).result.toBool());
    EXPECT_EQ(db->execute(QStringLiteral("Select Doc_Perm From SecFolderDoc Where User_Id = 3 And Doc_Id = 1"))
                  .rows[0][0]
                  .toInt(),
              15);
}

TEST_F(UserAccountMethods, TheUsersProviderNeitherShowsNorWritesPasswords)
{
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    const QString provider = QStringLiteral("SecUser1");
    // The condition leaves out the group and the administrator, so the packet holds user 3 alone
    // and its single row can be checked by position.
    ASSERT_TRUE(call("TMethodAdmin.SetProviderSQLEncr",
                     {Vel::EncodeLetters(provider).text,
                      Vel::EncodeUrlLetters(QStringLiteral("Select * From secUsers Where User_id >= 3")), QString()})
                    .result.toBool());
    DataPacket packet;
    QString error;
    ASSERT_TRUE(ProviderClient(*client).open(provider, &packet, &error)) << error.toStdString();
    const int passColumn = packet.indexOf(QStringLiteral("User_pass"));
    ASSERT_GE(passColumn, 0) << "\"Select *\" keeps the column";
    ASSERT_EQ(packet.rows.size(), 1);
    EXPECT_EQ(packet.rows[0][packet.indexOf(QStringLiteral("User_name"))].toString(), QStringLiteral("Richard Mendez"));
    // The column is there but empty, even for the administrator, who may edit the account.
    EXPECT_TRUE(packet.rows[0][passColumn].isNull()) << packet.rows[0][passColumn].toString().toStdString();

    // Returns the result for each caller to judge. The call must succeed in either case, as
    // refused rows are reported in the result.
    const auto apply = [&](const ChangeLog &log) {
        ApplyResult result;
        EXPECT_TRUE(ProviderClient(*client).applyUpdates(provider, log, 0, &result, &error)) << error.toStdString();
        return result;
    };
    const auto stored = [&](int id) {
        return db->execute(QStringLiteral("Select User_pass From secUsers Where User_id = ?"), {id})
            .rows.value(0)
            .value(0);
    };
    const QVariant richardHash = stored(3);

    // A password sent through the provider is refused, not dropped in silence.
    Change insert;
    insert.kind = ChangeKind::Insert;
    insert.changed = {{"User_id", 8},
                      {"Parent_id", 1},
                      {"User_name", QStringLiteral("Nadia")},
                      {"User_pass", Vel::EncodeLetters(QStringLiteral("n4dia-pw")).text},
                      {"Features", 0}};
    // The whole row is refused and not just its password: the count below finds no user 8.
    const ApplyResult refused = apply({insert});
    ASSERT_EQ(refused.errorCount, 1);
    EXPECT_EQ(refused.errors.value(0).message,
              QStringLiteral("A password is set only with TUserSecurity.SetUserPassword"));
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From secUsers Where User_id = 8")).rows[0][0].toInt(), 0);
    Change rehash;
    rehash.kind = ChangeKind::Modify;
    rehash.original = {{"User_id", 3}};
    // Even the hash that is already stored is refused, so the rule goes by the column being given
    // a value and not by whether the value would change anything.
    rehash.changed = {{"User_pass", richardHash}};
    EXPECT_EQ(apply({rehash}).errorCount, 1);

    // The administrator's rows go through without one; the password is set on its own.
    insert.changed.remove(QStringLiteral("User_pass"));
    EXPECT_EQ(apply({insert}).errorCount, 0);
    Change phone;
    phone.kind = ChangeKind::Modify;
    phone.original = {{"User_id", 3}};
    // A null for the password passes and changes nothing. It is what the provider showed, so a row
    // sent back as it was read must not wipe the stored hash.
    phone.changed = {{"Phone", QStringLiteral("0501234567")}, {"User_pass", QVariant()}};
    EXPECT_EQ(apply({phone}).errorCount, 0);
    EXPECT_EQ(stored(3), richardHash);
    EXPECT_EQ(db->execute(QStringLiteral("Select Phone From secUsers Where User_id = 3")).rows[0][0].toString(),
              QStringLiteral("0501234567"));
    // User 8 was just inserted without a password, so the row must exist before this call. The
    // login that follows shows both steps together.
    EXPECT_TRUE(call("TUserSecurity.SetUserPassword", {8, Vel::EncodeUrlLetters(u"n4dia-pw")}).result.toBool());
    reconnect();
    EXPECT_TRUE(login(QStringLiteral("Nadia"), QStringLiteral("n4dia-pw")));
}

TEST_F(UserAccountMethods, OrdinaryUsersNeitherReadPasswordsNorChangeTheSecurityTables)
{
    // Both security tables in a fixed order, one after the other in a single list, so one
    // comparison at the end covers the refused writes.
    const auto snapshot = [&] {
        return db->execute(QStringLiteral("Select * From secUsers Order By User_id")).rows
               + db->execute(QStringLiteral("Select * From secUsersList Order By User_id, Sec_ID")).rows;
    };
    // Gives the user a right of his own, so that the Delete of secUsersList below has a row it
    // could remove.
    ASSERT_TRUE(exec("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (3, 1, 'Cust_Edit', 1)"));
    const auto before = snapshot();
    const QVariant richardHash =
        db->execute(QStringLiteral("Select User_pass From secUsers Where User_id = 3")).rows[0][0];
    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;--")));
    const auto letters = [](const char *text) { return Vel::EncodeLetters(QString::fromUtf8(text)).text; };
    const auto urlLetters = [](const char *text) { return Vel::EncodeUrlLetters(QString::fromUtf8(text)); };

    // Reads: other columns as before, the password never.
    EXPECT_EQ(
        call("TMethodAdmin.DLookup", {letters("secUsers"), letters("User_name"), urlLetters("User_id = 2")}).result,
        QVariant(QStringLiteral("Admin")));
    // Compared with an unfilled column of the same user: the hidden password cannot be told from a
    // field nobody has filled in.
    const QVariant pass =
        call("TMethodAdmin.DLookup", {letters("secUsers"), letters("User_pass"), urlLetters("User_id = 2")}).result;
    EXPECT_EQ(pass,
              call("TMethodAdmin.DLookup", {letters("secUsers"), letters("Email"), urlLetters("User_id = 2")}).result)
        << "as an empty column: " << pass.toString().toStdString();
    EXPECT_EQ(call("TMethodAdmin.DCount", {letters("secUsers"), QString()}).result.toInt(), 3);
    // The condition sees the password as empty too, and nothing empty matches the pattern.
    // Otherwise hashes could be found out bit by bit by counting rows.
    EXPECT_EQ(call("TMethodAdmin.DCount", {letters("secUsers"), urlLetters("User_pass Like 'pbkdf2%'")}).result.toInt(),
              0)
        << "not even as a condition";
    // Names the column once through an alias and once inside a subquery under another name, so the
    // hiding has to hold for the column itself and not for the name in the result.
    ASSERT_TRUE(call("TMethodAdmin.SetProviderSQLEncr",
                     {letters("GeneralSearch"),
                      urlLetters("Select u.User_name, u.User_pass, (Select Max(User_pass) From "
                                 "secUsers) As Other From secUsers u"),
                      QString()})
                    .result.toBool());
    DataPacket packet;
    QString error;
    ASSERT_TRUE(ProviderClient(*client).open(QStringLiteral("GeneralSearch"), &packet, &error)) << error.toStdString();
    // The three rows still come back with their names; only the two values taken from the password
    // are null.
    ASSERT_EQ(packet.rows.size(), 3);
    for (const auto &row : packet.rows) {
        EXPECT_FALSE(row[0].toString().isEmpty());
        EXPECT_TRUE(row[1].isNull() && row[2].isNull()) << row[1].toString().toStdString();
    }

    // Writes of every kind are refused with the reason, and nothing changes.
    const char *statements[] = {
        "Update secUsers Set Features = 4095 Where User_id = 3",
        "Insert Into secUsers (User_id, Parent_id, User_name) Values (9, 1, 'Intruder')",
        "Delete From secUsersList",
        "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (3, 2, 'Rep_503', 15)",
        "Delete From Settings Where 1 = 0; Delete From secUsers Where User_id = 2",
    };
    // The last statement places a Delete that matches nothing before one on secUsers. It must be
    // refused as well, so looking at the first part of a text is not enough.
    for (const char *statement : statements) {
        EXPECT_FALSE(call("TMethodAdmin.Exec", {urlLetters(statement)}).result.toBool()) << statement;
        const QString reason = call("TMethodAdmin.ErrorMessage").result.toString();
        // Only the end of the message is compared, from the colon before the reason; what stands
        // in front of it is left open.
        EXPECT_TRUE(reason.endsWith(QStringLiteral(":You do not have permission to do this task")))
            << statement << ": " << reason.toStdString();
    }
    // Nor is the schema changed: no client's SQL changes it, whoever sends it.
    const char *schemaStatements[] = {
        "Drop Table secUsersList",
        "Alter Table secUsers Add Extra Int",
        // Without its unique index a second "Admin" could be added; with a
        // new one the administrator's rights could no longer be saved.
        "Drop Index secUsers.secUsers_K1",
        "Create Unique Index Once On secUsersList (User_id)",
        "Create View Accounts As Select u.User_name From [secUsers] u",
        "Create Trigger Quiet After Delete On secLog Begin Select 1; End",
        "Create Database Other",
    };
    // The reason has one of two wordings, depending on the statement. Neither is about missing
    // rights, since these are refused to every client.
    for (const char *statement : schemaStatements) {
        EXPECT_FALSE(call("TMethodAdmin.Exec", {urlLetters(statement)}).result.toBool()) << statement;
        const QString reason = call("TMethodAdmin.ErrorMessage").result.toString();
        EXPECT_TRUE(reason.contains(QStringLiteral("in a client's SQL"))
                    || reason.contains(QStringLiteral("A client's SQL")))
            << statement << ": " << reason.toStdString();
    }
    EXPECT_FALSE(call("TMethodAdmin.DeleteRecord", {letters("secUsers"), urlLetters("User_id = 2")}).result.toBool());
    ASSERT_TRUE(
        call("TMethodAdmin.SetProviderSQLEncr", {letters("SecUser1"), urlLetters("Select * From secUsers"), QString()})
            .result.toBool());
    Change raise;
    raise.kind = ChangeKind::Modify;
    raise.original = {{"User_id", 3}};
    raise.changed = {{"Features", 4095}};
    ApplyResult result;
    // The provider's way round the statements: the call succeeds, and the one refused row brings
    // the same reason as above.
    ASSERT_TRUE(ProviderClient(*client).applyUpdates(QStringLiteral("SecUser1"), {raise}, 0, &result, &error))
        << error.toStdString();
    ASSERT_EQ(result.errorCount, 1);
    EXPECT_EQ(result.errors.value(0).message, QStringLiteral("You do not have permission to do this task"));
    // Covers the statements, the DeleteRecord call and the provider's change together. It comes
    // before the administrator's login because he does change a row.
    EXPECT_EQ(snapshot(), before);

    // The administrator may write the tables, but sets a password only one way.
    ASSERT_TRUE(login(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    EXPECT_TRUE(call("TMethodAdmin.Exec", {urlLetters("Update secUsers Set Phone = '0509' Where User_id = 3")})
                    .result.toBool());
    EXPECT_FALSE(call("TMethodAdmin.Exec", {urlLetters("Update secUsers Set User_pass = 'plain' Where User_id = 3")})
                     .result.toBool());
    // Both columns in one reading: the phone number was written, and the hash is still the one
    // taken at the start.
    EXPECT_EQ(db->execute(QStringLiteral("Select Phone, User_pass From secUsers Where User_id = 3")).rows.value(0),
              (QVector<QVariant>{QStringLiteral("0509"), richardHash}));
}

} // namespace

// A login is the one moment when the server has the password itself, so that is when a hash of the
// former count can be replaced by one of today's.
TEST_F(UserAccountMethods, AHashOfTheFormerCountLogsInAndIsMadeAnewAtTodaysCount)
{
    const auto stored = [this] {
        return db->execute(QStringLiteral("Select User_pass From secUsers Where User_id = 3"))
            .rows.value(0)
            .value(0)
            .toString();
    };
    const QString password = QStringLiteral("p@ss;--");
    // Made with the former count on purpose of the test and written directly to the table, in
    // place of the up-to-date hash from SetUp.
    const QString former = PasswordHash::make(password, PasswordHash::FormerIterations);
    ASSERT_TRUE(exec("Update secUsers Set User_pass = ? Where User_id = 3", {former}));
    EXPECT_TRUE(PasswordHash::needsRehash(former));

    // A wrong password changes nothing.
    EXPECT_FALSE(login(QStringLiteral("Richard Mendez"), QStringLiteral("p@ss;-")));
    // The hash is renewed only after the password has been verified; otherwise a wrong one could
    // become the account's password.
    EXPECT_EQ(stored(), former);

    reconnect();
    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), password));
    const QString renewed = stored();
    // The stored text is divided by dollar signs: the method, the number of rounds, then the salt.
    // The beginning compared here therefore shows the new count.
    EXPECT_TRUE(renewed.startsWith(QStringLiteral("pbkdf2$%1$").arg(PasswordHash::DefaultIterations)))
        << renewed.toStdString();
    // Part 2, counted from 0, is the salt. It differs, so the hash was made anew from the password
    // and not carried over.
    EXPECT_NE(renewed.section(QLatin1Char('$'), 2, 2), former.section(QLatin1Char('$'), 2, 2)) << "a new salt";
    EXPECT_TRUE(PasswordHash::verify(password, renewed));
    EXPECT_FALSE(PasswordHash::needsRehash(renewed));

    // The next login takes the new hash and leaves it as it is.
    reconnect();
    ASSERT_TRUE(login(QStringLiteral("Richard Mendez"), password));
    // The renewed hash no longer asks for a rehash, so a login writes it once and later ones only
    // read it. Without that check each login would store a new salt, and this comparison would
    // fail.
    EXPECT_EQ(stored(), renewed);
}
