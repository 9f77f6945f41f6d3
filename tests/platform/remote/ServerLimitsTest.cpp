// The server under careless and hostile clients, over loopback with its
// limits lowered: connections beyond the caps refused with a message,
// connections idle before login and stalled mid-message closed, large
// messages before login refused, peers that send without reading held back
// and closed, delayed answers holding no thread, and HTTP sessions that are
// kept briefly, capped (one user's thousand keeping no one else out), or not
// made at all; a large message trickled in gives its share of the budget of
// large messages back, and a large HTTP body is read in its session's turn.
// Throughout, a logged-in client is served.
#include "TestServerClass.h"
#include "support/TestSupport.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <vector>

using namespace remote;

namespace {

QByteArray frame(const char *json)
{
    return frameMessage(QByteArray(json));
}

// A client socket driven by hand, from a loopback address of its choice.
class RawClient
{
public:
    RawClient(quint16 port, const char *from = "127.0.0.1", int receiveBuffer = 0)
    {
        socket.bind(QHostAddress(QString::fromLatin1(from)), 0);
        if (receiveBuffer > 0)
            socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBuffer);
        socket.connectToHost(QHostAddress::LocalHost, port);
        connected = socket.waitForConnected(5000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
    }
    // The next answer, or an empty object when none comes.
    QJsonObject answer(int timeoutMs = 10000)
    {
        QByteArray message;
        while (reader.next(&message) != FrameReader::Status::Message) {
            if (!socket.waitForReadyRead(timeoutMs))
                return {};
            reader.append(socket.readAll());
        }
        return QJsonDocument::fromJson(message).object();
    }
    // True once the server has closed the connection.
    bool closedByServer(int timeoutMs = 10000)
    {
        if (socket.state() != QAbstractSocket::ConnectedState)
            return true;
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState)
                return true;
        }
        return false;
    }

    QTcpSocket socket;
    FrameReader reader;
    bool connected = false;
};

using LimitedServer = remotetest::ServerFixture;

// A logged-in client is served: its value comes back.
bool serves(RemoteConnection &c, qint64 value)
{
    return c.call("TTest.SetValue", {value}).ok && c.call("TTest.GetValue").result == QVariant(value);
}

TEST(ServerLimits, ConnectionsBeyondTheCapsAreRefusedWithAMessage)
{
    ServerOptions o;
    o.maxConnections = 4;
    o.maxConnectionsPerAddress = 3;
    LimitedServer f(o);
    auto good = f.connect(Transport::Tcp);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 2; ++i)
        idle.push_back(std::make_unique<RawClient>(f.server.tcpPort()));
    ASSERT_TRUE(testsupport::waitFor([&] { return f.server.connectionCount() == 3; }));

    // A fourth from the same address: refused, with the reason.
    RemoteConnection fourth(f.settings(Transport::Tcp));
    QString error;
    ASSERT_TRUE(fourth.open(&error));
    CallResult r = fourth.call("TTest.Version");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("The server is busy")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("127.0.0.1")) << r.error.toStdString();

    // Another address still gets in, until the total is reached.
    RawClient other(f.server.tcpPort(), "127.0.0.2");
    other.send(frame(R"({"id":7,"call":"TTest.Version","params":[]})"));
    EXPECT_EQ(other.answer().value("id").toInt(), 7);
    RawClient beyond(f.server.tcpPort(), "127.0.0.3");
    const QJsonObject refusal = beyond.answer();
    EXPECT_FALSE(refusal.value("ok").toBool(true));
    EXPECT_TRUE(refusal.value("error").toString().startsWith("The server is busy")) << "the total";
    EXPECT_TRUE(beyond.closedByServer());
    EXPECT_TRUE(serves(*good, 1));

    // Over HTTP the refusal is a 503 with the same kind of text.
    RemoteConnection web(f.settings(Transport::Http));
    ASSERT_TRUE(web.open(&error));
    r = web.call("TTest.Version");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("The server is busy")) << r.error.toStdString();

    // Closed connections make room again.
    idle.clear();
    ASSERT_TRUE(testsupport::waitFor([&] { return f.server.connectionCount() == 2; }));
    RemoteConnection again(f.settings(Transport::Tcp));
    ASSERT_TRUE(again.open(&error));
    EXPECT_TRUE(again.call("TTest.Version").ok);
}

