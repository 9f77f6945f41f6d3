// TLS between the client and the server: the identity a server makes and
// reads back, the fingerprint a client pins, a client that refuses a server
// showing another certificate (or one of an authority for another host)
// before anything is sent, answers large and cut into small records read
// whole, idle connections the server closed taken up again, servers that
// never answer given up in time, plain bytes to a TLS port that get no
// answer while the server goes on, plain clients served where the options
// allow them, connections that end their handshake or login too late, and
// a client served while one address holds thousands of idle connections.
#include "TestServerClass.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/TlsIdentity.h"
#include "platform/remote/TlsStream.h"
#include "platform/remote/WireValue.h"
#include "support/LoopbackPair.h"
#include "support/TestSupport.h"
#include "support/TestTls.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace remote;
using remotetest::ServerFixture;
using remotetest::TTest;
using testsupport::TestTlsFingerprint;

namespace {

// Unlike TlsAndPlain, this does not turn allowPlain on, so the servers made with it are the ones
// that must turn plain clients away.
ServerOptions tlsOnly(ServerOptions o = {})
{
    return testsupport::TlsOptions(o);
}

// The TCP port is left at 0 for Transport::Http, which makes the client use the HTTP port. Nothing
// is set under trust, so a case starts from the defaults and fills in what it tests;
// ServerFixture::settings would set trust.plain from the server's options.
ConnectionSettings settingsFor(const RemoteServer &server, Transport t,
                               const QString &host = QStringLiteral("127.0.0.1"))
{
    ConnectionSettings s;
    s.kind = ConnectionKind::Network;
    s.host = host;
    s.tcpPort = t == Transport::Tcp ? server.tcpPort() : 0;
    s.httpPort = server.httpPort();
    s.timeoutMs = 10000;
    return s;
}

// A TLS server made by hand for one connection, on a thread of its own,
// that does what a case needs of it: it takes in all the client sends
// (Record), answers the first request with `answer` in TLS records of
// `recordBytes` plain bytes each (Answer), reads the request and never
// answers (Silent), never begins the handshake (NoHandshake), or says
// `answer` first and closes its side of the connection, as a server
// refusing it does (SpeakFirst).
class HandServer
{
public:
    enum class Act { Record, Answer, Silent, NoHandshake, SpeakFirst };

