// The server and the client connection together over loopback, on both
// transports: typed values and out parameters, the login gate, per-session
// state and instances, ordering and parallelism, and bad input that must close
// one connection and nothing else.
#include "TestServerClass.h"
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "support/TransportNames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <thread>
#include <vector>

using namespace remote;
using remotetest::ServerFixture;
using remotetest::TTest;

namespace {

// The server is a member, so each test, on each transport, starts with a fresh one and without
// sessions left by another.
class Transports : public ::testing::TestWithParam<Transport>
{
protected:
    ServerFixture fixture;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Remote, Transports, ::testing::Values(Transport::Tcp, Transport::Http),
                         testsupport::TransportName);

// TTest.Types doubles its numbers, inverts the flag and puts the text between angle brackets, so
// an out parameter that merely echoed its input would show. Its result is the number of nulls it
// was given.
TEST_P(Transports, TypedParametersAndOutParametersRoundTripExactly)
{
    auto c = fixture.connect(GetParam());
    const Currency money = *Currency::parse(u"12345678901.2345");
    // Arabic letters, both kinds of quotes, a percent sign and a plus: characters that JSON, URL
    // or text encoding could alter on the way.
    const QString text = QStringLiteral("محمد \"أبو علي\" 'x' 50% + 1");
    // The int64 is beyond 2^53, so a trip through a double would lose its last digit:
    // 4000000000000000001 doubled must come back as 8000000000000000002. The int is -1000000000,
    // whose double still fits an int.
    CallResult r = c->call("TTest.Types",
                           {-2000000000 / 2, qlonglong(4000000000000000001LL), QVariant::fromValue(money), true, text});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.result, QVariant(0));
    ASSERT_EQ(r.out.size(), 5);
    EXPECT_EQ(r.out[0], QVariant(QStringLiteral("<") + text + QStringLiteral(">")));
    EXPECT_EQ(r.out[1], QVariant(-2000000000));
    EXPECT_EQ(r.out[2], QVariant(qlonglong(8000000000000000002LL)));
    EXPECT_EQ(r.out[3].value<Currency>(), *Currency::parse(u"24691357802.4690"));
    EXPECT_EQ(r.out[4], QVariant(false));

    // Nulls stay nulls and are told apart from 0 and "".
    r = c->call("TTest.Types", {QVariant(), 0, QVariant(), QVariant(), QString("")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Three of the five parameters are null; the 0 and the empty text are not counted.
    EXPECT_EQ(r.result, QVariant(3));
    EXPECT_EQ(r.out[0], QVariant(QStringLiteral("<>")));

    const QVariant echoes[] = {QVariant::fromValue(money), QVariant(text), QVariant(),
                               QVariant(QString("")),      QVariant(0),    QVariant(2.5)};
    for (const QVariant &v : echoes) {
        r = c->call("TTest.Echo", {v});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.result.isValid(), v.isValid());
        EXPECT_EQ(r.result, v);
        // QVariant's == converts between number types, so an int that came back as an int64 would
        // still compare equal. Comparing the meta types catches that.
        EXPECT_EQ(r.result.metaType(), v.metaType());
    }
}

// One connection goes through the whole gate: a method open to everyone, refused calls, a failed
// login and at last a good one.
TEST_P(Transports, CallsBeforeLoginAreRefused)
{
    auto c = fixture.connect(GetParam(), false);
    CallResult r = c->call("TTest.Version");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.result.toString(), QStringLiteral("5.0.23"));

    r = c->call("TTest.GetValue");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Login required")) << r.error.toStdString();

    // Provider requests take another way in than method calls but must meet the same refusal.
    ProviderClient providers(*c);
    DataPacket packet;
    QString error;
    EXPECT_FALSE(providers.open("Cust", &packet, &error));
    EXPECT_TRUE(error.startsWith("Login required")) << error.toStdString();

