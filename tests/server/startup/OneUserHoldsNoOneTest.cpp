// One user's statements, answers and saves never hold the clinic, nor do a
// few accounts together or strangers with no account: on the real server
// over loopback, each attack a hostile client that knows SQLite makes with
// the documented protocol runs while the administrator logs in again and
// again and saves a deposit again and again. Every login and every deposit is
// answered (within generous bounds here; the strict figures are the bench's),
// the attacker's call is refused or bounded with its reason, and nothing of
// it is written; other users' calls past a cap wait their turn and run.
#include "support/BareClient.h"
#include "support/DatabaseSnapshot.h"
#include "support/SeededRightsServer.h"
#include "support/TestSupport.h"
#include "support/TestTls.h"

#include "domain/billing/InvoiceRequests.h"
#include "domain/finance/MoneyBounds.h"
#include "domain/finance/VoucherRequests.h"
#include "platform/base/CallMemory.h"
#include "platform/remote/CallAdmission.h"
#include "platform/remote/DataPacket.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/ServerTables.h"
#include "platform/sql/ClientSql.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/TempSpace.h"
#include "server/money/SaveBatches.h"
#include "server/security/RowWriteGuard.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QThread>
#include <gtest/gtest.h>

#include <latch>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace remote;
using testsupport::BareClient;

namespace {

constexpr int Attacker = 51; // no right at all: only his own grid layouts
// Generous bounds for a loaded machine; the strict ones (a login within 1 s,
// a deposit within 2 s) are a benchmark's, not a test's.
constexpr qint64 LoginBoundMs = 5000;
constexpr qint64 DepositBoundMs = 5000;

QString letters(QStringView text)
{
    return Vel::EncodeLetters(text).text;
}

qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Saves a cash deposit of 10 on `c`'s session; empty when saved, else why not.
// `blanks` after the request's object (which the reader passes over) make it
// a large message.
QString saveDeposit(RemoteConnection &c, qsizetype blanks = 0)
{
    finance::VoucherSaveRequest request;
    request.voucher.transType = finance::Deposit;
    request.voucher.transDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt();
    request.voucher.credits = Currency(10);
    request.voucher.payMethod = finance::Cash;
    const CallResult r =
        c.call(QStringLiteral("TMoneyService.SaveVoucher"),
               {QString::fromUtf8(QJsonDocument(finance::toJson(request)).toJson(QJsonDocument::Compact))
                + QString(blanks, QLatin1Char(' '))});
    finance::VoucherSaveAnswer answer;
    QString error;
    if (r.ok && finance::fromJson(QJsonDocument::fromJson(r.result.toString().toUtf8()).object(), &answer, &error)
        && answer.ok())
        return QString();
    return QStringLiteral("not saved: ") + r.error + answer.message + error;
}

// The administrator logging in on a new connection and saving a deposit,
// again and again on threads of their own, until stopped; the longest wait
// of each, and any that failed.
class Victims
{
public:
    explicit Victims(const testsupport::RightsBoundServer &server) : m_server(server)
    {
        m_threads.emplace_back([this] { loginLoop(); });
        m_threads.emplace_back([this] { depositLoop(); });
        // Both have been served once before the attack begins.
        QElapsedTimer clock;
        clock.start();
        while ((m_logins.load() == 0 || m_deposits.load() == 0) && clock.elapsed() < 20000)
            QThread::msleep(10);
    }
    ~Victims() { stop(); }

    void stop()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
    }
    // Waits (a minute at most) until both have been served `rounds` more
    // times: so they were while the attack stands.
    void awaitRounds(int rounds)
    {
        const int logins = m_logins.load() + rounds, deposits = m_deposits.load() + rounds;
        EXPECT_TRUE(
            testsupport::waitFor([&] { return m_logins.load() >= logins && m_deposits.load() >= deposits; }, 60000));
    }
    // Checks and prints what the victims met since they began.
    void expectServed(const char *attack)
    {
        stop();
        std::printf("%s: %d logins, longest %lld ms; %d deposits, longest %lld ms; %d provider opens, longest %lld "
                    "ms\n",
                    attack, m_logins.load(), static_cast<long long>(m_longestLogin.load()), m_deposits.load(),
                    static_cast<long long>(m_longestDeposit.load()), m_opens.load(),
                    static_cast<long long>(m_longestOpen.load()));
        EXPECT_GE(m_logins.load(), 2) << attack;
        EXPECT_GE(m_deposits.load(), 2) << attack;
        EXPECT_GE(m_opens.load(), 2) << attack;
        EXPECT_LT(m_longestLogin.load(), LoginBoundMs) << attack;
        EXPECT_LT(m_longestDeposit.load(), DepositBoundMs) << attack;
        std::lock_guard lock(m_mutex);
        EXPECT_TRUE(m_failures.empty()) << attack << ": " << m_failures.front();
    }

private:
    void failed(const std::string &what)
    {
        std::lock_guard lock(m_mutex);
        if (m_failures.size() < 5)
            m_failures.push_back(what);
    }
    static void longest(std::atomic<qint64> &slot, qint64 ms)
    {
        qint64 was = slot.load();
        while (ms > was && !slot.compare_exchange_weak(was, ms)) {
        }
    }
    void loginLoop()
    {
        while (!m_stop) {
            QElapsedTimer clock;
            clock.start();
            ConnectionSettings s;
            s.kind = ConnectionKind::Network;
            s.host = QStringLiteral("127.0.0.1");
            s.tcpPort = m_server.server().tcpPort();
            s.timeoutMs = 30000;
            RemoteConnection c(s);
            QString error;
            const bool opened = c.open(&error);
            const CallResult r = opened ? c.call(QStringLiteral("TUserSecurity.Login_User"),
                                                 {Vel::EncodeUrlLetters(QStringLiteral("Admin")),
                                                  Vel::EncodeUrlLetters(QStringLiteral("pw"))})
                                        : CallResult();
            longest(m_longestLogin, clock.elapsed());
            if (!opened || !r.ok || !r.result.toBool())
                failed("login: " + error.toStdString() + r.error.toStdString());
            ++m_logins;
            QThread::msleep(200);
        }
    }
    void depositLoop()
    {
        // Made on this thread: a connection is used on the thread that made it.
        const std::unique_ptr<RemoteConnection> saver = m_server.connect(QStringLiteral("Admin"));
        while (!m_stop) {
            QElapsedTimer clock;
            clock.start();
            const QString why = saveDeposit(*saver);
            longest(m_longestDeposit, clock.elapsed());
            if (!why.isEmpty())
                failed("deposit: " + why.toStdString());
            ++m_deposits;
            openList(*saver);
            QThread::msleep(200);
        }
    }
    // A list of the settings: its SQL given, then its provider opened.
    void openList(RemoteConnection &c)
    {
        QElapsedTimer clock;
        clock.start();
        const CallResult set =
            c.call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                   {letters(QStringLiteral("VictimList")),
                    Vel::EncodeUrlLetters(QStringLiteral("Select * From Settings")), Vel::EncodeUrlLetters(QString())});
        DataPacket packet;
        QString error;
        const bool opened = set.ok && set.result.toBool()
                            && ProviderClient(c).open(QStringLiteral("VictimList"), &packet, &error)
                            && !packet.rows.isEmpty();
        longest(m_longestOpen, clock.elapsed());
        if (!opened)
            failed("provider open: " + set.error.toStdString() + error.toStdString());
        ++m_opens;
    }

    const testsupport::RightsBoundServer &m_server;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_logins{0}, m_deposits{0}, m_opens{0};
    std::atomic<qint64> m_longestLogin{0}, m_longestDeposit{0}, m_longestOpen{0};
    std::mutex m_mutex;
    std::vector<std::string> m_failures;
};

