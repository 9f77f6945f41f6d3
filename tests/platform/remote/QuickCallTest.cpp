// Quick methods, answered on the networking thread: served while every thread
// of the pool is held, refused for the same reasons as any call, never ahead
// of a call of their own session sent before them, and never beside another
// call of their session, even one sent over another HTTP connection.
#include "TestServerClass.h"
#include "support/TestSupport.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "support/TransportNames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <thread>

using namespace remote;
using remotetest::ServerFixture;
using remotetest::TTest;

namespace {

// With one pool thread, a single blocked call is enough to hold the whole pool.
ServerOptions onePoolThread()
{
    ServerOptions o = remotetest::TlsAndPlain();
    o.threads = 1;
    return o;
}

// The parameter is the transport under test. The plain TESTs of the same suite name further down
// do not use this class and pick their transport themselves.
class QuickCalls : public ::testing::TestWithParam<Transport>
{};

// One request over a plain HTTP connection kept alive; the answer's body, and
// the session's token in *token (sent back when given).
QJsonObject httpCall(QTcpSocket &s, const QByteArray &body, QByteArray *token)
{
    QByteArray head = "POST /halvoran HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n";
    // An empty token sends no session header, so the server starts a new session. The token it
    // answers with is stored in *token and joins later requests to that session.
    if (!token->isEmpty())
        head += QByteArray(SessionHeader) + ": " + *token + "\r\n";
    s.write(head + "\r\n" + body);
    QByteArray got;
    qsizetype end = -1;
    qsizetype length = -1;
    // Runs until the blank line has come and the whole body after it. With the head ending at 120
    // and a length of 30, 154 bytes are needed, the 4 being the blank line itself.
    while (end < 0 || got.size() < end + 4 + length) {
        // Ten seconds without data give an empty object, which callers see as a call whose "ok" is
        // false.
        if (!s.waitForReadyRead(10000))
            return {};
        got += s.readAll();
        end = got.indexOf("\r\n\r\n");
        // The head is parsed once, as soon as its end is in. Later rounds find length set and only
        // wait for the rest of the body.
        if (end >= 0 && length < 0) {
            for (const QByteArray &line : got.left(end).split('\n')) {
                // Header names are matched in lower case, while the token's value is cut from the
                // original line so that its letters keep their case.
                const QByteArray l = line.trimmed().toLower();
                if (l.startsWith("content-length:"))
                    length = l.mid(15).trimmed().toLongLong();
                else if (l.startsWith(QByteArray(SessionHeader).toLower() + ":"))
                    *token = line.trimmed().mid(qsizetype(sizeof SessionHeader)).trimmed();
            }
        }
    }
    return QJsonDocument::fromJson(got.mid(end + 4, length)).object();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Remote, QuickCalls, ::testing::Values(Transport::Tcp, Transport::Http),
                         testsupport::TransportName);

// TTest.Wait occupies the only pool thread while three other sessions (admin, clerk and one not
// logged in) go through the table. A call that needed the pool could not be answered before Wait
// ended, and by then TTest::waiting would no longer be set.
TEST_P(QuickCalls, AreAnsweredAndRefusedWhileTheOnlyPoolThreadIsHeld)
{
    ServerFixture f(onePoolThread());
    // The three sessions and the clerk's login are set up before the pool is held, so none of this
    // can get stuck behind the blocked call.
    auto admin = f.connect(GetParam());
    auto clerk = f.connect(GetParam(), false);
    ASSERT_TRUE(clerk->call("TTest.Login", {QStringLiteral("clerk")}).result.toBool());
    auto anonymous = f.connect(GetParam(), false);

    // Another session's call holds the pool's one thread until released.
    CallResult waited;
    std::thread holder([&] { waited = f.connect(GetParam())->call("TTest.Wait"); });
    // Only once Wait is really running is the pool's thread taken; calls made earlier would prove
    // nothing.
    ASSERT_TRUE(testsupport::waitFor([] { return TTest::waiting.load(); }));

    struct Case
    {
        RemoteConnection *client;
        const char *method;
        QVariantList params;
        QVariant result; // when it succeeds
        const char *error; // the start of its error otherwise
    };
    // Ping answers its parameter plus one: 41 gives 42, and the smallest int gives -2147483647.
    // The largest int has no successor that fits, so that row expects a bad result. The smallest
    // int is written as a subtraction because 2147483648 is not an int literal. Text, int64 and
    // float are refused rather than converted, even where the text reads as a number.
    const Case cases[] = {
        {admin.get(), "TTest.Ping", {41}, 42, nullptr},
        {admin.get(), "ttest.ping", {-2147483647 - 1}, -2147483647, nullptr},
        {admin.get(), "TTest.Ping", {2147483647}, {}, "TTest.Ping answered a bad result"},
        {admin.get(), "TTest.Ping", {QStringLiteral("41")}, {}, "Parameter 1 of TTest.Ping: int expected, text given"},
        {admin.get(), "TTest.Ping", {qlonglong(1) << 40}, {}, "Parameter 1 of TTest.Ping: int expected, int64 given"},
        {admin.get(), "TTest.Ping", {2.5}, {}, "Parameter 1 of TTest.Ping: int expected, float given"},
        {admin.get(), "TTest.Ping", {}, {}, "TTest.Ping expects 1 parameters, 0 given"},
        {admin.get(), "TTest.Ping", {1, 2}, {}, "TTest.Ping expects 1 parameters, 2 given"},
        {admin.get(), "TTest.Trail", {}, QString(), nullptr},
        {clerk.get(), "TTest.Ping", {1}, {}, "No right to ping"},
        {anonymous.get(), "TTest.Ping", {1}, {}, "Login required: TTest.Ping may not be called"},
        {anonymous.get(), "TTest.Trail", {}, {}, "Login required: TTest.Trail may not be called"},
    };
    for (const Case &k : cases) {
        // k refers into the array itself, so its address less the array's start is the row's index
        // in the trace.
        SCOPED_TRACE(std::string(k.method) + " case " + std::to_string(&k - cases));
        const CallResult r = k.client->call(k.method, k.params);
        if (k.error) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.error.startsWith(QLatin1String(k.error))) << r.error.toStdString();
        } else {
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.result, k.result);
        }
        // Checked after each answer: Wait must still be inside its call, so the answer came
        // without the pool.
        EXPECT_TRUE(TTest::waiting) << "answered only once the pool's thread was free";
    }
    // Released before the join, or the join would last until Wait gave up by itself and answered
    // false.
    TTest::gate.release();
    holder.join();
    ASSERT_TRUE(waited.ok) << waited.error.toStdString();
    EXPECT_TRUE(waited.result.toBool()) << "the long call was released, not timed out";
}