    // A rejected login answers false and leaves the session as it was: the next call is still
    // refused, and the same session can log in afterwards.
    EXPECT_FALSE(c->call("TTest.Login", {QStringLiteral("guest")}).result.toBool());
    EXPECT_FALSE(c->call("TTest.GetValue").ok);
    EXPECT_TRUE(c->call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
    EXPECT_TRUE(c->call("TTest.GetValue").ok);
}

TEST_P(Transports, TwoSessionsKeepSeparateState)
{
    auto a = fixture.connect(GetParam());
    auto b = fixture.connect(GetParam());
    EXPECT_TRUE(a->call("TTest.SetValue", {11}).ok);
    EXPECT_TRUE(b->call("TTest.SetValue", {22}).ok);
    // Both values are set before either is read. If the sessions shared an instance, a would read
    // 22 here.
    EXPECT_EQ(a->call("TTest.GetValue").result, QVariant(qlonglong(11)));
    EXPECT_EQ(b->call("TTest.GetValue").result, QVariant(qlonglong(22)));
    EXPECT_EQ(fixture.server.sessionCount(), 2);
}

// All rows run over one connection, so each error must leave the session usable for the next row
// and for the good calls after the table.
TEST_P(Transports, BadCallsGetClearErrorsAndTheSessionGoesOn)
{
    auto c = fixture.connect(GetParam());
    struct Case
    {
        QString method;
        QVariantList params;
        const char *error;
    };
    // The rows go from finding the class and method, through the number and types of the
    // parameters, to errors from the method itself. Text "7" is refused for an int64 although it
    // reads as a number. Fail's message comes through as it is, while Raise's gets the method's
    // name in front.
    const Case cases[] = {
        {"TNone.GetValue", {}, "Unknown server class: TNone"},
        {"TTest.Nothing", {}, "Unknown method: TTest.Nothing"},
        {"GetValue", {}, "Malformed method name"},
        {"TTest.SetValue", {}, "TTest.SetValue expects 1 parameters, 0 given"},
        {"TTest.SetValue", {QStringLiteral("7")}, "Parameter 1 of TTest.SetValue: int64 expected, text given"},
        {"TTest.Types", {1}, "TTest.Types expects 5 to 9 parameters, 1 given"},
        {"TTest.Sum", {}, "TTest.Sum expects 1 to 2 parameters, 0 given"},
        {"TTest.Sum", {1, 2, 3}, "TTest.Sum expects 1 to 2 parameters, 3 given"},
        {"TTest.Sum", {1, QStringLiteral("2")}, "Parameter 2 of TTest.Sum: int64 expected, text given"},
        {"TTest.Fail", {}, "Nothing to do"},
        {"TTest.Raise", {}, "TTest.Raise failed: disk full"},
    };
    for (const Case &k : cases) {
        const CallResult r = c->call(k.method, k.params);
        EXPECT_FALSE(r.ok) << k.method.toStdString();
        // Only the start is compared, so a message may go on with further detail.
        EXPECT_TRUE(r.error.startsWith(QLatin1String(k.error))) << r.error.toStdString();
    }
    // An optional parameter left out reaches the method as null.
    EXPECT_EQ(c->call("TTest.Sum", {5}).result, QVariant(qlonglong(5)));
    // With the second parameter left out Sum gave 5; given 2 it answers 7, so the null stood for
    // nothing added.
    EXPECT_EQ(c->call("TTest.Sum", {5, 2}).result, QVariant(qlonglong(7)));
    // Class and method names are not case-sensitive.
    EXPECT_TRUE(c->call("ttest.setvalue", {5}).ok);
    EXPECT_EQ(c->call("TTest.GetValue").result, QVariant(qlonglong(5)));
}

TEST_P(Transports, SessionsRunInParallel)
{
    auto b = fixture.connect(GetParam());
    // a waits inside its call until b's call releases it; were the sessions
    // served one after the other, a would give up and answer false. A
    // connection is used on the thread that made it.
    CallResult waited;
    std::thread t([&] { waited = fixture.connect(GetParam())->call("TTest.Wait"); });
    // Releasing before a is inside its call would not show that both calls were being served at
    // the same time.
    EXPECT_TRUE(testsupport::waitFor([] { return TTest::waiting.load(); }));
    EXPECT_TRUE(b->call("TTest.Release").ok);
    t.join();
    ASSERT_TRUE(waited.ok) << waited.error.toStdString();
    EXPECT_TRUE(waited.result.toBool());
}

// All 51 requests are written before any answer is read, so the server has a queue for this
// session that it could reorder.
TEST(RemoteServer, OneSessionsCallsRunInTheOrderSent)
{
    ServerFixture f;
    auto c = f.connect(Transport::Tcp); // logs the raw socket's session in below instead
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), f.server.tcpPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    QByteArray burst = frameMessage(R"({"id":0,"call":"TTest.Login","params":["admin"]})");
    // Both places marked %1 get the same number, so request i appends i and its answer can be told
    // by its id.
    for (int i = 1; i <= 50; ++i)
        burst += frameMessage(QStringLiteral(R"({"id":%1,"call":"TTest.Append","params":[%1]})").arg(i).toUtf8());
    s.write(burst);
    FrameReader reader;
    QByteArray message;
    QJsonObject last;
    int answers = 0;
    while (answers < 51 && s.waitForReadyRead(5000)) {
        reader.append(s.readAll());
        while (reader.next(&message) == FrameReader::Status::Message) {
            last = QJsonDocument::fromJson(message).object();
            // The count of answers so far is also the next id expected, starting with 0 for the
            // login.
            EXPECT_EQ(last.value("id").toInt(), answers);
            ++answers;
        }
    }
    ASSERT_EQ(answers, 51);
    QString expected;
    for (int i = 1; i <= 50; ++i)
        expected += QString::number(i) + ",";
    // Each append answers with the trail so far, so the last answer alone shows the order in which
    // all fifty ran: "1,2," and so on to "50,".
    EXPECT_EQ(last.value("result").toObject().value("text").toString(), expected);
}