class OneUserHoldsNoOne : public testsupport::SeededRightsServerTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDatabase());
        before = testsupport::DatabaseSnapshot(*db);
    }
    // Starts the server with these limits; "attacker" is user 51, "hog1" to
    // "hog4" 52 to 55, "clerk" 56 (none with a right), anyone else the
    // administrator.
    void start(remote::ServerOptions options = testsupport::TlsOptions())
    {
        options.allowPlain = true; // the bare clients speak plain
        QString error;
        const int admin = adminId;
        ASSERT_TRUE(server.start(
            file,
            [admin](const QString &name) {
                static const QMap<QString, int> others{{QStringLiteral("hog1"), 52},
                                                       {QStringLiteral("hog2"), 53},
                                                       {QStringLiteral("hog3"), 54},
                                                       {QStringLiteral("hog4"), 55},
                                                       {QStringLiteral("clerk"), 56}};
                return name == QLatin1String("attacker") ? Attacker : others.value(name, admin);
            },
            &error, options))
            << error.toStdString();
    }
    // The attacker's rows: none of his statements wrote any.
    int attackersRows()
    {
        return db->execute(QStringLiteral("Select Count(*) From GridSettings Where User_id = ?"), {Attacker})
            .rows.value(0)
            .value(0)
            .toInt();
    }
    QString errorOf(RemoteConnection &c)
    {
        return c.call(QStringLiteral("TMethodAdmin.ErrorMessage")).result.toString();
    }

    QString before;
};

// A write whose condition runs long holds the database's writes only for
// the write limit; it is refused with the reason and leaves nothing, while
// logins and deposits go on.
TEST_F(OneUserHoldsNoOne, AWriteWithALongConditionIsStoppedAtTheWriteLimit)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Victims victims(server);
    const std::unique_ptr<RemoteConnection> attacker = server.connect(QStringLiteral("attacker"));
    const QString write = QStringLiteral(
        "Insert Into GridSettings (User_id, Form_name, Grid_name, Col_Index, Col_Width) Select 51, 'f', 'g', 1, 1 "
        "Where (With c(x) As (Select 1 Union All Select x + 1 From c Where x < 400000000) Select Count(*) From c) "
        "< 0");
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer clock;
        clock.start();
        const CallResult r = attacker->call(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(write)});
        const qint64 took = clock.elapsed();
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_FALSE(r.result.toBool());
        const QString why = errorOf(*attacker);
        EXPECT_TRUE(why.contains(QStringLiteral("held the database's writes"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("ثانية"))) << "the Arabic twin: " << why.toStdString();
        EXPECT_LT(took, 20000) << "stopped at the write limit, long before the statement limit";
    }
    victims.expectServed("a long write");
    EXPECT_EQ(attackersRows(), 0);
}

// Endless statements sent together count from their first instant: the
// user's cap lets four run, the rest wait for a place and, none freeing
// within the wait, are refused in both languages.
TEST_F(OneUserHoldsNoOne, EndlessStatementsSentTogetherMeetTheCapAfterTheirWait)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.statementLimitMs = 8000; // the four admitted end, long after the others' wait
    options.clientCallWaitMs = 1000;
    ASSERT_NO_FATAL_FAILURE(start(options));
    Victims victims(server);
    constexpr int Sent = 40;
    std::vector<std::unique_ptr<BareClient>> clients;
    for (int i = 0; i < Sent; ++i) {
        clients.push_back(std::make_unique<BareClient>(Transport::Tcp, server.server().tcpPort()));
        ASSERT_TRUE(clients.back()->login(QStringLiteral("attacker"))) << i;
    }
    const QString endless = QStringLiteral("Select Count(*) From (With Recursive n(i) As (Select 1 Union All "
                                           "Select i + 1 From n) Select i From n)");
    QElapsedTimer clock;
    clock.start();
    for (auto &c : clients)
        c->send(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(endless)});
    int refused = 0, ran = 0;
    qint64 lastRefusalMs = 0;
    for (auto &c : clients) {
        const QJsonObject answer = c->answer();
        const QString error = answer.value(QLatin1String("error")).toString();
        if (!answer.value(QLatin1String("ok")).toBool()) {
            EXPECT_EQ(error, CallAdmission::UserRefusal(4));
            ++refused;
            lastRefusalMs = std::max(lastRefusalMs, clock.elapsed());
        } else {
            ++ran;
        }
    }
    std::printf("%d ran, %d refused\n", ran, refused);
    EXPECT_LE(ran, 4);
    EXPECT_GE(refused, Sent - 4);
    victims.expectServed("40 endless statements");
}

// Answers nobody reads are bounded: a value stops at the client statements'
// limit, a session that reads nothing stops being read, and the server's
// memory stays far under a gigabyte.
TEST_F(OneUserHoldsNoOne, UnreadAnswersOfLongValuesStayBounded)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Victims victims(server);
    std::vector<std::unique_ptr<BareClient>> clients;
    for (int i = 0; i < 12; ++i) {
        clients.push_back(std::make_unique<BareClient>(Transport::Tcp, server.server().tcpPort()));
        ASSERT_TRUE(clients.back()->login(QStringLiteral("attacker"))) << i;
        clients.back()->readNothing();
    }
    // Past the limit: printf stops at it, an empty text; just under it:
    // made, then never read.
    for (int i = 0; i < 12; ++i) {
        const int length = i % 2 == 0 ? 60000000 : sql::clientsql::ValueLimitBytes - 1024;
        for (int j = 0; j < 3; ++j)
            clients[size_t(i)]->send(QStringLiteral("TMethodAdmin.DLookup"),
                                     {letters(QStringLiteral("Settings")),
                                      letters(QStringLiteral("printf('%.*c', %1, 'x')").arg(length)),
                                      letters(QStringLiteral("1=1"))});
    }
    QThread::msleep(3000);
    const std::unique_ptr<RemoteConnection> watcher = server.connect(QStringLiteral("Admin"));
    // Such a value is an answer a client may read.
    const CallResult atLimit =
        watcher->call(QStringLiteral("TMethodAdmin.DLookup"),
                      {letters(QStringLiteral("Settings")),
                       letters(QStringLiteral("printf('%.*c', %1, 'x')").arg(sql::clientsql::ValueLimitBytes - 1024)),
                       letters(QStringLiteral("1=1"))});
    EXPECT_EQ(atLimit.result.toString().size(), sql::clientsql::ValueLimitBytes - 1024)
        << errorOf(*watcher).toStdString();
    const CallResult tooLong = watcher->call(QStringLiteral("TMethodAdmin.DLookup"),
                                             {letters(QStringLiteral("Settings")),
                                              letters(QStringLiteral("length(hex(printf('%.*c', 10000000, 'x')))")),
                                              letters(QStringLiteral("1=1"))});
    const QString why = errorOf(*watcher);
    EXPECT_TRUE(why.contains(QStringLiteral("too big")))
        << why.toStdString() << " / " << tooLong.result.toString().toStdString();
    victims.expectServed("12 unread answers");
    // The system's buffers take up to two such answers of a session (loopback
    // buffers grow to 32 MB), and on a busy machine the user's cap refuses
    // some of the calls above: one more session that reads nothing asks for
    // four, one after another, so that answers surely wait unread.
    BareClient last(Transport::Tcp, server.server().tcpPort());
    ASSERT_TRUE(last.login(QStringLiteral("attacker")));
    last.readNothing();
    for (int j = 0; j < 4; ++j)
        last.send(QStringLiteral("TMethodAdmin.DLookup"),
                  {letters(QStringLiteral("Settings")),
                   letters(QStringLiteral("printf('%.*c', %1, 'x')").arg(sql::clientsql::ValueLimitBytes - 1024)),
                   letters(QStringLiteral("1=1"))});
    EXPECT_TRUE(testsupport::waitFor([&] { return server.server().heldBytes() > 0; }, 60000))
        << "the answers nobody reads wait";
    const qint64 waiting = server.server().heldBytes();
    EXPECT_LT(waiting, 12 * 2 * qint64(sql::clientsql::ValueLimitBytes)) << "a session that reads nothing is not read";
    const qint64 peak = peakMemoryKb();
    std::printf("peak memory: %lld MB, answers waiting: %lld KB\n", static_cast<long long>(peak / 1024),
                static_cast<long long>(waiting / 1024));
    EXPECT_LT(peak, 1024 * 1024);
    for (auto &c : clients)
        c->kill();
    last.kill();
}