TEST(ServerLimits, ConnectionsIdleBeforeLoginOrStalledMidMessageAreClosed)
{
    ServerOptions o;
    o.loginIdleMs = 300;
    o.stallMs = 300;
    LimitedServer f(o);
    auto good = f.connect(Transport::Tcp);

    RawClient silent(f.server.tcpPort());
    RawClient asking(f.server.tcpPort()); // calls, but never logs in
    asking.send(frame(R"({"id":1,"call":"TTest.Version","params":[]})"));
    EXPECT_EQ(asking.answer().value("id").toInt(), 1);
    RawClient truncated(f.server.tcpPort());
    truncated.send(frame(R"({"id":1,"call":"TTest.Login","params":["admin"]})"));
    ASSERT_TRUE(truncated.answer().value("result").toObject().value("bool").toBool());
    truncated.send(frame(R"({"id":2,"call":"TTest.Version","params":[]})").left(10));

    EXPECT_TRUE(silent.closedByServer());
    EXPECT_TRUE(asking.closedByServer());
    EXPECT_TRUE(truncated.closedByServer()) << "a logged-in peer that stalls mid-message";
    // Idle for as long, but logged in: still served on the same connection.
    EXPECT_TRUE(serves(*good, 2));
    EXPECT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 1; }));

    // A client whose idle connection was closed before it logged in simply
    // connects again with its next call.
    RemoteConnection late(f.settings(Transport::Tcp));
    QString error;
    ASSERT_TRUE(late.open(&error));
    ASSERT_TRUE(late.call("TTest.Version").ok);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 1; }));
    const CallResult r = late.call("TTest.Login", {QStringLiteral("admin")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.result.toBool());
}

TEST(ServerLimits, BeforeLoginOnlySmallMessagesAreRead)
{
    ServerOptions o;
    o.maxLoginMessageBytes = 1024;
    LimitedServer f(o);
    const QByteArray big =
        QByteArray(R"({"id":2,"call":"TTest.Echo","params":[")") + QByteArray(4000, 'x') + QByteArray(R"("]})");

    RawClient anonymous(f.server.tcpPort());
    anonymous.send(frameMessage(big));
    EXPECT_TRUE(anonymous.closedByServer());

    // Sent behind its login, the same message is judged as a logged-in one.
    RawClient pipelined(f.server.tcpPort());
    pipelined.send(frame(R"({"id":1,"call":"TTest.Login","params":["admin"]})") + frameMessage(big));
    EXPECT_TRUE(pipelined.answer().value("ok").toBool());
    const QJsonObject echoed = pipelined.answer();
    EXPECT_EQ(echoed.value("result").toObject().value("text").toString().size(), 4000);

    // Over HTTP a session that has not logged in gets 413 for it.
    RemoteConnection web(f.settings(Transport::Http));
    QString error;
    ASSERT_TRUE(web.open(&error));
    const CallResult r = web.call("TTest.Echo", {QString(4000, QLatin1Char('x'))});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Message too large")) << r.error.toStdString();
    auto loggedIn = f.connect(Transport::Http);
    EXPECT_EQ(loggedIn->call("TTest.Echo", {QString(4000, QLatin1Char('x'))}).result.toString().size(), 4000);
}

TEST(ServerLimits, PeersThatSendWithoutReadingAreHeldBackAndClosed)
{
    ServerOptions o;
    o.threads = 4;
    o.stallMs = 500;
    o.maxQueuedBytes = 256 * 1024;
    LimitedServer f(o);
    auto good = f.connect(Transport::Tcp);

    // Six peers each ask for sixteen answers of 1 MB, more than the sockets'
    // buffers take, and read none.
    const QByteArray request = frameMessage(QByteArray(R"({"id":1,"call":"TTest.Echo","params":[")")
                                            + QByteArray(1024 * 1024, 'x') + QByteArray(R"("]})"));
    std::vector<std::unique_ptr<RawClient>> greedy;
    for (int i = 0; i < 6; ++i) {
        auto g = std::make_unique<RawClient>(f.server.tcpPort(), "127.0.0.1", 64 * 1024);
        g->socket.setReadBufferSize(1);
        g->send(frame(R"({"id":0,"call":"TTest.Login","params":["admin"]})"));
        QByteArray burst;
        for (int k = 0; k < 16; ++k)
            burst += request;
        g->socket.write(burst);
        g->socket.waitForBytesWritten(500);
        greedy.push_back(std::move(g));
    }
    // No pool thread waits on them: the logged-in client is served at once,
    // and the server holds a bounded part of what they send.
    EXPECT_TRUE(serves(*good, 3));
    const qint64 bound = 6 * (o.maxQueuedBytes + 3 * request.size());
    for (int i = 0; i < 5; ++i) {
        EXPECT_LE(f.server.heldBytes(), bound);
        QThread::msleep(50);
    }
    // Then it closes them for not reading, and goes on serving.
    for (auto &g : greedy)
        EXPECT_TRUE(testsupport::peerHungUp(int(g->socket.socketDescriptor()), 30000));
    EXPECT_TRUE(serves(*good, 4));
    EXPECT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 1; }, 30000));
    EXPECT_TRUE(testsupport::waitFor([&] { return f.server.heldBytes() == 0; }));
}