// Calls that run a client's SQL run on threads of lower priority, the
// others not: a session's calls keep their order however they alternate,
// and no thread of the calls' pool is left lowered by the hand-overs.
TEST(RemoteServer, ClientStatementCallsRunLoweredAndInTurn)
{
    ServerFixture f;
    // On Linux the nice value belongs to a thread, so it is read for this thread's id. A higher
    // value means a lower priority.
    const int base = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    // If this thread's own value is already at or above statementNice the two come out equal,
    // lowered calls could not be told from others, and the check below stops the test.
    const int lowered = std::max(base, remote::ServerOptions().statementNice);
    ASSERT_GT(lowered, base) << "this test runs at the lowest priority already";
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), f.server.tcpPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    QByteArray burst = frameMessage(R"({"id":0,"call":"TTest.Login","params":["admin"]})");
    constexpr int Calls = 60;
    // Picked by i % 6, so the ids from 1 on run ClientAppend, ClientAppend, Append, Niceness,
    // ClientNiceness, Append, and again. This gives every kind of hand-over: lowered to lowered,
    // lowered to normal, normal to normal and normal to lowered.
    const char *methods[] = {"Append", "ClientAppend", "ClientAppend", "Append", "Niceness", "ClientNiceness"};
    // Only the appends take a parameter. Request 7 is ClientAppend with [7], as 7 % 6 is 1;
    // request 10 is Niceness with [], as 10 % 6 is 4.
    for (int i = 1; i <= Calls; ++i)
        burst += frameMessage(QStringLiteral(R"({"id":%1,"call":"TTest.%2","params":[%3]})")
                                  .arg(i)
                                  .arg(QLatin1String(methods[i % 6]))
                                  .arg(i % 6 < 4 ? QString::number(i) : QString())
                                  .toUtf8());
    s.write(burst);
    FrameReader reader;
    QByteArray message;
    QString trail;
    int answers = 0;
    // The login's answer comes on top of the 60 calls, hence <= and not <.
    while (answers <= Calls && s.waitForReadyRead(5000)) {
        reader.append(s.readAll());
        while (reader.next(&message) == FrameReader::Status::Message) {
            const QJsonObject a = QJsonDocument::fromJson(message).object();
            const int id = a.value("id").toInt();
            EXPECT_EQ(id, answers) << "in the order sent";
            EXPECT_TRUE(a.value("ok").toBool()) << message.toStdString();
            const QJsonObject typed = a.value("result").toObject();
            // A result is an object with its value under the name of its type, such as "text" or
            // "int". Taking the first entry reads it without knowing which.
            const QJsonValue result = typed.isEmpty() ? QJsonValue() : *typed.begin();
            // Ids 1, 2 and 3 build "1,2,3,", 4 and 5 add nothing, and 6 makes it "1,2,3,6,". Both
            // kinds of append extend one trail, so a call run out of turn shows at once. Id 0, the
            // login, is not checked here.
            if (id > 0 && id % 6 < 4) {
                trail += QString::number(id) + ",";
                EXPECT_EQ(result.toString(), trail) << id;
            } else if (id > 0) {
                EXPECT_EQ(result.toInt(), id % 6 == 4 ? base : lowered) << methods[id % 6];
            }
            ++answers;
        }
    }
    EXPECT_EQ(answers, Calls + 1);
    // Calls of other sessions at once: the pool's threads, new ones among them, are not lowered.
    std::vector<std::unique_ptr<RemoteConnection>> others;
    for (int i = 0; i < 8; ++i)
        others.push_back(f.connect(i % 2 == 0 ? Transport::Tcp : Transport::Http));
    // Each session makes a normal call and then a lowered one, so a pool thread left lowered by
    // one session could show up as a wrong value in the next.
    for (auto &c : others) {
        const CallResult r = c->call("TTest.Niceness");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.result.toInt(), base);
        const CallResult lowRun = c->call("TTest.ClientNiceness");
        EXPECT_EQ(lowRun.result.toInt(), lowered);
    }
}