// A save carries what a screen sends at most: 511 changes of one line are
// refused at once, and 20,000 (a request longer than a save's may be) before
// the request is read, three saves at once each time; nothing of them is
// written.
TEST_F(OneUserHoldsNoOne, SavesPastWhatAScreenSendsAreRefusedAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Victims victims(server);
    const auto count = [this](const char *table) {
        return db->execute(QStringLiteral("Select Count(*) From ") + QLatin1String(table)).rows.value(0).value(0);
    };
    const QVariant invoices = count("Bills_a"), lines = count("Bills_b");
    const struct
    {
        int changes;
        bool pastLength;
        const char *refusal;
    } cases[] = {{511, false, "at most 510 line changes"}, {20000, true, "at most 4194304 characters"}};
    for (const auto &c : cases) {
        billing::InvoiceSaveRequest request;
        request.header.billType = 1;
        request.header.billId = 1;
        billing::LineChange change;
        change.kind = billing::LineChange::Update;
        change.line.rowId = 1;
        change.line.procId = 1;
        change.line.qty = 1;
        request.lines.fill(change, c.changes);
        const QString body = QString::fromUtf8(QJsonDocument(billing::toJson(request)).toJson(QJsonDocument::Compact));
        ASSERT_EQ(body.size() > finance::MaxRequestChars, c.pastLength) << body.size();
        std::vector<std::thread> threads;
        std::atomic<int> refused{0};
        for (int i = 0; i < 3; ++i)
            threads.emplace_back([&] {
                const std::unique_ptr<RemoteConnection> client = server.connect(QStringLiteral("Admin"), 60000);
                const CallResult r = client->call(QStringLiteral("TMoneyService.SaveInvoice"), {body});
                billing::InvoiceSaveAnswer answer;
                QString error;
                if (r.ok
                    && billing::fromJson(QJsonDocument::fromJson(r.result.toString().toUtf8()).object(), &answer,
                                         &error)
                    && answer.refusal == finance::MoneyRefusal::BadRequest
                    && answer.message.contains(QLatin1String(c.refusal)))
                    ++refused;
                else
                    ADD_FAILURE() << c.changes << ": " << r.error.toStdString() << answer.message.toStdString();
            });
        for (std::thread &t : threads)
            t.join();
        EXPECT_EQ(refused.load(), 3) << c.changes;
    }
    victims.expectServed("saves past what a screen sends");
    EXPECT_EQ(count("Bills_a"), invoices);
    EXPECT_EQ(count("Bills_b"), lines);
}

// Large messages sent at once on many connections, over both transports,
// are read no more than the server's budget of them allows at a time: the
// others wait unread, then each is answered; logins and deposits go on.
TEST_F(OneUserHoldsNoOne, LargeMessagesSentTogetherWaitForTheirBudget)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.maxLargeMessagesBytes = 32 * 1024 * 1024;
    // One networking thread: the bytes it holds, read on it, are one moment's.
    options.ioThreads = 1;
    ASSERT_NO_FATAL_FAILURE(start(options));
    Victims victims(server);
    billing::InvoiceSaveRequest request;
    request.header.billType = 1;
    request.header.billId = 1;
    billing::LineChange change;
    change.kind = billing::LineChange::Update;
    change.line.rowId = 1;
    change.line.procId = 1;
    change.line.qty = 1;
    const auto text = [&](int lines) {
        request.lines.fill(change, lines);
        return QString::fromUtf8(QJsonDocument(billing::toJson(request)).toJson(QJsonDocument::Compact));
    };
    const qsizetype each = text(2).size() - text(1).size();
    // About 12 MB (a message of about 14 MB once framed): two fit the budget at once.
    const QString body = text(int(12 * 1024 * 1024 / each));
    ASSERT_GT(body.size(), 11 * 1024 * 1024);
    constexpr int Sent = 6;
    std::latch ready(Sent + 1);
    std::atomic<bool> sending{true};
    std::atomic<qint64> mostHeld{0};
    std::atomic<int> refused{0}, done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < Sent; ++i)
        threads.emplace_back([&, i] {
            BareClient c(i % 2 == 0 ? Transport::Tcp : Transport::Http,
                         i % 2 == 0 ? server.server().tcpPort() : server.server().httpPort());
            const bool in = c.login(QStringLiteral("Admin"));
            ready.arrive_and_wait();
            if (!in) {
                ADD_FAILURE() << "no login " << i;
                return;
            }
            // Again and again for two seconds at least, while the victims go on.
            QElapsedTimer clock;
            clock.start();
            for (int round = 0; round < 2 || clock.elapsed() < 2000; ++round) {
                c.send(QStringLiteral("TMoneyService.SaveInvoice"), {body});
                const QJsonObject answer = c.answer();
                const QJsonObject result = answer.value(QLatin1String("result")).toObject();
                const QString text = result.isEmpty() ? QString() : result.begin()->toString();
                billing::InvoiceSaveAnswer saved;
                QString error;
                if (answer.value(QLatin1String("ok")).toBool()
                    && billing::fromJson(QJsonDocument::fromJson(text.toUtf8()).object(), &saved, &error)
                    && saved.refusal == finance::MoneyRefusal::BadRequest) {
                    ++refused;
                } else {
                    ADD_FAILURE() << i << ": " << QJsonDocument(answer).toJson().left(300).toStdString();
                    return;
                }
            }
            ++done;
        });
    std::thread watch([&] {
        while (sending) {
            mostHeld = std::max(mostHeld.load(), server.server().heldBytes());
            QThread::msleep(2);
        }
    });
    ready.arrive_and_wait();
    for (std::thread &t : threads)
        t.join();
    sending = false;
    watch.join();
    EXPECT_EQ(done.load(), Sent) << "every message was read in its turn and answered";
    std::printf("most bytes held at once: %lld KB; %d messages of %lld KB on %d connections\n",
                static_cast<long long>(mostHeld.load() / 1024), refused.load(),
                static_cast<long long>(body.size() / 1024), Sent);
    // The budget, and what each waiting connection read of its message before it waited.
    EXPECT_LE(mostHeld.load(), options.maxLargeMessagesBytes + Sent * 1024 * 1024);
    victims.expectServed("large messages at once");
}