// An answer the system's buffers take whole leaves nothing waiting in the
// server; a peer that stops reading it is still closed once it acknowledges
// nothing for the stall time, and one that reads slowly is not.
TEST(ServerLimits, APeerThatStopsReadingAnAnswerTheSystemHoldsIsClosed)
{
    ServerOptions o;
    o.stallMs = 500;
    LimitedServer f(o);
    auto good = f.connect(Transport::Tcp);
    const QByteArray request = frameMessage(QByteArray(R"({"id":1,"call":"TTest.Echo","params":[")")
                                            + QByteArray(1024 * 1024, 'x') + QByteArray(R"("]})"));
    const auto asking = [&] {
        auto peer = std::make_unique<RawClient>(f.server.tcpPort(), "127.0.0.1", 64 * 1024);
        peer->socket.setReadBufferSize(32 * 1024);
        peer->send(frame(R"({"id":0,"call":"TTest.Login","params":["admin"]})"));
        EXPECT_TRUE(peer->answer().value("ok").toBool());
        peer->socket.write(request);
        peer->socket.waitForBytesWritten(5000);
        return peer;
    };
    auto stopped = asking();
    auto slow = asking();

    // The slow peer takes 32 KiB every 100 ms, so its answer takes seconds.
    QByteArray taken;
    FrameReader reader;
    QByteArray message;
    QDeadlineTimer deadline(60000);
    while (reader.next(&message) != FrameReader::Status::Message && !deadline.hasExpired()) {
        slow->socket.waitForReadyRead(100);
        reader.append(slow->socket.read(32 * 1024));
        QThread::msleep(100);
    }
    EXPECT_EQ(QJsonDocument::fromJson(message).object().value("id").toInt(), 1) << "the slow peer got its answer";
    EXPECT_TRUE(testsupport::peerHungUp(int(stopped->socket.socketDescriptor()), 1000))
        << "the peer that stopped reading was closed meanwhile";
    EXPECT_TRUE(serves(*good, 6));
    slow->send(frame(R"({"id":2,"call":"TTest.Version","params":[]})"));
    EXPECT_EQ(slow->answer().value("id").toInt(), 2) << "the slow peer is still served";
}

TEST(ServerLimits, DelayedAnswersHoldNoThreadAndKeepTheirOrder)
{
    ServerOptions o;
    o.threads = 2;
    LimitedServer f(o);
    auto good = f.connect(Transport::Tcp);
    // Sixteen sessions whose answers wait ten seconds: with a thread held
    // for each, two threads would leave nothing for the logged-in client.
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int i = 0; i < 16; ++i) {
        waiting.push_back(std::make_unique<RawClient>(f.server.tcpPort()));
        waiting.back()->send(frame(R"({"id":1,"call":"TTest.Delayed","params":[10000]})")
                             + frame(R"({"id":2,"call":"TTest.Version","params":[]})"));
    }
    EXPECT_TRUE(serves(*good, 5));
    for (auto &w : waiting) {
        w->socket.waitForReadyRead(0);
        EXPECT_EQ(w->socket.bytesAvailable(), 0) << "no answer before its delay, nor the call behind it";
    }

    // A short delay: the answer comes after it, and the next call behind it.
    RawClient quick(f.server.tcpPort());
    quick.send(frame(R"({"id":1,"call":"TTest.Delayed","params":[50]})")
               + frame(R"({"id":2,"call":"TTest.Version","params":[]})"));
    EXPECT_EQ(quick.answer().value("id").toInt(), 1);
    EXPECT_EQ(quick.answer().value("id").toInt(), 2);
}