TEST(RemoteServer, ClosingATcpConnectionEndsItsSessionAndFreesItsInstances)
{
    ServerFixture f;
    // The count of live instances is static, so the test compares with what it found at the start.
    const int before = TTest::live;
    auto c = f.connect(Transport::Tcp);
    EXPECT_EQ(TTest::live, before + 1);
    EXPECT_EQ(f.server.sessionCount(), 1);
    c->close();
    // close() returns on the client's side while the server ends the session on its own threads,
    // so both counts are waited for.
    EXPECT_TRUE(testsupport::waitFor([&] { return TTest::live == before; }));
    EXPECT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 0; }));
}

TEST(RemoteServer, GarbageFrameClosesOnlyItsOwnConnection)
{
    ServerOptions options;
    // A small limit, so that a frame announcing 4096 bytes is already too long.
    options.maxMessageBytes = 1024;
    ServerFixture f(options);
    auto good = f.connect(Transport::Tcp);
    ASSERT_TRUE(good->call("TTest.SetValue", {9}).ok);

    // Only the four length bytes are sent, so the server has to refuse on the announced length,
    // without waiting for a body that never comes.
    QByteArray oversized(4, 0);
    qToBigEndian<quint32>(4096, oversized.data());
    // In turn: a frame that is not JSON, JSON that is not an object, a length of zero, a length
    // over the limit, and the largest length four bytes can hold. The sizes are given where the
    // bytes hold zeros, at which a plain string would end.
    const QByteArray garbage[] = {
        frameMessage("this is not json"),    frameMessage("[1,2,3]"), QByteArray("\0\0\0\0", 4), oversized,
        QByteArray("\xff\xff\xff\xff{}", 6),
    };
    for (const QByteArray &g : garbage) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), f.server.tcpPort());
        ASSERT_TRUE(s.waitForConnected(5000));
        s.write(g);
        s.flush();
        // The state is looked at first because waitForDisconnected returns false on a socket that
        // is already closed.
        EXPECT_TRUE(s.state() == QAbstractSocket::UnconnectedState || s.waitForDisconnected(5000))
            << g.toHex().toStdString();
    }
    const CallResult r = good->call("TTest.GetValue");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The value set before the garbage came is still there, so the good session was neither closed
    // nor replaced.
    EXPECT_EQ(r.result, QVariant(qlonglong(9)));
    EXPECT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 1; }));
}