// Sorting statements stop at their share of temporary space, and all of
// them together at the total; their files go when they stop.
TEST_F(OneUserHoldsNoOne, SortingStatementsStopAtTheirTemporarySpace)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.tempStatementBytes = 24 * 1024 * 1024;
    options.tempTotalBytes = 40 * 1024 * 1024;
    ASSERT_NO_FATAL_FAILURE(start(options));
    Victims victims(server);
    std::atomic<bool> sorting{true};
    std::atomic<qint64> mostTemp{0};
    std::thread watch([&] {
        while (sorting) {
            mostTemp = std::max(mostTemp.load(), sql::TempSpace::totalUsed());
            QThread::msleep(5);
        }
    });
    const QString sort = QStringLiteral(
        "Select Count(*) From (Select Distinct printf('%.*c', 500, 'x') || x As v From (With Recursive c(x) As "
        "(Select 1 Union All Select x + 1 From c Where x < 3000000) Select x From c))");
    std::vector<std::thread> threads;
    std::atomic<int> stopped{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            const std::unique_ptr<RemoteConnection> c = server.connect(QStringLiteral("attacker"));
            const CallResult r = c->call(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(sort)});
            const QString why = c->call(QStringLiteral("TMethodAdmin.ErrorMessage")).result.toString();
            if (r.ok && !r.result.toBool() && why.contains(QStringLiteral("temporary space")))
                ++stopped;
            else
                ADD_FAILURE() << r.error.toStdString() << " " << why.toStdString();
        });
    for (std::thread &t : threads)
        t.join();
    sorting = false;
    watch.join();
    EXPECT_EQ(stopped.load(), 4);
    std::printf("most temporary space at once: %lld MB\n", static_cast<long long>(mostTemp.load() / (1024 * 1024)));
    EXPECT_LE(mostTemp.load(), options.tempTotalBytes);
    EXPECT_EQ(sql::TempSpace::totalUsed(), 0) << "their files went when they stopped";
    victims.expectServed("four sorting statements");
    sql::TempSpace::setLimits(sql::TempSpace::DefaultPerStatementBytes, sql::TempSpace::DefaultTotalBytes);
}

// What a call refuses for want of memory: the call's own error, or the
// session's reason for a false result.
QString refusalOf(RemoteConnection &c, const CallResult &r)
{
    if (!r.ok)
        return r.error;
    return r.result.toBool() ? QString() : c.call(QStringLiteral("TMethodAdmin.ErrorMessage")).result.toString();
}

// A statement's text, an answer's value, the rows a statement hands back
// and a provider save's changes each count against the call's memory before
// they are made: each is refused with the bound's text past the user's
// share, nothing of it written, while the victims are served; the
// attacker's small calls go on and every byte comes back.
TEST_F(OneUserHoldsNoOne, EachCopyIsCountedBeforeItIsMade)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.callMemoryBytes = 64 * CallMemory::MiB;
    options.callMemoryUserBytes = 16 * CallMemory::MiB;
    ASSERT_NO_FATAL_FAILURE(start(options));
    Victims victims(server);
    const std::unique_ptr<RemoteConnection> attacker = server.connect(QStringLiteral("attacker"), 60000);
    QString inList = QStringLiteral("Select Count(*) From GridSettings Where Col_Width In (");
    while (inList.size() < 1000000)
        inList += QString::number(inList.size()) + QLatin1Char(',');
    inList += QStringLiteral("0)");
    const auto provider = [&](const QString &name, const QString &sqlText) {
        return attacker->call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                              {letters(name), Vel::EncodeUrlLetters(sqlText), Vel::EncodeUrlLetters(QString())});
    };
    const auto insertLog = [](int changes) {
        ChangeLog log;
        for (int i = 0; i < changes; ++i) {
            Change c;
            c.kind = ChangeKind::Insert;
            c.changed = {{QStringLiteral("User_id"), Attacker},
                         {QStringLiteral("Form_name"), QStringLiteral("f%1").arg(i)},
                         {QStringLiteral("Grid_name"), QStringLiteral("g")},
                         {QStringLiteral("Col_Index"), 1},
                         {QStringLiteral("Col_Width"), 80}};
            log.append(c);
        }
        return log;
    };
    const struct
    {
        const char *what;
        std::function<QString()> refusal;
    } cases[] = {
        {"a statement of a million characters",
         [&] {
             return refusalOf(*attacker,
                              attacker->call(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(inList)}));
         }},
        {"an answer's value of four million characters",
         [&] {
             return refusalOf(*attacker, attacker->call(QStringLiteral("TMethodAdmin.DLookup"),
                                                        {letters(QStringLiteral("Settings")),
                                                         letters(QStringLiteral("printf('%.*c', 4000000, 'x')")),
                                                         letters(QStringLiteral("1=1"))}));
         }},
        {"rows a provider's statement hands back whole",
         [&] {
             EXPECT_TRUE(provider(QStringLiteral("Wide"),
                                  QStringLiteral("Select printf('%.*c', 1000, 'x') As v From (With Recursive c(x) As "
                                                 "(Select 1 Union All Select x + 1 From c Where x < 30000) Select x "
                                                 "From c)"))
                             .result.toBool());
             DataPacket packet;
             QString error;
             EXPECT_FALSE(ProviderClient(*attacker).open(QStringLiteral("Wide"), &packet, &error));
             return error;
         }},
        {"a provider save of 10,000 changes",
         [&] {
             EXPECT_TRUE(
                 provider(QStringLiteral("Layouts"), QStringLiteral("Select * From GridSettings Where User_id = 51"))
                     .result.toBool());
             ApplyResult result;
             QString error;
             EXPECT_FALSE(ProviderClient(*attacker).applyUpdates(QStringLiteral("Layouts"), insertLog(10000), -1,
                                                                 &result, &error));
             return error;
         }},
    };
    for (const auto &c : cases) {
        const QString refusal = c.refusal();
        EXPECT_TRUE(refusal == CallMemory::TooLargeText(options.callMemoryUserBytes)
                    || refusal.endsWith(CallMemory::TooLargeText(options.callMemoryUserBytes)))
            << c.what << ": " << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("ميجابايت"))) << c.what << ": the Arabic twin";
    }
    // Within the share the same calls go on.
    EXPECT_TRUE(attacker->call(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(inList.left(100) + "0)")})
                    .result.toBool())
        << errorOf(*attacker).toStdString();
    ApplyResult saved;
    QString error;
    EXPECT_TRUE(ProviderClient(*attacker).applyUpdates(QStringLiteral("Layouts"), insertLog(3), -1, &saved, &error))
        << error.toStdString();
    victims.expectServed("copies past the call's memory");
    EXPECT_EQ(attackersRows(), 3) << "nothing of the refused save was written";
    EXPECT_TRUE(testsupport::waitFor([] { return CallMemory::held() == 0; }, 20000)) << "every claim came back";
    CallMemory::setLimits(CallMemory::DefaultTotalBytes, CallMemory::DefaultUserBytes);
}