TEST(ServerLimits, CallsHoldingEveryThreadMakeRoomForTheOthers)
{
    // The pool starts with a thread per processor; twice as many long calls,
    // each of a session of its own, all get to run, and the logged-in client
    // is served beside them.
    LimitedServer f;
    auto good = f.connect(Transport::Tcp);
    const int many = 2 * qMax(4, QThread::idealThreadCount());
    remotetest::TTest::busyEnd = false;
    std::vector<std::unique_ptr<RawClient>> busy;
    for (int i = 0; i < many; ++i) {
        busy.push_back(std::make_unique<RawClient>(f.server.tcpPort()));
        busy.back()->send(frame(R"({"id":1,"call":"TTest.Login","params":["admin"]})")
                          + frame(R"({"id":2,"call":"TTest.Busy","params":[60000]})"));
    }
    EXPECT_TRUE(testsupport::waitFor([&] { return remotetest::TTest::busyNow == many; }, 20000))
        << remotetest::TTest::busyNow << " of " << many << " long calls run";
    EXPECT_TRUE(serves(*good, 8));
    remotetest::TTest::busyEnd = true;
    for (auto &b : busy) {
        EXPECT_EQ(b->answer().value("id").toInt(), 1);
        EXPECT_EQ(b->answer().value("id").toInt(), 2);
    }
    EXPECT_EQ(remotetest::TTest::busyNow, 0);
}

TEST(ServerLimits, HttpSessionsAreKeptBrieflyBeforeLoginCappedAndNotMadeForFailures)
{
    ServerOptions o;
    o.loginIdleMs = 300;
    o.maxHttpSessions = 3;
    LimitedServer f(o);
    auto good = f.connect(Transport::Http);
    ASSERT_EQ(f.server.sessionCount(), 1);

    // A failed request without a session leaves none behind.
    RemoteConnection failing(f.settings(Transport::Http));
    QString error;
    ASSERT_TRUE(failing.open(&error));
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(failing.call("TTest.Fail").ok);
        EXPECT_FALSE(failing.call("TTest.Login", {QStringLiteral("guest")}).result.toBool());
    }
    EXPECT_EQ(f.server.sessionCount(), 1);

    // One that succeeds keeps an anonymous session, which soon ends.
    RemoteConnection anonymous(f.settings(Transport::Http));
    ASSERT_TRUE(anonymous.open(&error));
    ASSERT_TRUE(anonymous.call("TTest.Version").ok);
    EXPECT_EQ(f.server.sessionCount(), 2);
    EXPECT_TRUE(testsupport::waitFor([&] { return f.server.sessionCount() == 1; }));

    // At the cap a new session takes the place of an anonymous one, and when
    // every session has a user, that of the idlest session of the user who
    // holds the most.
    auto second = f.connect(Transport::Http);
    RemoteConnection another(f.settings(Transport::Http));
    ASSERT_TRUE(another.open(&error));
    ASSERT_TRUE(another.call("TTest.Version").ok);
    ASSERT_EQ(f.server.sessionCount(), 3);
    RemoteConnection third(f.settings(Transport::Http));
    ASSERT_TRUE(third.open(&error));
    ASSERT_TRUE(third.call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
    EXPECT_EQ(f.server.sessionCount(), 3);
    EXPECT_TRUE(serves(*second, 7));
    EXPECT_TRUE(serves(third, 8));
    RemoteConnection fourth(f.settings(Transport::Http));
    ASSERT_TRUE(fourth.open(&error));
    EXPECT_TRUE(fourth.call("TTest.Version").ok);
    EXPECT_EQ(f.server.sessionCount(), 3);
    const CallResult r = good->call("TTest.GetValue");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Session expired or unknown"));
    EXPECT_TRUE(serves(*second, 9));
}

// One answer read off a plain HTTP connection: its status line and headers,
// and its body.
struct HttpAnswer
{
    QByteArray head, body;
    QByteArray token() const
    {
        const qsizetype at = head.indexOf(QByteArray(SessionHeader) + ": ");
        if (at < 0)
            return {};
        const qsizetype from = at + qstrlen(SessionHeader) + 2;
        return head.mid(from, head.indexOf("\r\n", from) - from);
    }
};