TEST(RemoteServer, PeerThatReadsNothingHoldsUpNobodyElse)
{
    // The waits are generous: under a heavily loaded machine the 8 MB answer
    // takes a while to fill the connection; they return as soon as met.
    ServerFixture f;
    auto good = f.connect(Transport::Tcp);
    const QByteArray big = QByteArray(R"({"id":1,"call":"TTest.Echo","params":[")") + QByteArray(8 * 1024 * 1024, 'x')
                           + QByteArray("\"]}");
    {
        QTcpSocket greedy;
        // Qt takes at most one byte at a time from the system, so the rest of the answer stays in
        // the kernel's buffers. Once these are full, TCP stops the server from sending more.
        greedy.setReadBufferSize(1);
        greedy.connectToHost(QStringLiteral("127.0.0.1"), f.server.tcpPort());
        ASSERT_TRUE(greedy.waitForConnected(5000));
        greedy.write(frameMessage(R"({"id":0,"call":"TTest.Login","params":["admin"]})") + frameMessage(big));
        // Pumps the whole request out and deliberately reads nothing meanwhile.
        while (greedy.bytesToWrite() > 0 && greedy.waitForBytesWritten(5000)) {
        }
        // Its answer starts and fills the connection; it reads no more, and
        // then breaks its stream so that the server closes the connection.
        const auto queued = [&] {
            int n = 0;
            ::ioctl(int(greedy.socketDescriptor()), FIONREAD, &n);
            return n;
        };
        // The login's answer is far smaller than 64 KB, so this much waiting means the large
        // answer is on its way.
        ASSERT_TRUE(testsupport::waitFor([&] { return queued() > 64 * 1024; }, 30000));
        // Four zero bytes are a frame of length zero, one of those that make the server close a
        // connection.
        greedy.write(QByteArray(4, '\0'));
        greedy.flush();
        EXPECT_TRUE(good->call("TTest.SetValue", {1}).ok);
        // The greedy socket is still in scope, so its session has to end by the server's doing and
        // not because the client went away.
        EXPECT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 1; }, 30000));
    }
    const CallResult r = good->call("TTest.GetValue");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.result, QVariant(qlonglong(1)));
    EXPECT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 1; }, 30000));
}

TEST(RemoteServer, ConnectionChurnNeverClosesOrCrossesOtherSessions)
{
    // Connections that come and go reuse socket numbers; answers must still
    // reach their own session and no live connection may be closed.
    ServerFixture f;
    // The client threads count their failures here and the main thread checks the sum once all
    // have finished.
    std::atomic<int> failures{0};
    std::atomic<bool> churning{true};
    std::vector<std::thread> threads;
    for (int g = 0; g < 2; ++g) {
        threads.emplace_back([&] {
            while (churning) {
                QTcpSocket s;
                s.connectToHost(QStringLiteral("127.0.0.1"), f.server.tcpPort());
                if (s.waitForConnected(5000)) {
                    // A whole frame whose content is not JSON: the server closes the connection,
                    // and the loop at once opens another, which may get the same socket number.
                    s.write(frameMessage("{{"));
                    s.waitForDisconnected(2000);
                }
            }
        });
    }
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        clients.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) {
                RemoteConnection c(f.settings(Transport::Tcp));
                QString error;
                // Each connection has a number of its own, since k stays below 1000: thread 3 in
                // round 7 uses 3007. An answer that reached the wrong session would bring another
                // number.
                const qlonglong mine = t * 1000 + k;
                // The steps stop at the first that fails, so a connection adds at most one
                // failure, whatever the cause.
                if (!c.open(&error) || !c.call("TTest.Login", {QStringLiteral("admin")}).ok
                    || !c.call("TTest.SetValue", {mine}).ok || c.call("TTest.GetValue").result != mine)
                    ++failures;
            }
        });
    }
    // The clients are joined first, so connections keep coming and going for as long as any client
    // is at work.
    for (auto &c : clients)
        c.join();
    churning = false;
    for (auto &g : threads)
        g.join();
    EXPECT_EQ(failures, 0);
}