    // The socket is listening before the thread starts, so port() is ready when the constructor
    // returns and a client may connect at once. If listening fails, the port stays 0 and no thread
    // is made.
    HandServer(std::shared_ptr<const TlsServerContext> context, Act act, QByteArray answer = {}, int recordBytes = 0)
        : m_context(std::move(context)), m_act(act), m_answer(std::move(answer)), m_recordBytes(recordBytes)
    {
        sockaddr_in address{};
        m_listener = testsupport::ListenOnLoopback(4, &address);
        if (m_listener < 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->start();
    }
    ~HandServer()
    {
        // The order matters: the thread polls m_listener until it sees m_stop, so the descriptor
        // may be closed only after the thread has ended. Its polls last 100 ms at most, which
        // bounds the wait.
        m_stop = true;
        if (m_thread)
            m_thread->wait();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    // What the client sent once the handshake was done, when the
    // connection has ended (or after ten seconds).
    QByteArray received()
    {
        // m_received has no lock; waiting for the thread to finish is what allows it to be read
        // here. This does not set m_stop, so the client should have connected and closed by now,
        // or the wait lasts until the deadline in serve.
        if (m_thread)
            m_thread->wait();
        return m_received;
    }
    bool handshakeDone() const { return m_handshakeDone; }

private:
    // Waits a tenth of a second at most for `events`; false once stopped.
    bool wait(int fd, short events) const
    {
        // The outcome of the poll is not needed: callers try their TLS step again in either case,
        // and a step that still cannot go on asks to wait once more.
        pollfd p{fd, events, 0};
        ::poll(&p, 1, 100);
        return !m_stop;
    }

    void serve()
    {
        pollfd p{m_listener, POLLIN, 0};
        // There is no deadline before a client connects; m_stop is what ends this loop when none
        // comes.
        while (::poll(&p, 1, 100) == 0)
            if (m_stop)
                return;
        // Non-blocking, so that a TLS step that cannot go on returns to the loops below, where
        // m_stop and the deadline are looked at. A blocking read could hold the destructor up.
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // The ten seconds begin with the connection and cover both the handshake and the reading
        // after it.
        const QDeadlineTimer deadline(10000);
        // The connection is accepted and held open with its bytes unread, so the client has to
        // give up by its own timeout.
        if (m_act == Act::NoHandshake) {
            while (!m_stop && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::close(fd);
            return;
        }
        TlsStream tls(m_context, fd);
        // A handshake takes several steps, and each unfinished one says whether it waits to read
        // or to write. A failure, a stop or the deadline closes the connection and leaves
        // m_handshakeDone false.
        for (TlsStream::Step step; (step = tls.accept()) != TlsStream::Step::Done;)
            if (step == TlsStream::Step::Failed || !wait(fd, step == TlsStream::Step::WantWrite ? POLLOUT : POLLIN)
                || deadline.hasExpired()) {
                ::close(fd);
                return;
            }
        m_handshakeDone = true;
        if (m_act == Act::SpeakFirst) { // and then closes its side, as the server refusing a plain connection does
            // Only the sending side is closed afterwards. Closing the socket outright with the
            // client's bytes unread could reset the connection and lose the answer on its way, so
            // the loop below goes on reading.
            send(tls, fd, frameMessage(m_answer), 0);
            ::shutdown(fd, SHUT_WR);
        }
        FrameReader frames;
        QByteArray request;
        char buffer[4096];
        while (!deadline.hasExpired() && !m_stop) {
            const qint64 got = tls.read(buffer, sizeof buffer);
            // Also how the loop learns that the client has gone, which is the usual end of a
            // Record case.
            if (got == TlsStream::Broken)
                break;
            if (got == TlsStream::WouldBlock) {
                wait(fd, POLLIN);
                continue;
            }
            // Kept as decrypted bytes, whole frames or not, so that a test can tell that nothing
            // at all was sent.
            m_received.append(buffer, got);
            frames.append(QByteArray(buffer, got));
            // The frame reader gathers the pieces, and the answer goes out only when a request is
            // complete. In the other acts next is not called and the bytes are just taken in.
            if (m_act == Act::Answer && frames.next(&request) == FrameReader::Status::Message)
                send(tls, fd, frameMessage(m_answer), m_recordBytes);
        }
        ::close(fd);
    }

    // Sends `data` in records of `recordBytes` each (0: as few as may be).
    void send(TlsStream &tls, int fd, const QByteArray &data, int recordBytes)
    {
        // Writes a slice at a time: 10 bytes with recordBytes 3 go out as 3, 3, 3 and 1. After
        // WouldBlock the position has not moved, so the retry passes the same pointer and length,
        // as OpenSSL asks of a repeated write.
        for (qsizetype at = 0; at < data.size() && !m_stop;) {
            const qint64 n =
                tls.write(data.constData() + at,
                          recordBytes > 0 ? qMin<qsizetype>(recordBytes, data.size() - at) : data.size() - at);
            if (n == TlsStream::Broken)
                return;
            if (n == TlsStream::WouldBlock)
                wait(fd, POLLOUT);
            at += qMax<qint64>(n, 0);
        }
    }

    std::shared_ptr<const TlsServerContext> m_context;
    Act m_act;
    QByteArray m_answer;
    int m_recordBytes;
    int m_listener = -1;
    quint16 m_port = 0;
    // The two flags are atomic because they cross between the test's thread and the server's while
    // both run; the listener, port and answer are set before the thread starts.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_handshakeDone{false};
    QByteArray m_received;
    std::unique_ptr<QThread> m_thread; // a QThread: OpenSSL's state of it is freed as it finishes
};

// A client's settings for the hand-made server.
ConnectionSettings handSettings(const HandServer &server, int timeoutMs = 10000)
{
    // HandServer speaks frames and no HTTP, so there is no HTTP port to offer. It also takes a
    // single connection, so each client needs a HandServer of its own.
    ConnectionSettings s;
    s.kind = ConnectionKind::Network;
    s.host = QStringLiteral("127.0.0.1");
    s.tcpPort = server.port();
    s.httpPort = 0;
    s.timeoutMs = timeoutMs;
    return s;
}

// The server's answer to the client's first call, with `result`.
QByteArray firstAnswer(const QVariant &result)
{
    // The result is put in the same wire form a real server uses, so the client decodes it as it
    // would any other.
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), 1},
                                     {QStringLiteral("ok"), true},
                                     {QStringLiteral("result"), encodeValue(result)}})
        .toJson(QJsonDocument::Compact);
}

// Writes `pem` to `file`.
void writeFile(const QString &file, const QByteArray &pem)
{
    QFile out(file);
    // A fatal assertion in a helper leaves the helper and not the test, which then goes on with a
    // missing file. The file is flushed and closed as `out` goes out of scope, before a client
    // reads it.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pem);
}

// True once the peer has closed `socket` (nothing more will come).
bool closedByPeer(QTcpSocket &socket, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // Waiting on the socket also drives it, so no event loop is needed to notice the close.
        // The wait is kept at 1 ms or more, and what arrives is read and dropped so that only the
        // end of the connection counts.
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        socket.readAll();
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

} // namespace

