// TLS between the client and the server: the identity a server makes and
// reads back, the fingerprint a client pins, a client that refuses a server
// showing another certificate before anything is sent, plain bytes to a TLS
// port that get no answer while the server goes on, plain clients served
// where the options allow them, connections that end their handshake or
// login too late, and a client served while one address holds thousands of
// idle connections.
#include "TestServerClass.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/TlsIdentity.h"
#include "platform/remote/TlsStream.h"
#include "support/TestSupport.h"
#include "support/TestTls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace remote;
using remotetest::ServerFixture;
using remotetest::TTest;
using testsupport::TestTlsFingerprint;

namespace {

ServerOptions tlsOnly(ServerOptions o = {})
{
    return testsupport::TlsOptions(o);
}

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

// True once the peer has closed `socket` (nothing more will come).
bool closedByPeer(QTcpSocket &socket, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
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
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    TlsIdentity read;
    ASSERT_TRUE(readIdentity(certFile, keyFile, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.certificatePem, made.certificatePem);
    EXPECT_EQ(read.keyPem, made.keyPem);

    // A key of another pair, and files that hold no PEM, are refused.
    const TlsIdentity other = testsupport::MakeTestIdentity();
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
    TTest::logins = 0;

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
    int expectedLogins = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionSettings s = settingsFor(f.server, GetParam());
        s.trust.fingerprint = c.fingerprint;
        s.trust.plain = c.plain;
        RemoteConnection conn(s);
        QString error;
        const bool opened = conn.open(&error) && conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool();
        EXPECT_EQ(opened, c.opens) << error.toStdString();
        EXPECT_EQ(conn.certificateChanged(), c.changed);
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
    const QByteArray environment = qgetenv(FingerprintVariable);
    qunsetenv(FingerprintVariable);
    for (const bool yes : {false, true}) {
        ConnectionSettings s = settingsFor(f.server, GetParam());
        QStringList asked;
        s.trust.askTrust = [&asked, yes](const QString &fingerprint) {
            asked.append(fingerprint);
            return yes;
        };
        RemoteConnection conn(s);
        QString error;
        EXPECT_EQ(conn.open(&error) && conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool(), yes)
            << error.toStdString();
        EXPECT_EQ(asked, QStringList{TestTlsFingerprint()});
        if (yes) { // trusted from then on: a new connection asks no more
            conn.close();
            ASSERT_TRUE(conn.open(&error)) << error.toStdString();
            EXPECT_TRUE(conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
            EXPECT_EQ(asked.size(), 1);
        }
    }
    // Without a question to ask, an unknown server is refused.
    RemoteConnection silent(settingsFor(f.server, GetParam()));
    QString error;
    EXPECT_FALSE(silent.open(&error));
    EXPECT_TRUE(error.contains(TestTlsFingerprint())) << error.toStdString();
    qputenv(FingerprintVariable, environment);
}

TEST_P(TlsTransports, ClientGivenAnAuthorityChecksTheServerAgainstIt)
{
    ServerFixture f(tlsOnly());
    ASSERT_TRUE(f.started);
    QTemporaryDir dir;
    const QString ownAuthority = dir.filePath(QStringLiteral("served.pem"));
    const QString otherAuthority = dir.filePath(QStringLiteral("other.pem"));
    for (const auto &[file, pem] : {std::pair{ownAuthority, testsupport::TestIdentity().certificatePem},
                                    {otherAuthority, testsupport::MakeTestIdentity().certificatePem}}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pem);
    }
    const struct
    {
        QString authority;
        QString host;
        bool opens;
    } cases[] = {
        {ownAuthority, QStringLiteral("127.0.0.1"), true},
        {ownAuthority, QStringLiteral("localhost"), true},
        {otherAuthority, QStringLiteral("127.0.0.1"), false},
        {dir.filePath(QStringLiteral("missing.pem")), QStringLiteral("127.0.0.1"), false},
    };
    for (const auto &c : cases) {
        ConnectionSettings s = settingsFor(f.server, GetParam(), c.host);
        s.trust.caFile = c.authority;
        s.trust.fingerprint = QStringLiteral("00"); // not asked: the authority decides
        RemoteConnection conn(s);
        QString error;
        EXPECT_EQ(conn.open(&error) && conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool(), c.opens)
            << c.authority.toStdString() << " " << c.host.toStdString() << ": " << error.toStdString();
    }
}

TEST(Tls, PlainBytesToATlsPortGetNoAnswerAndTheServerGoesOn)
{
    ServerFixture f(tlsOnly());
    ASSERT_TRUE(f.started);
    auto client = f.connect(Transport::Tcp);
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
    for (const bool plain : {true, false}) {
        ConnectionSettings s = settingsFor(f.server, GetParam());
        s.trust.plain = plain;
        RemoteConnection conn(s);
        QString error;
        ASSERT_TRUE(conn.open(&error)) << error.toStdString();
        EXPECT_TRUE(conn.call("TTest.Login", {QStringLiteral("admin")}).result.toBool()) << plain;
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
    EXPECT_EQ(f.server.sessionCount(), 3);
    EXPECT_TRUE(closedByPeer(silent));
    QDeadlineTimer settled(5000);
    while (f.server.sessionCount() > 1 && !settled.hasExpired())
        QThread::msleep(20);
    // Only the logged-in session stands; the other client comes back on a new
    // connection, a session with nothing of the old one.
    EXPECT_EQ(f.server.sessionCount(), 1);
    EXPECT_EQ(loggedIn->call("TTest.GetValue").result, QVariant(qint64(3)));
    EXPECT_TRUE(calling->call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
    EXPECT_EQ(calling->call("TTest.GetValue").result, QVariant(qint64(0)));
}

TEST(Tls, OneAddressHoldingTenThousandIdleConnectionsKeepsNoOtherClientOut)
{
    constexpr int Idle = 10000;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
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
        const int r = ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server);
        ASSERT_TRUE(r == 0 || errno == EINPROGRESS);
        if (i % 50 == 49) { // at the pace the listening queue takes them
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 2000);
        }
    }
    const QDeadlineTimer settled(5000);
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
    for (const int fd : idle)
        ::close(fd);
}