// An HTTP session does not hang on a connection but on its token, so only the idle time ends it,
// and the instance has to go with it.
TEST(RemoteServer, HttpSessionSurvivesBetweenRequestsAndExpires)
{
    ServerOptions options;
    options.httpSessionTimeoutMs = 1000;
    ServerFixture f(options);
    const int before = TTest::live;
    auto c = f.connect(Transport::Http);
    ASSERT_TRUE(c->call("TTest.SetValue", {42}).ok);
    EXPECT_EQ(c->call("TTest.GetValue").result, QVariant(qlonglong(42)));
    EXPECT_EQ(TTest::live, before + 1);

    // No request is made while waiting, as one would keep the session in use.
    EXPECT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 0; }));
    EXPECT_TRUE(testsupport::waitFor([&] { return TTest::live == before; }));
    CallResult r = c->call("TTest.GetValue");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Session expired or unknown"));
    // The next request starts a new, anonymous session.
    r = c->call("TTest.GetValue");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Login required")) << r.error.toStdString();
}

TEST(RemoteServer, MalformedHttpRequestIsRefusedAndOthersGoOn)
{
    ServerFixture f;
    auto good = f.connect(Transport::Http);
    ASSERT_TRUE(good->call("TTest.SetValue", {3}).ok);
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    // The head is complete and the length right, so what is refused is the body: five braces that
    // are not JSON.
    s.write("POST /halvoran HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n{{{{{");
    QByteArray reply;
    while (!reply.contains("\r\n\r\n") && s.waitForReadyRead(5000))
        reply += s.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 400")) << reply.toStdString();
    EXPECT_EQ(good->call("TTest.GetValue").result, QVariant(qlonglong(3)));
}

// A head a proxy in front could frame otherwise than the server is refused
// with 400 and its connection closed, before any of its body is read as a
// request; the same request framed one way is answered.
TEST(RemoteServer, HttpHeadsThatCouldBeFramedTwoWaysAreRefusedAndTheConnectionClosed)
{
    // Each case is checked three ways: the status is 400, no second answer follows, and the
    // connection is closed. A last request, framed plainly, shows that the refusals are due to the
    // heads and not to the body.
    ServerFixture f;
    const QByteArray body = R"({"id":1,"call":"TTest.Version","params":[]})";
    const QByteArray length = QByteArray::number(body.size());
    // Behind each head, a second request that a proxy framing by the other
    // length would pass on as a request of its own.
    const QByteArray smuggled = "POST /halvoran HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n" + body;
    const QByteArray start = "POST /halvoran HTTP/1.1\r\nHost: x\r\n";
    const struct
    {
        const char *what;
        QByteArray head;
    } cases[] = {
        {"two lengths", start + "Content-Length: " + length + "\r\nContent-Length: 0\r\n\r\n"},
        {"the same length twice", start + "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n\r\n"},
        {"a length and chunks", start + "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"chunks and a length", start + "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n\r\n"},
        {"a list of lengths", start + "Content-Length: " + length + ", " + length + "\r\n\r\n"},
        {"a signed length", start + "Content-Length: +" + length + "\r\n\r\n"},
        {"a blank before the colon", start + "Content-Length : " + length + "\r\n\r\n"},
        {"a folded line", start + "X-Note: a\r\n b\r\nContent-Length: " + length + "\r\n\r\n"},
        {"a bare line feed", "POST /halvoran HTTP/1.1\nHost: x\r\nContent-Length: " + length + "\r\n\r\n"},
    };
    for (const auto &c : cases) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
        ASSERT_TRUE(s.waitForConnected(5000));
        // Head, body and the second request go out in one write, so the later bytes are likely at
        // the server already when it decides on the head.
        s.write(c.head + body + smuggled);
        QByteArray reply;
        // Reads until the server closes or five seconds pass in silence; the read after the loop
        // takes what came in together with the close.
        while (s.waitForReadyRead(5000))
            reply += s.readAll();
        reply += s.readAll();
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 400")) << c.what << ": " << reply.toStdString();
        // A second status line would mean that bytes behind the refused head had been taken for
        // another request.
        EXPECT_EQ(reply.count("HTTP/1.1"), 1) << c.what << ": nothing after the refusal";
        EXPECT_NE(s.state(), QAbstractSocket::ConnectedState) << c.what << ": closed";
    }
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    s.write(start + "Content-Length: " + length + "\r\n\r\n" + body);
    QByteArray reply;
    // The version answered is 5.0.23, so finding "5.0" means the body has arrived and not just the
    // head.
    while (!reply.contains("5.0") && s.waitForReadyRead(5000))
        reply += s.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.toStdString();
}