// A raw socket is used so that all nine requests can be on their way before the first answer is
// read.
TEST(QuickCalls, WaitForTheCallsOfTheirSessionSentBeforeThem)
{
    ServerFixture f;
    // The counter is static and shared by the tests of this process, so the change is compared,
    // not the value.
    const int overlapsBefore = TTest::overlaps;
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), f.server.tcpPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    // Each quick call stands behind a slower one: the first Trail behind Wait, the second behind
    // SlowAppend, Ping behind Delayed. The repeated id 7 must get an answer of its own.
    const char *requests[] = {
        R"({"id":0,"call":"TTest.Login","params":["admin"]})", R"({"id":1,"call":"TTest.Append","params":[1]})",
        R"({"id":2,"call":"TTest.Wait","params":[]})",         R"({"id":3,"call":"TTest.Trail","params":[]})",
        R"({"id":4,"call":"TTest.SlowAppend","params":[2]})",  R"({"id":5,"call":"TTest.Trail","params":[]})",
        R"({"id":6,"call":"TTest.Delayed","params":[100]})",   R"({"id":7,"call":"TTest.Ping","params":[7]})",
        R"({"id":7,"call":"TTest.Ping","params":[7]})", // the same request again
    };
    QByteArray burst;
    for (const char *r : requests)
        burst += frameMessage(QByteArray(r));
    s.write(burst);
    ASSERT_TRUE(testsupport::waitFor([] { return TTest::waiting.load(); }));
    TTest::gate.release();

    const int expectedIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 7};
    std::vector<QJsonObject> answers;
    FrameReader reader;
    QByteArray message;
    // Ends with nine answers or after ten seconds of silence. One read may hold several frames or
    // part of one, so the reader collects the bytes and the inner loop takes out each whole
    // message.
    while (answers.size() < std::size(expectedIds) && s.waitForReadyRead(10000)) {
        reader.append(s.readAll());
        while (reader.next(&message) == FrameReader::Status::Message)
            answers.push_back(QJsonDocument::fromJson(message).object());
    }
    ASSERT_EQ(answers.size(), std::size(expectedIds));
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].value("id").toInt(), expectedIds[i]) << "answer " << i;
        EXPECT_TRUE(answers[i].value("ok").toBool()) << answers[i].value("error").toString().toStdString();
    }
    const auto text = [&](int i) { return answers[size_t(i)].value("result").toObject().value("text").toString(); };
    // Ids and positions agree up to 7, so text(3) is the answer to id 3. Had the second Trail
    // overtaken SlowAppend, it would read "1," instead of "1,2,".
    EXPECT_EQ(text(3), QStringLiteral("1,"));
    EXPECT_EQ(text(5), QStringLiteral("1,2,"));
    EXPECT_TRUE(answers[2].value("result").toObject().value("bool").toBool()) << "the long call was released";
    EXPECT_EQ(answers[7].value("result").toObject().value("int").toInt(), 8);
    EXPECT_EQ(TTest::overlaps, overlapsBefore);
}