QByteArray httpRequest(const QByteArray &body, const QByteArray &token = {})
{
    QByteArray request =
        "POST /halvoran HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!token.isEmpty())
        request += QByteArray(SessionHeader) + ": " + token + "\r\n";
    return request + "\r\n" + body;
}

// Takes the first whole answer out of `bytes`; false while it is not whole.
bool takeHttpAnswer(QByteArray *bytes, HttpAnswer *a)
{
    const qsizetype end = bytes->indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray head = bytes->left(end);
    const qsizetype at = head.toLower().indexOf("content-length: ") + 16;
    const qsizetype size = head.mid(at, head.indexOf("\r\n", at) - at).toLongLong();
    if (bytes->size() < end + 4 + size)
        return false;
    a->head = head;
    a->body = bytes->mid(end + 4, size);
    bytes->remove(0, end + 4 + size);
    return true;
}

HttpAnswer exchange(QTcpSocket &s, const QByteArray &body, const QByteArray &token = {})
{
    s.write(httpRequest(body, token));
    QByteArray bytes;
    HttpAnswer a;
    while (s.waitForReadyRead(5000) || s.bytesAvailable() > 0) {
        bytes += s.readAll();
        if (takeHttpAnswer(&bytes, &a))
            break;
    }
    return a;
}

// A request refused on the networking thread with "Connection: close" (a
// malformed body, an unknown token, a token on more connections than its
// session may have) is answered and its connection closed, the
// connection's state gone with it (the sanitizers' run checks that nothing
// of it is read after); the server serves others as ever.
TEST(ServerLimits, RequestsRefusedWithConnectionCloseAreAnsweredAndClosed)
{
    ServerOptions o;
    o.maxConnectionsPerSession = 1;
    LimitedServer f(o);
    auto good = f.connect(Transport::Http);
    ASSERT_TRUE(serves(*good, 1));
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    const HttpAnswer login = exchange(s, R"({"id":1,"call":"TTest.Login","params":["clerk"]})");
    ASSERT_FALSE(login.token().isEmpty());
    const struct
    {
        QByteArray body, token;
        const char *status;
    } cases[] = {
        {"not json", {}, "HTTP/1.1 400"},
        {R"({"id":2,"call":"TTest.Version","params":[]})", "00112233445566778899aabbccddeeff", "HTTP/1.1 401"},
        {R"({"id":3,"call":"TTest.Version","params":[]})", login.token(), "HTTP/1.1 503"}, // its one connection is s
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        QTcpSocket other;
        other.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
        ASSERT_TRUE(other.waitForConnected(5000));
        QByteArray request = httpRequest(c.body, c.token);
        request.insert(request.indexOf("\r\n") + 2, "Connection: close\r\n");
        other.write(request);
        QByteArray bytes;
        HttpAnswer a;
        while (!takeHttpAnswer(&bytes, &a) && (other.waitForReadyRead(5000) || other.bytesAvailable() > 0))
            bytes += other.readAll();
        EXPECT_TRUE(a.head.startsWith(c.status)) << a.head.toStdString();
        EXPECT_TRUE(other.state() == QAbstractSocket::UnconnectedState || !other.waitForReadyRead(5000))
            << "closed after its answer";
        EXPECT_TRUE(serves(*good, 2));
    }
}

// A user who opens a thousand HTTP sessions one after another keeps no one
// else out: beyond his share his idlest sessions end, and another user logs
// in as ever.
TEST(ServerLimits, OneUsersThousandHttpSessionsKeepNoOtherUserOut)
{
    ServerOptions o; // the limits as they stand
    LimitedServer f(o);
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    QList<QByteArray> tokens;
    for (int i = 0; i < 1000; ++i) {
        const HttpAnswer a = exchange(s, R"({"id":1,"call":"TTest.Login","params":["clerk"]})");
        ASSERT_TRUE(a.head.startsWith("HTTP/1.1 200")) << i << ": " << a.head.toStdString();
        tokens << a.token();
    }
    EXPECT_EQ(f.server.sessionCount(), o.maxHttpSessionsPerUser);
    auto admin = f.connect(Transport::Http);
    EXPECT_TRUE(serves(*admin, 5));
    const QByteArray version = R"({"id":2,"call":"TTest.Version","params":[]})";
    EXPECT_TRUE(exchange(s, version, tokens.last()).body.contains("5.0.23")) << "his latest session serves him";
    EXPECT_TRUE(exchange(s, version, tokens.first()).head.startsWith("HTTP/1.1 401")) << "his first has ended";
}