// A head whose lines end otherwise than in CR LF never holds the blank line
// CR LF CR LF: it is refused as soon as the odd line end comes, with 400 and
// the connection closed, not left waiting for the idle time (a minute here,
// where each wait below gives up after five seconds).
TEST(RemoteServer, HttpHeadsWithBareLineEndsAreRefusedAtOnce)
{
    ServerFixture f;
    // No case contains CR LF CR LF, so a server that looked only for the blank line would wait for
    // more. Some stop in the middle of the head: the refusal has to come from the bytes already
    // sent.
    const struct
    {
        const char *what;
        QByteArray head;
    } cases[] = {
        {"every line ended by LF", "POST /halvoran HTTP/1.1\nHost: x\nContent-Length: 2\n\n{}"},
        {"the request line alone", "GET / HTTP/1.1\n"},
        {"LF after the first header", "POST /halvoran HTTP/1.1\r\nHost: x\nContent-Length: 2\r\n"},
        {"a lone CR", "POST /halvoran HTTP/1.1\rHost: x\r\n"},
        {"LF LF after CR LF", "POST /halvoran HTTP/1.1\r\nHost: x\r\n\n"},
    };
    for (const auto &c : cases) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
        ASSERT_TRUE(s.waitForConnected(5000));
        s.write(c.head);
        QByteArray reply;
        // Nothing more is written, so the answer and the close must follow from the head as it
        // stands.
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000))
            reply += s.readAll();
        reply += s.readAll();
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 400")) << c.what << ": " << reply.toStdString();
        EXPECT_NE(s.state(), QAbstractSocket::ConnectedState) << c.what << ": closed";
    }
    // A head that comes a byte at a time, its CR in one piece and its LF in
    // the next, is read as whole.
    const QByteArray body = R"({"id":1,"call":"TTest.Version","params":[]})";
    const QByteArray request =
        "POST /halvoran HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    // Turns off the gathering of small writes, so that single bytes can travel by themselves.
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (const char byte : request) {
        s.write(&byte, 1);
        // Hands each byte to the system before the next is written; otherwise Qt would join them
        // in its buffer.
        ASSERT_TRUE(s.waitForBytesWritten(5000));
        if (byte == '\r')
            QThread::msleep(5); // so the CR often arrives alone
    }
    QByteArray reply;
    while (!reply.contains("5.0") && s.waitForReadyRead(5000))
        reply += s.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.toStdString();
}

TEST(RemoteServer, WebKindReachesTheServerThroughItsUrlPath)
{
    ServerOptions options;
    // The server listens under a path with a prefix, and the client is given just that prefix,
    // with slashes at both ends. It has to add the last part itself and arrive at the same
    // /clinic/halvoran.
    options.httpPath = QStringLiteral("/clinic/halvoran");
    ServerFixture f(testsupport::TlsOptions(options));
    ConnectionSettings s;
    s.kind = ConnectionKind::Web;
    s.host = QStringLiteral("127.0.0.1");
    s.httpPort = f.server.httpPort();
    s.tcpPort = f.server.tcpPort();
    s.path = QStringLiteral("/clinic/");
    RemoteConnection c(s);
    QString error;
    ASSERT_TRUE(c.open(&error)) << error.toStdString();
    // Both ports are set, so this also shows that the Web kind takes HTTP where it could have used
    // TCP.
    EXPECT_EQ(c.transport(), Transport::Http);
    EXPECT_EQ(c.call("TTest.Version").result, QVariant(QStringLiteral("5.0.23")));
}