// A user's own rows (his grid layouts, his rows of the per-user settings)
// stop at their bound: a statement that would pass it writes nothing, one
// that reaches it writes all, and a text past its length is refused.
TEST_F(OneUserHoldsNoOne, AUsersOwnRowsStopAtTheirBound)
{
    ASSERT_NO_FATAL_FAILURE(start());
    constexpr int Limit = 30;
    RowWriteGuard::SetOwnRowsLimit(Limit);
    const std::unique_ptr<RemoteConnection> attacker = server.connect(QStringLiteral("attacker"));
    const struct
    {
        const char *table;
        QString rows; // %1 rows numbered from %2 (as text after "r" where it names them)
        QString longText; // one row with a text past its length
        QString count;
    } tables[] = {
        {"GridSettings",
         QStringLiteral("Insert Into GridSettings (User_id, Form_name, Grid_name, Col_Index, Col_Width) Select 51, "
                        "'r' || (x + %2), 'g', 1, 80 From (With Recursive c(x) As (Select 1 Union All Select x + 1 "
                        "From c Where x < %1) Select x From c)"),
         QStringLiteral("Insert Into GridSettings (User_id, Form_name, Grid_name, Col_Index, Col_Width) Values (51, "
                        "'f', printf('%.*c', 5000, 'g'), 1, 80)"),
         QStringLiteral("Select Count(*) From GridSettings Where User_id = 51")},
        {"Settings",
         QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Select 249, "
                        "'DateFormat', 'dd/mm/yyyy', x + %2, 51 From (With Recursive c(x) As (Select 1 Union All "
                        "Select x + 1 From c Where x < %1) Select x From c)"),
         QStringLiteral("Update Settings Set Setting_value = printf('%.*c', 5000, 'd') Where User_ID = 51"),
         QStringLiteral("Select Count(*) From Settings Where User_ID = 51")},
    };
    for (const auto &t : tables) {
        const auto rows = [&] { return db->execute(t.count).rows.value(0).value(0).toInt(); };
        const auto write = [&](const QString &statement) {
            return attacker->call(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(statement)})
                .result.toBool();
        };
        ASSERT_TRUE(write(t.rows.arg(Limit - 5).arg(0))) << t.table << ": " << errorOf(*attacker).toStdString();
        EXPECT_FALSE(write(t.longText)) << t.table;
        const QString pastLength = errorOf(*attacker);
        EXPECT_TRUE(pastLength.contains(RowWriteGuard::OwnTextText())) << t.table << ": " << pastLength.toStdString();
        EXPECT_FALSE(write(t.rows.arg(10).arg(1000))) << t.table;
        const QString pastRows = errorOf(*attacker);
        EXPECT_TRUE(pastRows.contains(RowWriteGuard::OwnRowsText(QLatin1String(t.table), Limit)))
            << t.table << ": " << pastRows.toStdString();
        EXPECT_EQ(rows(), Limit - 5) << t.table << ": the statement past the bound wrote nothing";
        EXPECT_TRUE(write(t.rows.arg(5).arg(2000))) << t.table << ": up to the bound";
        EXPECT_FALSE(write(t.rows.arg(1).arg(3000))) << t.table;
        EXPECT_EQ(rows(), Limit) << t.table;
        EXPECT_EQ(db->execute(t.count
                              + QStringLiteral(" And length(%1) > 4096")
                                    .arg(QLatin1String(t.table[0] == 'G' ? "Grid_name" : "Setting_value")))
                      .rows.value(0)
                      .value(0)
                      .toInt(),
                  0)
            << t.table;
    }
    // Deleting his rows makes room again.
    EXPECT_TRUE(attacker
                    ->call(QStringLiteral("TMethodAdmin.Exec"),
                           {Vel::EncodeUrlLetters(QStringLiteral("Delete From GridSettings Where User_id = 51 And "
                                                                 "Form_name = 'r1'"))})
                    .result.toBool());
    EXPECT_TRUE(attacker
                    ->call(QStringLiteral("TMethodAdmin.Exec"),
                           {Vel::EncodeUrlLetters(QStringLiteral(
                               "Insert Into GridSettings (User_id, Form_name, Grid_name, Col_Index, Col_Width) "
                               "Values (51, 'again', 'g', 1, 80)"))})
                    .result.toBool())
        << errorOf(*attacker).toStdString();
    RowWriteGuard::SetOwnRowsLimit(RowWriteGuard::OwnRowsDefault);
}

// One user's large messages hold his share of their budget at most: two of
// his connections each announcing a message and sending nothing more leave
// room for another user's large message. And a message that keeps the
// least pace but does not come whole in its time is refused and closed.
TEST_F(OneUserHoldsNoOne, AUsersLargeMessagesLeaveRoomForOthers)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.maxLargeMessagesBytes = 4 * 1024 * 1024;
    options.maxUserLargeMessagesBytes = 2 * 1024 * 1024;
    options.largeMessageMinBytesPerSecond = 1024;
    options.largeMessageWindowMs = 1000;
    options.largeMessageWholeBytesPerSecond = 256 * 1024;
    options.stallMs = 300 * 1000; // the attacker's silence is not what frees the room
    ASSERT_NO_FATAL_FAILURE(start(options));
    // The attacker's two connections, logged in, each announcing 2 MiB.
    std::vector<std::unique_ptr<BareClient>> attackers;
    for (int i = 0; i < 2; ++i) {
        attackers.push_back(std::make_unique<BareClient>(Transport::Tcp, server.server().tcpPort()));
        ASSERT_TRUE(attackers.back()->login(QStringLiteral("attacker")));
        QByteArray head(4, '\0');
        qToBigEndian<quint32>(quint32(2 * 1024 * 1024), head.data());
        attackers.back()->sendRaw(head + QByteArray(1024, ' '));
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return server.server().largeMessageBytes() == 2 * 1024 * 1024; }, 20000))
        << "one of them holds its share, the other waits";
    // Another user's large message is read and answered meanwhile.
    const std::unique_ptr<RemoteConnection> cashier = server.connect(QStringLiteral("Admin"), 60000);
    EXPECT_EQ(saveDeposit(*cashier, 1024 * 1024).toStdString(), "");
    attackers.clear();

    // 2 MiB at about 64 KiB a second: above the least pace, not whole within
    // 1 s and 8 s for its length.
    BareClient slow(Transport::Tcp, server.server().tcpPort());
    ASSERT_TRUE(slow.login(QStringLiteral("attacker")));
    QByteArray head(4, '\0');
    qToBigEndian<quint32>(quint32(2 * 1024 * 1024), head.data());
    slow.sendRaw(head);
    qint64 sent = 0;
    while (sent < 2 * 1024 * 1024 - 4096 && slow.connected()) {
        slow.sendRaw(QByteArray(4096, ' '));
        sent += 4096;
        QThread::msleep(60);
    }
    const QJsonObject refusal = slow.answer();
    EXPECT_TRUE(refusal.value(QLatin1String("error")).toString().contains(QStringLiteral("whole within 1 seconds")))
        << QJsonDocument(refusal).toJson().toStdString() << " after " << sent << " bytes";
    EXPECT_LT(sent, 2 * 1024 * 1024 - 4096) << "refused before it came whole";
    EXPECT_TRUE(testsupport::waitFor([&] { return !slow.connected(); }, 20000)) << "and its connection closed";
    EXPECT_TRUE(testsupport::waitFor([&] { return server.server().largeMessageBytes() == 0; }, 20000));
}