TEST(TlsIdentity, MadeIdentityReadsBackWithItsFingerprintAndAnOwnerOnlyKey)
{
    TlsIdentity made;
    QString error;
    ASSERT_TRUE(makeSelfSignedIdentity({QStringLiteral("clinic-server"), QStringLiteral("localhost")},
                                       {QStringLiteral("127.0.0.1"), QStringLiteral("::1")}, &made, &error))
        << error.toStdString();
    // Qt reads the certificate on its own, which checks the identity against a second reader. The
    // first name given has to be the common name, and the digest of 32 bytes becomes 95
    // characters: 64 hexadecimal digits and 31 colons.
    const QSslCertificate cert(made.certificatePem, QSsl::Pem);
    ASSERT_FALSE(cert.isNull());
    EXPECT_EQ(certificateFingerprint(made.certificatePem),
              QString::fromLatin1(cert.digest(QCryptographicHash::Sha256).toHex(':').toUpper()));
    EXPECT_EQ(cert.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("clinic-server")});
    const auto names = cert.subjectAlternativeNames();
    EXPECT_TRUE(names.values(QSsl::DnsEntry).contains(QStringLiteral("localhost")));
    EXPECT_TRUE(names.values(QSsl::IpAddressEntry).contains(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(cert.expiryDate() > QDateTime::currentDateTimeUtc().addYears(9));

    QTemporaryDir dir;
    const QString certFile = dir.filePath(QStringLiteral("server.crt"));
    const QString keyFile = dir.filePath(QStringLiteral("server.key"));
    ASSERT_TRUE(writeIdentity(made, certFile, keyFile, &error)) << error.toStdString();
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
    // The mask leaves the permission bits, and 0600 lets the owner read and write and nobody else
    // do either.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    TlsIdentity read;
    ASSERT_TRUE(readIdentity(certFile, keyFile, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.certificatePem, made.certificatePem);
    EXPECT_EQ(read.keyPem, made.keyPem);

    // A key of another pair, and files that hold no PEM, are refused.
    const TlsIdentity other = testsupport::MakeTestIdentity();
    // writeIdentity stores the two parts without comparing them, so a key that does not match has
    // to be found when the files are read back.
    ASSERT_TRUE(writeIdentity({made.certificatePem, other.keyPem}, certFile, keyFile, &error));
    EXPECT_FALSE(readIdentity(certFile, keyFile, &read, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not the key"))) << error.toStdString();
    ASSERT_TRUE(writeIdentity({"no certificate", made.keyPem}, certFile, keyFile, &error));
    EXPECT_FALSE(readIdentity(certFile, keyFile, &read, &error));
    EXPECT_FALSE(TlsServerContext::make({"no certificate", made.keyPem}, &error));
    EXPECT_FALSE(readIdentity(dir.filePath(QStringLiteral("missing.crt")), keyFile, &read, &error));
}

TEST(TlsIdentity, FingerprintsAreReadAsPeopleAndProgramsWriteThem)
{
    const QByteArray bytes = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const QString common = QStringLiteral("00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:"
                                          "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(fingerprintText(bytes), common);
    // Upper or lower case, colons, spaces or no separators give the same 32 bytes. Dropping the
    // last 3 characters takes ":FF" away and leaves 31 bytes. The Arabic-Indic zero counts as a
    // digit in Unicode, so a parser that asked only for a digit would let it through.
    const struct
    {
        QString text;
        bool valid;
    } cases[] = {
        {common, true},
        {common.toLower(), true},
        {QString(common).remove(QLatin1Char(':')), true},
        {QStringLiteral(" ") + QString(common).replace(QLatin1Char(':'), QLatin1Char(' ')) + QStringLiteral("\n"),
         true},
        {common.left(common.size() - 3), false}, // a byte short
        {common + QStringLiteral(":00"), false}, // a byte over
        {QString(common).replace(0, 1, QLatin1Char('g')), false},
        {QString(common).replace(0, 1, QChar(0x0660)), false}, // an Arabic-Indic digit
        {QString(), false},
    };
    for (const auto &c : cases) {
        const QByteArray read = fingerprintBytes(c.text);
        EXPECT_EQ(read == bytes, c.valid) << c.text.toStdString();
        // A refused text must give an empty array and not the bytes read up to the mistake, since
        // callers can tell a failure by that alone.
        EXPECT_EQ(read.isEmpty(), !c.valid) << c.text.toStdString();
    }
}

class TlsTransports : public ::testing::TestWithParam<Transport>
{};
INSTANTIATE_TEST_SUITE_P(Remote, TlsTransports, ::testing::Values(Transport::Tcp, Transport::Http),
                         [](const auto &info) { return info.param == Transport::Tcp ? "Tcp" : "Http"; });

TEST_P(TlsTransports, ClientTrustsOnlyTheCertificateItPinnedAndSendsNothingToAnother)
{
    ServerFixture f(tlsOnly());
    ASSERT_TRUE(f.started);
    const QString served = TestTlsFingerprint();
    const TlsIdentity other = testsupport::MakeTestIdentity();
    const QString otherFingerprint = certificateFingerprint(other.certificatePem);
    // The counter is static and goes on from test to test in one process, so it starts again here.
    TTest::logins = 0;

    // An empty fingerprint falls back on the one in the environment. "12:34" is refused too, but
    // it pins no certificate, so it is not reported as a changed one.
    struct Case
    {
        const char *name;
        QString fingerprint;
        bool plain;
        bool opens;
        bool changed;
    } cases[] = {
        {"the certificate served, given in the settings", served, false, true, false},
        {"the certificate served, as the environment gives it", QString(), false, true, false},
        {"another certificate", otherFingerprint, false, false, true},
        {"not a fingerprint", QStringLiteral("12:34"), false, false, false},
        {"plain, to a server that allows none", served, true, false, false},
    };
    // Runs through 1 and 2 with the first two cases and stays at 2 for the three refused ones, so
    // a login that slipped through in a later case would show.
    int expectedLogins = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionSettings s = settingsFor(f.server, GetParam());
        s.trust.fingerprint = c.fingerprint;
        s.trust.plain = c.plain;
        RemoteConnection conn(s);
        QString error;
        // Opening alone does not settle it: a plain client may connect before the server turns it
        // away, so the login has to succeed as well.
        const bool opened = conn.open(&error) && conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool();
        EXPECT_EQ(opened, c.opens) << error.toStdString();
        EXPECT_EQ(conn.certificateChanged(), c.changed);
        // The certificate is known even when it is refused, so the user can be shown it. A plain
        // connection sees none.
        if (!c.plain) {
            EXPECT_EQ(conn.serverFingerprint(), served);
        }
        if (c.changed) {
            EXPECT_TRUE(error.contains(otherFingerprint) && error.contains(served)) << error.toStdString();
        }
        if (c.opens)
            ++expectedLogins;
        // Only the logins of trusted connections reached the server.
        EXPECT_EQ(TTest::logins.load(), expectedLogins);
    }
}

TEST_P(TlsTransports, FirstConnectionAsksAndAnAnswerOfYesIsKept)
{
    ServerFixture f(tlsOnly());
    ASSERT_TRUE(f.started);
    // With the variable gone and no fingerprint in the settings, the client has nothing to compare
    // with and must ask. The old value is put back at the end for the tests that rely on it.
    const QByteArray environment = qgetenv(FingerprintVariable);
    qunsetenv(FingerprintVariable);
    for (const bool yes : {false, true}) {
        ConnectionSettings s = settingsFor(f.server, GetParam());
        // Declared before the connection, so the callback's reference outlives its user, and made
        // anew in each round, so the questions of one round are not counted in the next.
        QStringList asked;
        s.trust.askTrust = [&asked, yes](const QString &fingerprint) {
            asked.append(fingerprint);
            return yes;
        };
        RemoteConnection conn(s);
        QString error;
        EXPECT_EQ(conn.open(&error) && conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool(), yes)
            << error.toStdString();
        // One question covers both the opening and the login, whatever the answer was.
        EXPECT_EQ(asked, QStringList{TestTlsFingerprint()});
        if (yes) { // trusted from then on: a new connection asks no more
            // The same object is opened again, and the answer it was given before still holds, so
            // the count stays at 1.
            conn.close();
            ASSERT_TRUE(conn.open(&error)) << error.toStdString();
            EXPECT_TRUE(conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
            EXPECT_EQ(asked.size(), 1);
        }
    }
    // Without a question to ask, an unknown server is refused.
    RemoteConnection silent(settingsFor(f.server, GetParam()));
    QString error;
    // The yes given above belonged to another connection object and does not carry over to this
    // one. The error has to name the fingerprint, so that a user can compare it.
    EXPECT_FALSE(silent.open(&error));
    EXPECT_TRUE(error.contains(TestTlsFingerprint())) << error.toStdString();
    qputenv(FingerprintVariable, environment);
}

TEST_P(TlsTransports, ClientGivenAnAuthorityChecksTheServerAgainstItAndItsHost)
{
    QTemporaryDir dir;
    const auto identity = [](const QStringList &names, const QStringList &addresses) {
        TlsIdentity made;
        QString error;
        EXPECT_TRUE(makeSelfSignedIdentity(names, addresses, &made, &error)) << error.toStdString();
        return made;
    };
    const TlsIdentity served = testsupport::TestIdentity(); // localhost and 127.0.0.1
    const TlsIdentity nameOnly = identity({QStringLiteral("localhost")}, {});
    const TlsIdentity elsewhere = identity({QStringLiteral("clinic-server.example")}, {QStringLiteral("10.1.2.3")});
    const QString ownAuthority = dir.filePath(QStringLiteral("served.pem"));
    const QString otherAuthority = dir.filePath(QStringLiteral("other.pem"));
    const QString nameOnlyAuthority = dir.filePath(QStringLiteral("name-only.pem"));
    const QString elsewhereAuthority = dir.filePath(QStringLiteral("elsewhere.pem"));
    // A self-signed certificate is its own issuer, so the certificate file itself can serve as the
    // authority that the client checks against.
    writeFile(ownAuthority, served.certificatePem);
    writeFile(otherAuthority, testsupport::MakeTestIdentity().certificatePem);
    writeFile(nameOnlyAuthority, nameOnly.certificatePem);
    writeFile(elsewhereAuthority, elsewhere.certificatePem);
    const struct
    {
        const char *name;
        const TlsIdentity &served;
        QString authority;
        QString host;
        bool opens;
    } cases[] = {
        {"its own authority, by address", served, ownAuthority, QStringLiteral("127.0.0.1"), true},
        {"its own authority, by name", served, ownAuthority, QStringLiteral("localhost"), true},
        {"another authority", served, otherAuthority, QStringLiteral("127.0.0.1"), false},
        {"no authority file", served, dir.filePath(QStringLiteral("missing.pem")), QStringLiteral("127.0.0.1"), false},
        {"issued for the name connected to", nameOnly, nameOnlyAuthority, QStringLiteral("localhost"), true},
        {"issued for a name, reached by address", nameOnly, nameOnlyAuthority, QStringLiteral("127.0.0.1"), false},
        {"issued for another host, by name", elsewhere, elsewhereAuthority, QStringLiteral("localhost"), false},
        {"issued for another host, by address", elsewhere, elsewhereAuthority, QStringLiteral("127.0.0.1"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ServerOptions o;
        // Each case needs a server of its own, since the certificate is part of the context the
        // server starts with.
        o.tls = TlsServerContext::make(c.served, &error);
        ASSERT_TRUE(o.tls) << error.toStdString();
        ServerFixture f(o);
        ASSERT_TRUE(f.started);
        TTest::logins = 0;
        ConnectionSettings s = settingsFor(f.server, GetParam(), c.host);
        s.trust.caFile = c.authority;
        s.trust.fingerprint = QStringLiteral("00"); // not asked: the authority decides
        RemoteConnection conn(s);
        EXPECT_EQ(conn.open(&error) && conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool(), c.opens)
            << error.toStdString();
        EXPECT_EQ(TTest::logins.load(), c.opens ? 1 : 0) << "nothing reaches a server not trusted";
        // When the authority file is missing the failure is about the file, so this wording is
        // expected only where the file exists.
        if (!c.opens && QFile::exists(c.authority)) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot connect securely"))) << error.toStdString();
        }
    }
}

TEST_P(TlsTransports, LargeAnswersComeWhole)
{
    ServerFixture f(tlsOnly());
    ASSERT_TRUE(f.started);
    auto client = f.connect(GetParam());
    // A TLS record holds at most 16384 bytes of plain data. The middle sizes lie just below and
    // just above that, 16344 and 16385, and the last one needs hundreds of records.
    for (const qsizetype size : {qsizetype(0), qsizetype(100), qsizetype(16 * 1024 - 40), qsizetype(16 * 1024 + 1),
                                 qsizetype(6 * 1024 * 1024)}) {
        QString text(size, Qt::Uninitialized);
        // Each run of 26 letters is a full shuffle, as 7 and 26 share no factor, and i / 26 shifts
        // the next run by one: index 0 gives a, 1 gives h, 26 gives b. A piece lost or put in the
        // wrong place is therefore likely to show.
        for (qsizetype i = 0; i < size; ++i)
            text[i] = QLatin1Char(char('a' + (i * 7 + i / 26) % 26));
        const CallResult r = client->call("TTest.Echo", {text});
        ASSERT_TRUE(r.ok) << size << ": " << r.error.toStdString();
        EXPECT_TRUE(r.result.toString() == text) << size;
    }
    // And a small one after them, on the same connection.
    EXPECT_EQ(client->call("TTest.Echo", {qint64(5)}).result, QVariant(qint64(5)));
}

TEST_P(TlsTransports, AConnectionTheServerClosedWhileIdleIsMadeAgain)
{
    ServerOptions o;
    o.loginIdleMs = 300;
    ServerFixture f(tlsOnly(o));
    ASSERT_TRUE(f.started);
    // The server ends a TCP connection idle before login, and an HTTP
    // connection idle between requests (its session, a user's, stays).
    const bool http = GetParam() == Transport::Http;
    // The second argument is whether to log in. The TCP client must not, or the idle limit before
    // login would no longer apply to it; the HTTP client does, so that it has a session to keep.
    auto conn = f.connect(GetParam(), http);
    for (int round = 0; round < 3; ++round) {
        const CallResult r = conn->call("TTest.Version");
        ASSERT_TRUE(r.ok) << round << ": " << r.error.toStdString();
        // Exactly one: the call made a new connection after the server had dropped the last. This
        // has to be read before the 300 ms of idling are over.
        EXPECT_EQ(f.server.connectionCount(), 1);
        ASSERT_TRUE(testsupport::waitFor([&] { return f.server.connectionCount() == 0; }));
    }
    if (http) {
        // SetValue, unlike Version, is not registered for use before login. Its success on a new
        // connection shows that the session outlived the old one.
        EXPECT_TRUE(conn->call("TTest.SetValue", {qint64(4)}).ok);
    }
}

TEST(Tls, AClientSendsNothingToAServerItDoesNotTrust)
{
    QTemporaryDir dir;
    const QString otherAuthority = dir.filePath(QStringLiteral("other.pem"));
    writeFile(otherAuthority, testsupport::MakeTestIdentity().certificatePem);
    const QString served = TestTlsFingerprint();
    const QString otherFingerprint = certificateFingerprint(testsupport::MakeTestIdentity().certificatePem);
    // The environment's fingerprint would otherwise answer for the cases that give none, and the
    // question would not be asked.
    const QByteArray environment = qgetenv(FingerprintVariable);
    qunsetenv(FingerprintVariable);
    const struct
    {
        const char *name;
        QString fingerprint;
        bool ask; // askTrust is set, and answers no
        QString authority;
        bool sends;
    } cases[] = {
        {"the certificate served, pinned", served, false, QString(), true},
        {"another certificate pinned", otherFingerprint, false, QString(), false},
        {"asked, and told no", QString(), true, QString(), false},
        {"an authority that issued another certificate", QString(), false, otherAuthority, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HandServer server(testsupport::TestTlsContext(), HandServer::Act::Record);
        QStringList asked;
        {
            // The server in Record mode never answers, so the one call that gets through waits out
            // the whole timeout; half a second keeps that short.
            ConnectionSettings s = handSettings(server, 500);
            s.trust.fingerprint = c.fingerprint;
            s.trust.caFile = c.authority;
            if (c.ask)
                s.trust.askTrust = [&asked](const QString &fingerprint) {
                    asked.append(fingerprint);
                    return false;
                };
            RemoteConnection conn(s);
            QString error;
            EXPECT_EQ(conn.open(&error), c.sends) << error.toStdString();
            // Fails in every case, for different reasons: with the right pin the call is sent and
            // times out, and with the others the connection was refused.
            EXPECT_FALSE(conn.call("TTest.Version").ok) << "the hand-made server answers nothing";
            EXPECT_EQ(conn.serverFingerprint(), served);
            EXPECT_EQ(conn.certificateChanged(), c.fingerprint == otherFingerprint);
        }
        // One entry at most, although the call after a refused opening might have been a second
        // occasion to ask.
        EXPECT_EQ(asked, c.ask ? QStringList{served} : QStringList());
        // The connection object went out of scope in the block above and closed its socket, so
        // this returns without the ten seconds.
        const QByteArray received = server.received();
        // The handshake completes on the server's side even where the client then refuses. An
        // empty `received` thus means that the client held back, and not that it could not have
        // sent.
        EXPECT_TRUE(server.handshakeDone());
        EXPECT_EQ(received.contains("TTest.Version"), c.sends) << received.toStdString();
        if (!c.sends) {
            EXPECT_TRUE(received.isEmpty()) << received.toStdString();
        }
    }
    qputenv(FingerprintVariable, environment);
}

TEST(Tls, AHostNameAndNoAddressGoesToTheServer)
{
    QString error;
    const auto context = TlsServerContext::make(testsupport::TestIdentity(), &error);
    ASSERT_TRUE(context) << error.toStdString();
    // Static because the callback is handed to OpenSSL as a plain function pointer, which a lambda
    // can become only if it captures nothing.
    static std::atomic<int> greetings{0};
    static QString named;
    SSL_CTX_set_tlsext_servername_callback(
        context->handle(), +[](SSL *ssl, int *, void *) {
            const char *name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
            named = name ? QString::fromLatin1(name) : QString();
            ++greetings;
            return SSL_TLSEXT_ERR_OK;
        });
    for (const auto &[host, expected] : {std::pair{QStringLiteral("localhost"), QStringLiteral("localhost")},
                                         {QStringLiteral("127.0.0.1"), QString()}}) {
        SCOPED_TRACE(host.toStdString());
        greetings = 0;
        // A value that neither case expects, so an empty name can only have come from the
        // callback.
        named = QStringLiteral("none yet");
        HandServer server(context, HandServer::Act::Record);
        ConnectionSettings s = handSettings(server);
        s.host = host;
        RemoteConnection conn(s);
        EXPECT_TRUE(conn.open(&error)) << error.toStdString();
        conn.close();
        // Waits for the server's thread to end, which makes the name it wrote ready to read. The
        // close just before lets that happen at once.
        server.received();
        EXPECT_EQ(greetings.load(), 1);
        EXPECT_EQ(named, expected);
    }
}

TEST(Tls, AnAnswerCutIntoSmallRecordsIsReadWhole)
{
    QString text(40 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QLatin1Char(char('A' + i % 26));
    // One byte a record cuts the frame at every place it can be cut, giving over 40,000 records; 3
    // cuts at uneven places, 4096 gives middling pieces, and 0 leaves the size to the TLS library.
    for (const int recordBytes : {1, 3, 4096, 0}) {
        SCOPED_TRACE(recordBytes);
        // The answer is prepared here and not echoed by the server, so the text compared below
        // does not depend on how the request was read.
        HandServer server(testsupport::TestTlsContext(), HandServer::Act::Answer, firstAnswer(text), recordBytes);
        RemoteConnection conn(handSettings(server));
        QString error;
        ASSERT_TRUE(conn.open(&error)) << error.toStdString();
        const CallResult r = conn.call("TTest.Echo", {text});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.result.toString() == text);
    }
}

TEST(Tls, ServersThatSayNothingSpeakFirstOrOfferOnlyOldTlsAreLeft)
{
    // A server that speaks TLS 1.1 at most (and allows its old ciphers).
    QString error;
    const auto old = TlsServerContext::make(testsupport::TestIdentity(), &error);
    ASSERT_TRUE(old) << error.toStdString();
    // Newer OpenSSL does not offer TLS 1.1 at its usual security level. Without this and the
    // cipher list, the server could fail on its own account, and the client's refusal would not be
    // tested.
    SSL_CTX_set_security_level(old->handle(), 0);
    SSL_CTX_set_cipher_list(old->handle(), "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(old->handle(), TLS1_VERSION);
    SSL_CTX_set_max_proto_version(old->handle(), TLS1_1_VERSION);
    const QByteArray refusal =
        R"({"id":null,"ok":false,"error":"The server is busy: it serves as many connections as it may"})";
    // `opens` shows where the failure has to come. The handshake is part of opening, so a server
    // that skips it, or offers old TLS, fails there; one that is merely silent, or refuses in
    // words, lets the client open and fails its first call.
    const struct
    {
        const char *name;
        std::shared_ptr<const TlsServerContext> context;
        HandServer::Act act;
        QByteArray answer;
        bool opens;
        QString error;
    } cases[] = {
        {"no handshake",
         testsupport::TestTlsContext(),
         HandServer::Act::NoHandshake,
         {},
         false,
         QStringLiteral("Cannot connect securely to 127.0.0.1:%1: The server did not answer in time")},
        {"no answer",
         testsupport::TestTlsContext(),
         HandServer::Act::Silent,
         {},
         true,
         QStringLiteral("The server did not answer in time")},
        {"a refusal first", testsupport::TestTlsContext(), HandServer::Act::SpeakFirst, refusal, true,
         QStringLiteral("The server is busy: it serves as many connections as it may")},
        {"TLS 1.1 at most", old, HandServer::Act::Record, {}, false, QStringLiteral("Cannot connect securely")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HandServer server(c.context, c.act, c.answer);
        RemoteConnection conn(handSettings(server, 400));
        // The port is known only once the server exists, so it is filled in here. The texts
        // without a %1 are left alone, as arg would warn about a missing place marker.
        const QString expected = c.error.contains(QLatin1String("%1")) ? c.error.arg(server.port()) : c.error;
        const bool opened = conn.open(&error);
        EXPECT_EQ(opened, c.opens) << error.toStdString();
        if (opened) {
            const CallResult r = conn.call("TTest.Version");
            EXPECT_FALSE(r.ok);
            // A connection that opened has its failure in the call's result, so that text takes
            // the place of the one from opening, and a single comparison serves both kinds of
            // case.
            error = r.error;
        }
        EXPECT_TRUE(error.startsWith(expected)) << error.toStdString();
    }
}

TEST(Tls, PlainBytesToATlsPortGetNoAnswerAndTheServerGoesOn)
{
    ServerFixture f(tlsOnly());
    ASSERT_TRUE(f.started);
    // Connected before the strange bytes arrive and used after each case, so it shows that neither
    // the server nor a session already there was disturbed.
    auto client = f.connect(Transport::Tcp);
    // The first two are well formed and would be understood by a server that takes plain clients.
    // The third has a proper record header announcing 5 bytes, followed by "hello"; its length of
    // 10 is given because the header holds a zero byte, at which a plain C string would end.
    const struct
    {
        const char *name;
        quint16 port;
        QByteArray bytes;
    } cases[] = {
        {"a plain frame", f.server.tcpPort(), frameMessage(R"({"id":1,"call":"TTest.Login","params":[]})")},
        {"a plain HTTP request", f.server.httpPort(),
         "POST /halvoran HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}"},
        {"a TLS record of nonsense", f.server.tcpPort(), QByteArray("\x16\x03\x01\x00\x05hello", 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, c.port);
        ASSERT_TRUE(raw.waitForConnected(5000));
        raw.write(c.bytes);
        raw.waitForBytesWritten(5000);
        QByteArray answer;
        QDeadlineTimer deadline(10000);
        // Reads on until the server closes, so an answer sent just before the close is caught too.
        while (raw.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            raw.waitForReadyRead(100);
            answer += raw.readAll();
        }
        EXPECT_NE(raw.state(), QAbstractSocket::ConnectedState);
        // Nothing but, at most, a TLS alert record: no frame, no HTTP.
        EXPECT_TRUE(answer.isEmpty() || answer.startsWith('\x15')) << answer.toHex().toStdString();
        EXPECT_FALSE(answer.contains("HTTP") || answer.contains("\"ok\""));
        EXPECT_TRUE(client->call("TTest.SetValue", {qint64(7)}).ok);
        EXPECT_EQ(client->call("TTest.GetValue").result, QVariant(qint64(7)));
    }
}

TEST_P(TlsTransports, ServerThatAllowsPlainServesPlainAndTlsClientsAlike)
{
    ServerFixture f; // TLS with plain allowed
    ASSERT_TRUE(f.started);
    // Both kinds connect to the same ports, so the server has to tell them apart by what they
    // send.
    for (const bool plain : {true, false}) {
        ConnectionSettings s = settingsFor(f.server, GetParam());
        s.trust.plain = plain;
        RemoteConnection conn(s);
        QString error;
        ASSERT_TRUE(conn.open(&error)) << error.toStdString();
        EXPECT_TRUE(conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool()) << plain;
        // An empty fingerprint means that no certificate was seen. This makes sure that the plain
        // client was not moved to TLS, nor the other one to plain.
        EXPECT_EQ(conn.serverFingerprint().isEmpty(), plain);
    }
}

TEST(Tls, HandshakeAndLoginMustEndBeforeTheDeadline)
{
    ServerOptions o;
    o.loginDeadlineMs = 400;
    ServerFixture f(tlsOnly(o));
    ASSERT_TRUE(f.started);
    // Connected and silent: no handshake.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, f.server.tcpPort());
    ASSERT_TRUE(silent.waitForConnected(5000));
    // Handshake done and a value set, but no login.
    auto calling = f.connect(Transport::Tcp, false);
    auto loggedIn = f.connect(Transport::Tcp, true);
    ASSERT_TRUE(loggedIn->call("TTest.SetValue", {qint64(3)}).ok);
    // The silent connection counts as a session too, although it has not begun its handshake. All
    // three must be up within the 400 ms, before the server ends the first of them.
    EXPECT_EQ(f.server.sessionCount(), 3);
    EXPECT_TRUE(closedByPeer(silent));
    QDeadlineTimer settled(5000);
    // The two connections have deadlines of their own, so seeing the silent one closed does not
    // mean that the other has gone as well.
    while (f.server.sessionCount() > 1 && !settled.hasExpired())
        QThread::msleep(20);
    // Only the logged-in session stands; the other client comes back on a new
    // connection, a session with nothing of the old one.
    EXPECT_EQ(f.server.sessionCount(), 1);
    EXPECT_EQ(loggedIn->call("TTest.GetValue").result, QVariant(qint64(3)));
    // The client finds its old connection closed and makes a new one for this call. Its value is
    // then the 0 that a new TTest starts with.
    EXPECT_TRUE(calling->call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
    EXPECT_EQ(calling->call("TTest.GetValue").result, QVariant(qint64(0)));
}

TEST(Tls, OneAddressHoldingTenThousandIdleConnectionsKeepsNoOtherClientOut)
{
    constexpr int Idle = 10000;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // Each idle connection costs this process a descriptor, and the server's ends are in the same
    // process, hence the room beyond Idle. The soft limit can be raised no further than the hard
    // one.
    if (files.rlim_cur < rlim_t(Idle + 1000)) {
        files.rlim_cur = qMin<rlim_t>(files.rlim_max, Idle + 2000);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    ASSERT_GE(files.rlim_cur, rlim_t(Idle + 1000)) << "the system allows too few open files";
    ServerOptions o;
    ServerFixture f(tlsOnly(o));
    ASSERT_TRUE(f.started);

    // Connections from 127.0.0.2 that never say a word. (The client below
    // comes from 127.0.0.1, the address the system gives a connection to
    // loopback that names none.)
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(f.server.tcpPort());
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    std::vector<int> idle;
    idle.reserve(Idle);
    for (int i = 0; i < Idle; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        const int one = 1; // the port is chosen at connect, where it is quick
        ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from), 0);
        // The sockets do not block, so EINPROGRESS is the normal answer while the connection is
        // being made.
        const int r = ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server);
        ASSERT_TRUE(r == 0 || errno == EINPROGRESS);
        // Waits for every fiftieth connection to be made, 200 times in all. Without these pauses
        // the queue could overflow, and dropped attempts are repeated by the system only after a
        // second or so.
        if (i % 50 == 49) { // at the pace the listening queue takes them
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 2000);
        }
    }
    const QDeadlineTimer settled(5000);
    // Waits for the server to fill up to its limit for one address, so the client below meets it
    // at its fullest. The check that follows is that it went no further.
    while (f.server.connectionCount() < o.maxConnectionsPerAddress && !settled.hasExpired())
        QThread::msleep(10);
    EXPECT_LE(f.server.connectionCount(), o.maxConnectionsPerAddress);

    // Another client, given a second for all of it.
    ConnectionSettings s = settingsFor(f.server, Transport::Tcp);
    s.timeoutMs = 1000;
    RemoteConnection conn(s);
    QString error;
    ASSERT_TRUE(conn.open(&error)) << error.toStdString();
    EXPECT_TRUE(conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
    EXPECT_TRUE(conn.call("TTest.SetValue", {qint64(11)}).ok);
    EXPECT_EQ(conn.call("TTest.GetValue").result, QVariant(qint64(11)));
    // Closed only after the other client's calls, so that the idle connections were held
    // throughout them.
    for (const int fd : idle)
        ::close(fd);
}