// A logged-in peer over plain TCP frames or HTTP, on a socket of the
// system's written and read by hand: it may send part of a message, and
// still reads what the server said before closing on it.
class Peer
{
public:
    Peer(quint16 port, bool http) : m_http(http)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Room for a whole large message in the system's buffers, so that it
        // leaves at once whenever the server reads.
        const int sendBuffer = 256 * 1024;
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        const timeval limit{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
    }
    ~Peer() { hangUp(); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    bool login()
    {
        send(wrap(R"({"id":1,"call":"TTest.Login","params":["admin"]})"));
        const HttpAnswer a = answer(10000);
        if (m_http)
            m_token = a.token();
        return m_connected && a.body.contains(R"("ok":true)") && (!m_http || !m_token.isEmpty());
    }
    // Takes the session of another peer (HTTP).
    void useSessionOf(const Peer &other) { m_token = other.m_token; }
    // A request as this peer's transport carries it.
    QByteArray wrap(const QByteArray &json) const { return m_http ? httpRequest(json, m_token) : frameMessage(json); }
    void send(const QByteArray &bytes)
    {
        for (qsizetype at = 0; m_fd >= 0 && at < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return; // the server closed on it
            at += n;
        }
    }
    // The next answer (a frame's message is its body), or none within the time.
    HttpAnswer answer(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        HttpAnswer a;
        QByteArray message;
        for (;;) {
            if (m_http ? takeHttpAnswer(&m_in, &a) : m_frames.next(&message) == FrameReader::Status::Message) {
                if (!m_http)
                    a.body = message;
                return a;
            }
            if (!receive(deadline) || deadline.hasExpired())
                return {};
        }
    }
    // Whether the server closed the connection within the time; what it sent
    // before that is read into the answers.
    bool closedByServer(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (!receive(deadline))
                return m_gone;
        }
        return false;
    }
    void hangUp()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    // Reads what comes within the time; false once the connection ended.
    bool receive(const QDeadlineTimer &deadline)
    {
        if (m_fd < 0 || m_gone)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime()))) <= 0)
            return true;
        char buffer[64 * 1024];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            m_gone = true;
            return false;
        }
        if (m_http)
            m_in.append(buffer, n);
        else
            m_frames.append(QByteArray(buffer, n));
        return true;
    }

    bool m_http;
    int m_fd = -1;
    bool m_connected = false;
    bool m_gone = false;
    QByteArray m_token;
    QByteArray m_in;
    FrameReader m_frames;
};