// Temporary space is shared per user: while one user's provider holds its
// sort's files for a later part, his other statement meets his share and
// another user's sort runs; the held files go back after the short idle
// time, and the late fetch says so.
TEST_F(OneUserHoldsNoOne, TemporarySpaceIsSharedPerUserAndWaitingPartsGiveItBack)
{
    // 30,000 rows, each sorted by a key of about 500 characters: sorts of about 15 MB.
    ASSERT_TRUE(db->beginTransaction());
    for (int i = 0; i < 30000; ++i) {
        const sql::SqlResult r = db->execute(QStringLiteral("Insert Into GridSettings (User_id, Form_name, Grid_name, "
                                                            "Col_Index, Col_Width) Values (?, ?, 'g', 1, 1)"),
                                             {adminId, QStringLiteral("form%1").arg(i)});
        ASSERT_TRUE(r.ok) << i << ": " << r.error.toStdString();
    }
    ASSERT_TRUE(db->commit());
    remote::ServerOptions options = testsupport::TlsOptions();
    options.tempStatementBytes = 24 * 1024 * 1024;
    options.tempUserBytes = 20 * 1024 * 1024;
    options.tempTotalBytes = 40 * 1024 * 1024;
    options.providerPartBytes = 64 * 1024;
    options.providerTempIdleMs = 3000;
    ASSERT_NO_FATAL_FAILURE(start(options));
    const QString sorted =
        QStringLiteral("Select Form_name From GridSettings Order By printf('%.*c', 500, 'x') || Form_name Desc");
    const QString distinct = QStringLiteral(
        "Select Count(*) From (Select Distinct printf('%.*c', 500, 'x') || Form_name From GridSettings)");
    // Both of the attacker's sessions log in first: his held part's idle time
    // starts at the open.
    const std::unique_ptr<RemoteConnection> holder = server.connect(QStringLiteral("attacker"));
    const std::unique_ptr<RemoteConnection> second = server.connect(QStringLiteral("attacker"));
    ASSERT_TRUE(
        holder
            ->call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                   {letters(QStringLiteral("Sorted")), Vel::EncodeUrlLetters(sorted), Vel::EncodeUrlLetters(QString())})
            .result.toBool());
    QJsonObject part;
    QString error;
    ASSERT_TRUE(holder->request(QJsonObject{{"provider", "Sorted"}, {"op", "open"}}, &part, &error))
        << error.toStdString();
    ASSERT_TRUE(part.value(QLatin1String("more")).toBool()) << "the rest waits for a fetch";
    ASSERT_GT(sql::TempSpace::usedBy(Attacker), 0) << "its sort's files wait with it";

    EXPECT_FALSE(second->call(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(distinct)}).result.toBool());
    const QString pastShare = errorOf(*second);
    EXPECT_TRUE(pastShare.contains(sql::TempSpace::RefusalText(sql::TempSpace::Bound::User)))
        << pastShare.toStdString();
    const std::unique_ptr<RemoteConnection> other = server.connect(QStringLiteral("Admin"));
    EXPECT_TRUE(other->call(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(distinct)}).result.toBool())
        << "another user's sort finds the room: " << errorOf(*other).toStdString();

    EXPECT_TRUE(testsupport::waitFor([] { return sql::TempSpace::usedBy(Attacker) == 0; }, 30000))
        << "the waiting rows gave their files back";
    QJsonObject late;
    EXPECT_FALSE(holder->request(QJsonObject{{"provider", "Sorted"}, {"op", "fetch"}}, &late, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("temporary files"))) << error.toStdString();
    EXPECT_EQ(sql::TempSpace::totalUsed(), 0);
    sql::TempSpace::setLimits(sql::TempSpace::DefaultPerStatementBytes, sql::TempSpace::DefaultTotalBytes,
                              sql::TempSpace::DefaultPerUserBytes);
}

} // namespace

namespace {

const QString Endless = QStringLiteral("Select Count(*) From (With Recursive n(i) As (Select 1 Union All "
                                       "Select i + 1 From n) Select i From n)");

// Asks the session of `c` for a provider's rows (the clinics' list); empty
// when they came, else why not.
QString openProvider(RemoteConnection &c)
{
    const CallResult set =
        c.call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
               {Vel::EncodeLetters(u"Clinics").text,
                Vel::EncodeUrlLetters(u"Select Item_id, Name_e From LClinic Order By Item_id"), QString()});
    if (!set.ok || !set.result.toBool())
        return QStringLiteral("SetProviderSQLEncr: ") + set.error;
    QJsonObject answer;
    QString error;
    if (!c.request(QJsonObject{{"provider", "Clinics"}, {"op", "open"}}, &answer, &error))
        return error;
    if (!answer.value(QLatin1String("ok")).toBool())
        return answer.value(QLatin1String("error")).toString();
    return answer.value(QLatin1String("packet")).toObject().value(QLatin1String("rows")).toArray().isEmpty()
               ? QStringLiteral("no rows")
               : QString();
}

// A count and a look-up of `c`'s session; empty when both answered, else why not.
QString countAndLookUp(RemoteConnection &c)
{
    const CallResult count = c.call(QStringLiteral("TMethodAdmin.DCount"), {letters(u"LClinic"), QString()});
    if (!count.ok || count.result.toInt() <= 0)
        return QStringLiteral("DCount: ") + count.error;
    const CallResult lookUp = c.call(QStringLiteral("TMethodAdmin.DLookup"),
                                     {letters(u"LClinic"), letters(u"Name_e"), letters(u"Item_id > 0")});
    if (!lookUp.ok || lookUp.result.toString().isEmpty())
        return QStringLiteral("DLookup: ") + lookUp.error;
    return QString();
}

} // namespace

// Four accounts, each filling its places with endless statements from five
// sessions, share the places kept for no one and wait for more: another
// clerk's count, look-up and provider open, and the administrator's, are
// served at once (none waits long enough to be refused, the hogs' running
// until long after it).
TEST_F(OneUserHoldsNoOne, FourAccountsEndlessStatementsRefuseNoOtherUsersCall)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.statementLimitMs = 60000;
    options.clientCallWaitMs = 20000; // a call of another user that waited would be refused long after
    ASSERT_NO_FATAL_FAILURE(start(options));
    Victims victims(server);
    std::vector<std::unique_ptr<BareClient>> hogs;
    for (int hog = 1; hog <= 4; ++hog)
        for (int i = 0; i < 5; ++i) {
            hogs.push_back(std::make_unique<BareClient>(Transport::Tcp, server.server().tcpPort()));
            ASSERT_TRUE(hogs.back()->login(QStringLiteral("hog%1").arg(hog))) << hog;
        }
    for (auto &h : hogs)
        h->send(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(Endless)});
    // Every hog's call has its place or waits for one: the shared places are all taken.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return server.server().clientCallsRunning() + server.server().clientCallsWaiting() == 20; }, 20000));
    EXPECT_GE(server.server().clientCallsRunning(), 10);
    EXPECT_GT(server.server().clientCallsWaiting(), 0);

    std::atomic<int> served{0};
    std::vector<std::thread> others;
    for (const char *user : {"clerk", "Admin"})
        others.emplace_back([&, user] {
            const std::unique_ptr<RemoteConnection> c = server.connect(QString::fromLatin1(user), 30000);
            for (int round = 0; round < 3; ++round) {
                const QString calls = countAndLookUp(*c), open = openProvider(*c);
                EXPECT_TRUE(calls.isEmpty()) << user << ": " << calls.toStdString();
                EXPECT_TRUE(open.isEmpty()) << user << ": " << open.toStdString();
                served += calls.isEmpty() && open.isEmpty() ? 1 : 0;
            }
        });
    for (auto &t : others)
        t.join();
    EXPECT_EQ(served.load(), 6);
    victims.awaitRounds(2);
    for (auto &h : hogs)
        h->kill();
    victims.expectServed("four accounts' endless statements");
}

