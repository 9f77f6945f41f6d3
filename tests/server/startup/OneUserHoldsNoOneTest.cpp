// One user's statements, answers and saves never hold the clinic: on the real
// server over loopback, each attack a hostile client that knows SQLite makes
// with the documented protocol runs while the administrator logs in again and
// again and saves a deposit again and again. Every login and every deposit is
// answered (within generous bounds here; the strict figures are the bench's),
// the attacker's call is refused or bounded with its reason, and nothing of
// it is written.
#include "support/BareClient.h"
#include "support/DatabaseSnapshot.h"
#include "support/SeededRightsServer.h"
#include "support/TestSupport.h"
#include "support/TestTls.h"

#include "domain/billing/InvoiceRequests.h"
#include "domain/finance/MoneyBounds.h"
#include "domain/finance/VoucherRequests.h"
#include "platform/remote/CallAdmission.h"
#include "platform/sql/ClientSql.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/TempSpace.h"
#include "server/money/SaveBatches.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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

QString letters(const QString &text)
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
    // Checks and prints what the victims met since they began.
    void expectServed(const char *attack)
    {
        stop();
        std::printf("%s: %d logins, longest %lld ms; %d deposits, longest %lld ms\n", attack, m_logins.load(),
                    static_cast<long long>(m_longestLogin.load()), m_deposits.load(),
                    static_cast<long long>(m_longestDeposit.load()));
        EXPECT_GE(m_logins.load(), 2) << attack;
        EXPECT_GE(m_deposits.load(), 2) << attack;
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
            finance::VoucherSaveRequest request;
            request.voucher.transType = finance::Deposit;
            request.voucher.transDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt();
            request.voucher.credits = Currency(10);
            request.voucher.payMethod = finance::Cash;
            QElapsedTimer clock;
            clock.start();
            const CallResult r = saver->call(
                QStringLiteral("TMoneyService.SaveVoucher"),
                {QString::fromUtf8(QJsonDocument(finance::toJson(request)).toJson(QJsonDocument::Compact))});
            longest(m_longestDeposit, clock.elapsed());
            finance::VoucherSaveAnswer answer;
            QString error;
            if (!r.ok
                || !finance::fromJson(QJsonDocument::fromJson(r.result.toString().toUtf8()).object(), &answer, &error)
                || !answer.ok())
                failed("deposit: " + r.error.toStdString() + answer.message.toStdString() + error.toStdString());
            ++m_deposits;
            QThread::msleep(200);
        }
    }

    const testsupport::RightsBoundServer &m_server;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_logins{0}, m_deposits{0};
    std::atomic<qint64> m_longestLogin{0}, m_longestDeposit{0};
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
    // Starts the server with these limits; "attacker" is user 51, anyone else the administrator.
    void start(remote::ServerOptions options = testsupport::TlsOptions())
    {
        options.allowPlain = true; // the bare clients speak plain
        QString error;
        const int admin = adminId;
        ASSERT_TRUE(server.start(
            file, [admin](const QString &name) { return name == QLatin1String("attacker") ? Attacker : admin; }, &error,
            options))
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
// user's cap lets four run, the rest are refused at once in both languages.
TEST_F(OneUserHoldsNoOne, EndlessStatementsSentTogetherMeetTheCapAtOnce)
{
    remote::ServerOptions options = testsupport::TlsOptions();
    options.statementLimitMs = 4000; // the four admitted end soon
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

} // namespace