TEST(RemoteServer, ProvidersBeforeTheDatabaseIsReadyFailClearly)
{
    ServerFixture f; // a server listening before it has a database
    auto c = f.connect(Transport::Tcp);
    // Gives the provider a statement first, so that what the open lacks is the database and not
    // the statement.
    ASSERT_TRUE(c->call("TTest.SetSql", {"Cust", "Select * From Customers"}).ok);
    DataPacket p;
    QString error;
    EXPECT_FALSE(ProviderClient(*c).open("Cust", &p, &error));
    EXPECT_EQ(error, QStringLiteral("The server has no database"));
    EXPECT_TRUE(c->call("TTest.Version").ok); // and the session goes on
}

TEST(RemoteServer, PortInUseIsReported)
{
    ServerFixture first;
    ServerOptions options;
    // Asks for the very port on which the first server is listening.
    options.tcpPort = first.server.tcpPort();
    RemoteServer second(remotetest::testClasses());
    QString error;
    EXPECT_FALSE(second.start(options, &error));
    EXPECT_TRUE(error.contains(QString::number(options.tcpPort))) << error.toStdString();
    // After a failed start the server reports port 0 and not the one it was asked for.
    EXPECT_EQ(second.tcpPort(), 0);
}

TEST(RemoteConnection, UnreachableServerFailsToOpen)
{
    ServerFixture f;
    // The port is read while the server still runs; after stop() nothing listens there, so the
    // connection is refused.
    const quint16 port = f.server.tcpPort();
    f.server.stop();
    ConnectionSettings s;
    s.kind = ConnectionKind::Local;
    s.tcpPort = port;
    RemoteConnection c(s);
    QString error;
    EXPECT_FALSE(c.open(&error));
    EXPECT_FALSE(error.isEmpty());
    // A call on a connection that never opened comes back as a failed result.
    EXPECT_FALSE(c.call("TTest.Version").ok);
}

// No server is needed: endpointFor works out the endpoint from the settings alone.
TEST(RemoteConnection, KindAndPortsChooseTheTransport)
{
    struct Case
    {
        ConnectionKind kind;
        int tcp;
        int http;
        const char *path;
        Transport transport;
        int port;
        const char *host;
        const char *url;
    };
    const Case cases[] = {
        {ConnectionKind::Local, 2013, 8081, "", Transport::Tcp, 2013, "127.0.0.1", ""},
        {ConnectionKind::Local, 0, 8081, "", Transport::Tcp, 2013, "127.0.0.1", ""},
        {ConnectionKind::Network, 2013, 8081, "x", Transport::Tcp, 2013, "srv", ""},
        {ConnectionKind::Network, 0, 8081, "x", Transport::Http, 8081, "srv", "/halvoran"},
        {ConnectionKind::Network, 0, 0, "", Transport::None, 0, "srv", ""},
        {ConnectionKind::Web, 2013, 8081, "clinic", Transport::Http, 8081, "srv", "/clinic/halvoran"},
        {ConnectionKind::Web, 2013, 8081, "", Transport::Http, 8081, "srv", "/halvoran"},
        {ConnectionKind::Web, 2013, 0, "clinic", Transport::Tcp, 2013, "srv", ""},
    };
    for (const Case &c : cases) {
        ConnectionSettings s;
        s.kind = c.kind;
        s.tcpPort = c.tcp;
        s.httpPort = c.http;
        s.host = QStringLiteral("srv");
        s.path = QString::fromLatin1(c.path);
        const Endpoint e = endpointFor(s);
        EXPECT_EQ(e.transport, c.transport) << int(c.kind) << " " << c.tcp << " " << c.http;
        EXPECT_EQ(e.port, c.port);
        EXPECT_EQ(e.host, QString::fromLatin1(c.host));
        EXPECT_EQ(e.urlPath, QString::fromLatin1(c.url));
    }
}