// A call past its user's cap waits for a place and runs as soon as one
// frees (here: one of the four running ends as its client goes); one that
// waits past the wait is refused with the cap's text, in both languages.
TEST_F(OneUserHoldsNoOne, ACallPastTheCapWaitsForAPlaceThenRunsOrIsRefused)
{
    for (const bool placeFrees : {true, false}) {
        SCOPED_TRACE(placeFrees ? "a place frees" : "none frees");
        remote::ServerOptions options = testsupport::TlsOptions();
        options.clientCallWaitMs = placeFrees ? 60000 : 1500;
        ASSERT_NO_FATAL_FAILURE(start(options));
        std::vector<std::unique_ptr<BareClient>> running;
        for (int i = 0; i < 4; ++i) {
            running.push_back(std::make_unique<BareClient>(Transport::Tcp, server.server().tcpPort()));
            ASSERT_TRUE(running.back()->login(QStringLiteral("attacker")));
            running.back()->send(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(Endless)});
        }
        // The count is the server's: the victims' calls, counted with them,
        // begin only once all four of the attacker's run.
        ASSERT_TRUE(testsupport::waitFor([&] { return server.server().clientCallsRunning() == 4; }, 20000));
        Victims victims(server);
        BareClient fifth(placeFrees ? Transport::Http : Transport::Tcp,
                         placeFrees ? server.server().httpPort() : server.server().tcpPort());
        ASSERT_TRUE(fifth.login(QStringLiteral("attacker")));
        fifth.send(QStringLiteral("TMethodAdmin.DLookup"),
                   {letters(u"LClinic"), letters(u"Name_e"), letters(u"Item_id > 0")});
        if (placeFrees) {
            ASSERT_TRUE(testsupport::waitFor([&] { return server.server().clientCallsWaiting() == 1; }, 20000));
            running.front()->kill(); // its session ends, its statement stops, its place frees
        }
        const QJsonObject answer = fifth.answer();
        if (placeFrees) {
            EXPECT_TRUE(answer.value(QLatin1String("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
            EXPECT_FALSE(
                answer.value(QLatin1String("result")).toObject().value(QLatin1String("text")).toString().isEmpty());
        } else {
            EXPECT_EQ(answer.value(QLatin1String("error")).toString(), CallAdmission::UserRefusal(4));
            EXPECT_EQ(server.server().clientCallsWaiting(), 0);
        }
        victims.awaitRounds(2);
        for (auto &r : running)
            r->kill();
        victims.expectServed(placeFrees ? "a call waiting for a place" : "a call refused after its wait");
        server.stop();
    }
}

// A shared login on eight workstations works as eight logins: eight clients
// of one user saving deposits and opening a list that takes a while, all at
// once and again and again, are all served; none is refused for the user's
// cap, the calls past it waiting their turn.
TEST_F(OneUserHoldsNoOne, EightWorkstationsOfOneUserAreAllServed)
{
    ASSERT_NO_FATAL_FAILURE(grant(56, QStringLiteral("Voucher_Deposit"), 15));
    ASSERT_NO_FATAL_FAILURE(start());
    constexpr int Workstations = 8;
    std::latch ready(Workstations);
    std::atomic<int> opened{0}, saved{0};
    std::mutex mutex;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int w = 0; w < Workstations; ++w)
        threads.emplace_back([&] {
            const std::unique_ptr<RemoteConnection> c = server.connect(QStringLiteral("clerk"), 60000);
            // Slow enough (a few tenths of a second) that the eight opens overlap.
            const CallResult set = c->call(
                QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                {Vel::EncodeLetters(u"Invoices").text,
                 Vel::EncodeUrlLetters(u"Select c.Item_id, (Select Count(*) From (With Recursive n(i) As (Select 1 "
                                       u"Union All Select i + 1 From n Where i < 300000) Select i From n)) As Lines "
                                       u"From LClinic c Limit 3"),
                 QString()});
            ready.arrive_and_wait();
            for (int round = 0; round < 5 && set.result.toBool(); ++round) {
                QJsonObject answer;
                QString error;
                if (c->request(QJsonObject{{"provider", "Invoices"}, {"op", "open"}}, &answer, &error)
                    && answer.value(QLatin1String("ok")).toBool())
                    ++opened;
                else {
                    std::lock_guard lock(mutex);
                    failures << error + answer.value(QLatin1String("error")).toString();
                }
                const QString deposit = saveDeposit(*c);
                if (deposit.isEmpty())
                    ++saved;
                else {
                    std::lock_guard lock(mutex);
                    failures << deposit;
                }
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(opened.load(), Workstations * 5);
    EXPECT_EQ(saved.load(), Workstations * 5);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

namespace {

// A client of no user on a connection of its own, from a loopback address
// of its choice: it asks the version, as anyone may, and notices the server
// closing on it (reading any refusal sent unasked) without a test failure.
class Stranger
{
public:
    Stranger(Transport transport, quint16 port, const QString &from = QString()) : m_transport(transport)
    {
        if (!from.isEmpty())
            m_socket.bind(QHostAddress(from));
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_socket.waitForConnected(5000);
    }
    // Asks for the version; whether the answer came before the connection closed.
    bool askVersion()
    {
        const QByteArray body = R"({"id":1,"call":"TMethodAdmin.GetVersion","params":[]})";
        m_socket.write(m_transport == Transport::Tcp
                           ? frameMessage(body)
                           : "POST /halvoran HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: "
                                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        m_socket.waitForBytesWritten(5000);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && open()) {
            m_in += m_socket.readAll();
            if (m_in.contains("\"ok\":true")) {
                m_in.clear();
                return true;
            }
            m_socket.waitForReadyRead(50);
        }
        return false;
    }
    // Whether the server closed the connection within `timeoutMs`; what it
    // sent before is kept in said().
    bool closedByServer(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            m_socket.waitForReadyRead(20);
            m_in += m_socket.readAll();
        } while (open() && clock.elapsed() < timeoutMs);
        return !open();
    }
    QString said() const { return QString::fromUtf8(m_in); }

private:
    bool open() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    Transport m_transport;
    QTcpSocket m_socket;
    QByteArray m_in;
};

quint16 portOf(const testsupport::RightsBoundServer &server, Transport transport)
{
    return transport == Transport::Tcp ? server.server().tcpPort() : server.server().httpPort();
}

// A new connection of a stranger from `from`: nullptr when the server
// refused it (its refusal read into *said); no one else connects meanwhile.
std::unique_ptr<Stranger> connectStranger(const remote::RemoteServer &server, const QString &from, QString *said)
{
    const int before = server.connectionCount();
    auto c = std::make_unique<Stranger>(Transport::Tcp, server.tcpPort(), from);
    bool refused = false;
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return server.connectionCount() > before || (refused = c->closedByServer(10)); }, 20000));
    if (!refused)
        return c;
    *said = c->said();
    return nullptr;
}

} // namespace

// A connection no user is logged in on is closed at the login deadline
// however often it calls (anonymous calls keep nothing), over either
// transport, while a connection carrying a logged-in session and calling
// as often stays.
TEST_F(OneUserHoldsNoOne, AnonymousConnectionsAreClosedAtTheLoginDeadlineWhateverTheySend)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.loginDeadlineMs = 1500;
    ASSERT_NO_FATAL_FAILURE(start(options));
    Victims victims(server);
    for (const Transport transport : {Transport::Tcp, Transport::Http}) {
        SCOPED_TRACE(transport == Transport::Tcp ? "TCP" : "HTTP");
        QElapsedTimer clock;
        clock.start();
        Stranger anonymous(transport, portOf(server, transport));
        BareClient user(transport, portOf(server, transport));
        ASSERT_TRUE(user.login(QStringLiteral("attacker")));
        int answered = 0;
        // Both ask every tenth of a second, up to long past the deadline.
        while (!anonymous.closedByServer(100) && clock.elapsed() < 4 * options.loginDeadlineMs + 20000) {
            answered += anonymous.askVersion() ? 1 : 0;
            user.send(QStringLiteral("TMethodAdmin.GetVersion"), {});
            ASSERT_TRUE(user.answer().value(QLatin1String("ok")).toBool()) << "the logged-in connection is served";
        }
        EXPECT_TRUE(anonymous.closedByServer(0)) << "the anonymous connection was closed";
        EXPECT_GE(clock.elapsed(), options.loginDeadlineMs) << "not before its deadline";
        EXPECT_GT(answered, 3) << "it was served until then";
        EXPECT_FALSE(user.closedByServer(500));
    }
    victims.expectServed("anonymous connections calling");
}