// A logged-in peer that sends the start of a large message and then a few
// bytes now and then holds its share of the budget of large messages only
// while it keeps the least pace: then it is refused and closed, and another
// peer's large message, waiting unread for that room, is read and answered.
// Without the least pace, it holds the room for as long as it trickles.
TEST(ServerLimits, ATricklingLargeMessageGivesItsRoomBack)
{
    struct Case
    {
        const char *what;
        bool http;
        qint64 minRate; // bytes a second
    };
    const Case cases[] = {
        {"frames", false, 4 * 1024},
        {"HTTP", true, 4 * 1024},
        {"frames, no least pace", false, 0},
        {"HTTP, no least pace", true, 0},
    };
    const QByteArray text(100 * 1024, 'x');
    const QByteArray echo = R"({"id":2,"call":"TTest.Echo","params":[")" + text + R"("]})";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ServerOptions o;
        o.maxLargeMessagesBytes = 150 * 1024; // room for one of them
        o.largeMessageMinBytesPerSecond = c.minRate;
        o.largeMessageWindowMs = 500;
        LimitedServer f(o);
        const quint16 port = c.http ? f.server.httpPort() : f.server.tcpPort();
        Peer trickling(port, c.http);
        Peer waiting(port, c.http);
        ASSERT_TRUE(trickling.login());
        ASSERT_TRUE(waiting.login());
        const QByteArray slow = trickling.wrap(echo);
        qsizetype sent = slow.size() - echo.size() + 10;
        trickling.send(slow.left(sent));
        ASSERT_TRUE(testsupport::waitFor([&] { return f.server.largeMessageBytes() == echo.size(); }));
        waiting.send(waiting.wrap(echo));

        // A few bytes a tenth of a second, far under the pace asked (the
        // stall limit, 30 s, never closes it).
        HttpAnswer answered;
        const QDeadlineTimer deadline(c.minRate > 0 ? 30000 : 4 * o.largeMessageWindowMs);
        while (answered.body.isEmpty() && !deadline.hasExpired()) {
            trickling.send(slow.mid(sent, 5));
            sent += 5;
            answered = waiting.answer(100);
        }
        if (c.minRate > 0) {
            EXPECT_TRUE(answered.body.contains(text)) << "the waiting message read once the room went back";
            ASSERT_TRUE(trickling.closedByServer(10000));
            const HttpAnswer refusal = trickling.answer(0);
            EXPECT_TRUE(refusal.body.contains("Message too slow: a message above 64 KiB must come at 4 KiB a second"))
                << refusal.body.toStdString();
            EXPECT_TRUE(refusal.body.contains(R"("ok":false)")) << refusal.body.toStdString();
            EXPECT_EQ(refusal.head.startsWith("HTTP/1.1 408"), c.http) << refusal.head.toStdString();
        } else {
            EXPECT_TRUE(answered.body.isEmpty()) << "no room while the trickling one holds it";
            EXPECT_FALSE(trickling.closedByServer(0));
            EXPECT_EQ(f.server.largeMessageBytes(), echo.size());
            trickling.hangUp(); // its room goes with its connection
            EXPECT_TRUE(waiting.answer(10000).body.contains(text));
        }
        EXPECT_TRUE(testsupport::waitFor([&] { return f.server.largeMessageBytes() == 0; }));
        // The waiting peer goes on as ever.
        waiting.send(waiting.wrap(R"({"id":3,"call":"TTest.Version","params":[]})"));
        EXPECT_TRUE(waiting.answer(10000).body.contains("5.0.23"));
    }
}

// A large HTTP body is read in its session's turn, on the pool, not where
// the connection's bytes are read: one sent while its session's call runs
// is answered after that call, even when it cannot be read (a networking
// thread reading it would have refused it at once).
TEST(ServerLimits, ALargeHttpBodyIsReadInItsSessionsTurn)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        QByteArray answer; // in the answer's body
    };
    const QByteArray text(200 * 1024, 'y');
    const Case cases[] = {
        {"malformed", R"({"id":2,"call":"TTest.Echo","params":[")" + text + R"("]})" + "}",
         "Malformed message: a JSON object expected"},
        {"a call", R"({"id":2,"call":"TTest.Echo","params":[")" + text + R"("]})", text},
    };
    LimitedServer f(ServerOptions{});
    Peer running(f.server.httpPort(), true);
    ASSERT_TRUE(running.login());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Peer other(f.server.httpPort(), true); // another connection of the same session
        other.useSessionOf(running);
        remotetest::TTest::busyEnd = false;
        struct EndBusy // whatever fails below
        {
            ~EndBusy() { remotetest::TTest::busyEnd = true; }
        } endBusy;
        running.send(running.wrap(R"({"id":1,"call":"TTest.Busy","params":[60000]})"));
        ASSERT_TRUE(testsupport::waitFor([] { return remotetest::TTest::busyNow == 1; }));
        other.send(other.wrap(c.body));
        ASSERT_TRUE(testsupport::waitFor([&] { return f.server.heldBytes() >= c.body.size(); }))
            << "the body read, and waiting";
        EXPECT_TRUE(other.answer(300).head.isEmpty()) << "nothing before the call running ends";
        remotetest::TTest::busyEnd = true;
        EXPECT_TRUE(running.answer(10000).body.contains(R"("ok":true)"));
        EXPECT_TRUE(other.answer(10000).body.contains(c.answer));
    }
    // The session serves small calls on either connection as ever.
    running.send(running.wrap(R"({"id":3,"call":"TTest.Version","params":[]})"));
    EXPECT_TRUE(running.answer(10000).body.contains("5.0.23"));
}

} // namespace