TEST(QuickCalls, NeverRunBesideAnotherCallOfTheirSessionFromAnotherConnection)
{
    // Two connections of one HTTP session at once: slow appends over one,
    // quick reads of the trail over the other. Each read sees a whole trail
    // of the appends made so far, and no call of the session ran beside another.
    ServerFixture f;
    const int overlapsBefore = TTest::overlaps;
    // The login over the first connection fills the token; the second connection sends the same
    // token and so speaks for the same session.
    QByteArray token;
    QTcpSocket first;
    first.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
    ASSERT_TRUE(first.waitForConnected(5000));
    ASSERT_TRUE(httpCall(first, R"({"id":0,"call":"TTest.Login","params":["admin"]})", &token).value("ok").toBool());
    ASSERT_FALSE(token.isEmpty());

    constexpr int Appends = 60;
    std::atomic<bool> appending{true};
    // Written by the reader thread alone and read here only after the join, so it needs no lock.
    QStringList trails;
    std::thread reader([&] {
        QTcpSocket second;
        second.connectToHost(QStringLiteral("127.0.0.1"), f.server.httpPort());
        if (!second.waitForConnected(5000))
            return;
        QByteArray sameToken = token;
        while (appending) {
            const QJsonObject a = httpCall(second, R"({"id":1,"call":"TTest.Trail","params":[]})", &sameToken);
            // A failed call is kept as text starting with "failed: ", which cannot begin the
            // expected trail, so the check at the end reports it.
            trails.append(a.value("ok").toBool() ? a.value("result").toObject().value("text").toString()
                                                 : QStringLiteral("failed: ") + a.value("error").toString());
        }
    });
    QString expected;
    for (int i = 1; i <= Appends; ++i) {
        const QJsonObject a = httpCall(
            first, QStringLiteral(R"({"id":2,"call":"TTest.SlowAppend","params":[%1]})").arg(i).toUtf8(), &token);
        expected += QString::number(i) + QLatin1Char(',');
        EXPECT_EQ(a.value("result").toObject().value("text").toString(), expected);
    }
    // Cleared before the join, as the reader's loop ends on nothing else.
    appending = false;
    reader.join();
    ASSERT_FALSE(trails.isEmpty());
    // When a read falls between the appends is not known, so any beginning of the final trail is
    // accepted: "1,2," passes, while "1,3," has lost an append and fails.
    for (const QString &trail : trails)
        EXPECT_TRUE(expected.startsWith(trail)) << trail.toStdString();
    EXPECT_EQ(TTest::overlaps, overlapsBefore);
}