// Strangers filling every place anyone takes keep no known workstation out:
// the places kept for addresses where a user logged in take the
// administrator's logins, while another stranger is refused; a known
// address holding its share of them takes no more.
TEST_F(OneUserHoldsNoOne, AKnownWorkstationLogsInWhileStrangersHoldEveryOtherPlace)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.maxConnections = 40;
    options.maxConnectionsPerAddress = 10;
    options.reservedConnections = 10;
    options.reservedPerAddress = 4;
    options.loginDeadlineMs = 120000; // the strangers stay for the test
    ASSERT_NO_FATAL_FAILURE(start(options));
    // The administrator logged in from this address: a known workstation.
    const std::unique_ptr<RemoteConnection> admin = server.connect(QStringLiteral("Admin"));
    ASSERT_EQ(server.server().connectionCount(), 1);
    std::vector<std::unique_ptr<Stranger>> strangers;
    int refused = 0;
    for (int a = 2; a <= 5; ++a)
        for (int i = 0; i < 10; ++i) {
            QString said;
            if (auto c = connectStranger(server.server(), QStringLiteral("127.0.0.%1").arg(a), &said)) {
                strangers.push_back(std::move(c));
                continue;
            }
            EXPECT_TRUE(said.contains(QLatin1String("The server is busy"))) << said.toStdString();
            ++refused;
        }
    EXPECT_EQ(strangers.size(), size_t(options.maxConnections - options.reservedConnections - 1));
    EXPECT_EQ(refused, 11) << "the kept places are no stranger's";
    for (auto &s : strangers)
        EXPECT_TRUE(s->askVersion());
    Victims victims(server); // the administrator logs in again and again, a cashier saves
    Stranger another(Transport::Tcp, server.server().tcpPort(), QStringLiteral("127.0.0.9"));
    EXPECT_TRUE(another.closedByServer(20000));
    EXPECT_TRUE(another.said().contains(QLatin1String("The server is busy"))) << another.said().toStdString();
    victims.awaitRounds(3);
    victims.expectServed("strangers holding every other place");
    // The victims' connections went: his address holds one, and takes three more of the kept places.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.server().connectionCount() == 30; }, 20000));
    std::vector<std::unique_ptr<Stranger>> more;
    QString said;
    for (int i = 0; i < 5; ++i)
        if (auto c = connectStranger(server.server(), QStringLiteral("127.0.0.1"), &said))
            more.push_back(std::move(c));
    EXPECT_EQ(more.size(), 3u);
}

// One user's token on many connections, and his logins on many, hold no
// more than a session's and a user's share of connections: one more is
// refused with the reason, in both languages, and closed.
TEST_F(OneUserHoldsNoOne, OneUsersTokenAndLoginsHoldNoMoreThanTheirConnections)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.maxConnectionsPerSession = 3;
    options.maxConnectionsPerUser = 5;
    ASSERT_NO_FATAL_FAILURE(start(options));
    Victims victims(server);
    BareClient first(Transport::Http, server.server().httpPort());
    ASSERT_TRUE(first.login(QStringLiteral("attacker")));
    // His token on more connections: two more carry it, the next are refused.
    std::vector<std::unique_ptr<BareClient>> borrowed;
    std::vector<QString> refusals;
    for (int i = 0; i < 4; ++i) {
        borrowed.push_back(std::make_unique<BareClient>(Transport::Http, server.server().httpPort()));
        borrowed.back()->useToken(first.token());
        borrowed.back()->send(QStringLiteral("TMethodAdmin.GetVersion"), {});
        const QJsonObject answer = borrowed.back()->answer();
        if (!answer.value(QLatin1String("ok")).toBool()) {
            refusals.push_back(answer.value(QLatin1String("error")).toString());
            EXPECT_TRUE(borrowed.back()->closedByServer());
        }
    }
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0], ConnectionCounter::SessionRefusal(3));
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("الجلسة")));
    // Logins of his on other connections: two more make his five, the next is refused and closed.
    std::vector<std::unique_ptr<BareClient>> logins;
    int in = 0;
    for (int i = 0; i < 3; ++i) {
        const Transport transport = i % 2 == 0 ? Transport::Tcp : Transport::Http;
        logins.push_back(std::make_unique<BareClient>(transport, portOf(server, transport)));
        logins.back()->send(QStringLiteral("TUserSecurity.Login_User"),
                            {Vel::EncodeUrlLetters(QStringLiteral("attacker")), Vel::EncodeUrlLetters(u"pw")});
        const QJsonObject answer = logins.back()->answer();
        if (answer.value(QLatin1String("result")).toObject().value(QLatin1String("bool")).toBool()) {
            ++in;
            continue;
        }
        EXPECT_EQ(answer.value(QLatin1String("error")).toString(), ConnectionCounter::UserRefusal(5));
        EXPECT_TRUE(logins.back()->closedByServer());
    }
    EXPECT_EQ(in, 2);
    // Another user logs in as ever.
    const std::unique_ptr<RemoteConnection> clerk = server.connect(QStringLiteral("clerk"));
    EXPECT_TRUE(clerk->call(QStringLiteral("TMethodAdmin.GetVersion")).ok);
    victims.awaitRounds(2);
    victims.expectServed("one user's connections");
}
