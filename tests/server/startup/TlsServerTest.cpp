// The application server over TLS as programs of other makers meet it:
// OpenSSL's own client completes a handshake of TLS 1.2 and 1.3 on the TCP
// and the HTTP port and is refused TLS 1.0 and 1.1, a plain frame and a plain
// HTTP request get no answer while the server serves on, curl, trusting the
// server's certificate, logs in over HTTPS and calls a method of the session,
// and the protocol document's Python examples run as written.
#include "support/SeededAppServer.h"
#include "support/TestSupport.h"
#include "support/TestTls.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/TlsIdentity.h"
#include "platform/remote/WireValue.h"
#include "toolkit/core/UrlLetters.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Runs the application server inside the test process on a seeded database in a temporary home,
// and drives it from outside. SetUp leaves a listening server and a copy of its certificate on
// disk. The tests read the port numbers from the server and hand the certificate file to the
// command-line clients, or its fingerprint to the clients that check that instead. Outside
// programs go through run(), whose merged output and exit code are what the tests judge. The one
// test that needs no outside program talks to the ports through sockets of its own.
class TlsServer : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use server and
    // certificate without checking them. The database has to exist before the server is made on
    // its path, and the server has to be started before a test asks for its ports.
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        QString error;
        ASSERT_TRUE(testsupport::CreateSeededDatabase(home.path(), &error)) << error.toStdString();
        server = MakeAppServer(home.file(QStringLiteral("Data/HalvoranDB.db")));
        ASSERT_TRUE(server->start(testsupport::TlsOptions(), &error)) << error.toStdString();
        certificate = home.file(QStringLiteral("served.pem"));
        // The file is closed, and so flushed, when it goes out of scope at the end of SetUp,
        // before any client program reads it.
        QFile out(certificate);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(testsupport::TestIdentity().certificatePem);
    }

    // Runs `program` with `arguments` (nothing on its input, the system's
    // OpenSSL settings left out so that they decide nothing); its output and
    // error together, and *exitCode.
    static QByteArray run(const QString &program, const QStringList &arguments, int *exitCode)
    {
        const QString path = QStandardPaths::findExecutable(program);
        // A program that is not installed gives -1 and a message naming it. A test that expects a
        // failure therefore has to look at the output too, since -1 also counts as not 0.
        if (path.isEmpty()) {
            *exitCode = -1;
            return "missing program " + program.toUtf8();
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OPENSSL_CONF"), QStringLiteral("/dev/null"));
        p.setProcessEnvironment(env);
        // Diagnostics written to the error channel land in the same text as the answer, so a
        // failed check can print them.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(path, arguments);
        // With its input at an end, openssl s_client quits after the handshake; with the input
        // left open it would wait for more until the time limit below.
        p.closeWriteChannel();
        // A program still running after 30 seconds is killed, and the second wait collects it
        // before the QProcess is destroyed. A killed program did not exit normally, so its exit
        // code is reported as -1.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
        }
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return p.readAll();
    }

    // Members are destroyed in reverse order, so the server is gone before the temporary folder
    // that holds its database.
    testsupport::TempHome home;
    std::unique_ptr<remote::RemoteServer> server;
    QString certificate;
};

} // namespace

TEST_F(TlsServer, HandshakesOfTls12AndLaterSucceedAndOlderOnesAreRefusedOnBothPorts)
{
    const struct
    {
        const char *version;
        bool accepted;
    } versions[] = {{"-tls1_3", true}, {"-tls1_2", true}, {"-tls1_1", false}, {"-tls1", false}};
    // Two ports times four versions make eight handshakes, each named by its trace when it fails.
    for (const quint16 port : {server->tcpPort(), server->httpPort()}) {
        for (const auto &v : versions) {
            SCOPED_TRACE(std::string(v.version) + " on port " + std::to_string(port));
            int exitCode = 0;
            // Security level 0 lets the client itself offer TLS 1.0 and 1.1. At a higher level
            // OpenSSL may give up on its own side, and the server's refusal would never be seen.
            const QByteArray out =
                run(QStringLiteral("openssl"),
                    {QStringLiteral("s_client"), QStringLiteral("-brief"), QStringLiteral("-connect"),
                     QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-CAfile"), certificate,
                     QString::fromLatin1(v.version), QStringLiteral("-cipher"), QStringLiteral("DEFAULT@SECLEVEL=0")},
                    &exitCode);
            if (v.accepted) {
                EXPECT_EQ(exitCode, 0) << out.toStdString();
                // s_client carries on after a failed certificate check and can still exit with 0,
                // so the verification line has to be looked for separately.
                EXPECT_TRUE(out.contains("Verification: OK")) << out.toStdString();
                // Character 6 of "-tls1_3" is '3', which gives "TLSv1.3". "-tls1" has only five
                // characters, so this index is valid only for the accepted rows.
                EXPECT_TRUE(out.contains(QByteArray("Protocol version: TLSv1.") + (v.version[6] == '3' ? "3" : "2")))
                    << out.toStdString();
            } else {
                EXPECT_NE(exitCode, 0) << out.toStdString();
                // The server's refusal, not the client's own.
                EXPECT_TRUE(out.contains("alert protocol version")) << out.toStdString();
            }
        }
    }
}

// A client that speaks plain to a TLS port is closed unanswered, whatever it
// asks, and a client over TLS is served before and after.
TEST_F(TlsServer, PlainRequestsGetNoAnswerAndTheServerServesOn)
{
    remote::ConnectionSettings s;
    s.kind = remote::ConnectionKind::Network;
    s.host = QStringLiteral("127.0.0.1");
    s.tcpPort = server->tcpPort();
    s.httpPort = server->httpPort();
    s.trust.fingerprint = testsupport::TestTlsFingerprint();
    // This one connection is opened before the plain requests and used again after each of them,
    // which shows that they do not disturb a session already running.
    remote::RemoteConnection client(s);
    QString error;
    ASSERT_TRUE(client.open(&error)) << error.toStdString();
    // The plain requests ask for the same version that the TLS client reads below, so an answer
    // given by mistake would contain 5.0.23.
    const QByteArray version = R"({"id":1,"call":"TMethodAdmin.GetVersion","params":[]})";
    const struct
    {
        const char *name;
        quint16 port;
        QByteArray bytes;
    } cases[] = {
        {"a plain frame", server->tcpPort(), remote::frameMessage(version)},
        {"a plain HTTP request", server->httpPort(),
         "POST /halvoran HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
             + QByteArray::number(version.size()) + "\r\n\r\n" + version},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket plain;
        plain.connectToHost(QHostAddress::LocalHost, c.port);
        ASSERT_TRUE(plain.waitForConnected(5000));
        plain.write(c.bytes);
        plain.waitForBytesWritten(5000);
        QByteArray answer;
        QDeadlineTimer deadline(10000);
        // Collects whatever arrives until the server closes the connection or 10 seconds pass. A
        // wait that times out after 100 ms just leads to another round.
        while (plain.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            plain.waitForReadyRead(100);
            answer += plain.readAll();
        }
        EXPECT_NE(plain.state(), QAbstractSocket::ConnectedState) << "closed";
        // The answer is searched for content and not required to be empty, so a few bytes of a TLS
        // alert before the close are allowed.
        EXPECT_FALSE(answer.contains("5.0.23") || answer.contains("HTTP")) << answer.toStdString();
        const remote::CallResult served = client.call(QStringLiteral("TMethodAdmin.GetVersion"));
        EXPECT_TRUE(served.ok) << served.error.toStdString();
        EXPECT_EQ(served.result.toString(), QStringLiteral("5.0.23"));
    }
}

TEST_F(TlsServer, CurlTrustingTheCertificateLogsInAndCallsAMethodOverHttps)
{
    const QString url = QStringLiteral("https://127.0.0.1:%1/halvoran").arg(server->httpPort());
    // Writes the request to a file named after the method and returns its path. The file is closed
    // on return, before curl reads it, and a second request for the same method would overwrite
    // it.
    const auto body = [this](const QString &method, const QVariantList &params) {
        QJsonArray wire;
        for (const QVariant &p : params)
            wire.append(remote::encodeValue(p));
        const QString file = home.file(method + QStringLiteral(".json"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(QJsonObject{{"id", 1}, {"call", method}, {"params", wire}}).toJson());
        return file;
    };
    // Posts the file and parses what curl printed. Text that is not JSON, such as curl's own error
    // message, gives an empty object, whose "ok" reads as false. Each call rewrites the headers
    // file, so the session has to be read from it before the next call.
    const auto curl = [&](const QString &file, const QString &session, const QString &headers, int *exitCode) {
        QStringList args{QStringLiteral("-sS"),
                         QStringLiteral("--cacert"),
                         certificate,
                         QStringLiteral("-H"),
                         QStringLiteral("Content-Type: application/json"),
                         QStringLiteral("--data-binary"),
                         QLatin1Char('@') + file,
                         QStringLiteral("-D"),
                         headers,
                         url};
        if (!session.isEmpty())
            args << QStringLiteral("-H") << QStringLiteral("Halvoran-Session: ") + session;
        return QJsonDocument::fromJson(run(QStringLiteral("curl"), args, exitCode)).object();
    };

    int exitCode = 0;
    const QString headers = home.file(QStringLiteral("headers.txt"));
    // A call of the session before any login is refused, then the login is taken.
    const QString call = body(QStringLiteral("TMethodAdmin.GetServerDateAndTime"), {QVariant(), QVariant()});
    EXPECT_FALSE(curl(call, {}, headers, &exitCode).value("ok").toBool());
    const QJsonObject login = curl(body(QStringLiteral("TUserSecurity.Login_User"),
                                        {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")}),
                                   {}, headers, &exitCode);
    // Without an option to fail on HTTP errors, curl exits with 0 once it has an answer, so
    // another code here points to the connection or the certificate and not to a refused login.
    ASSERT_EQ(exitCode, 0);
    ASSERT_TRUE(login.value("ok").toBool()) << QJsonDocument(login).toJson().toStdString();
    QFile h(headers);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    QString session;
    // The name is compared in lower case because HTTP header names ignore case, while the value is
    // cut from the original line to keep its letters. Trimming also drops the carriage return:
    // "Halvoran-Session: AbC\r" gives "AbC".
    for (const QByteArray &line : h.readAll().split('\n')) {
        if (line.toLower().startsWith("halvoran-session:"))
            session = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
    }
    ASSERT_FALSE(session.isEmpty());
    const QJsonObject answer = curl(call, session, headers, &exitCode);
    EXPECT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(answer.value("out").toArray().size(), 2);

    // Without the certificate curl trusts nothing, and says so.
    int refused = 0;
    run(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--data-binary"), QStringLiteral("{}"), url},
        &refused);
    EXPECT_EQ(refused, 60) << "curl's code for a certificate it cannot check";
}

// Each Python example of the protocol document, given this server's port and
// a fingerprint, as a reader would run it: with the server's fingerprint it
// gets the version over TLS; with another it stops before sending a request.
TEST_F(TlsServer, TheProtocolDocumentsPythonExamplesCallTheServer)
{
    QFile document(testsupport::sourcePath(QStringLiteral("docs/protocol.md")));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(document.readAll());
    // The shortest match ends each block at its own closing fence; a greedy one would run from the
    // first example to the end of the last.
    static const QRegularExpression block(QStringLiteral("```python\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList examples;
    for (auto m = block.globalMatch(text); m.hasNext();)
        examples.append(m.next().captured(1));
    ASSERT_EQ(examples.size(), 2) << "the TLS section's example and the one by hand";

    static const QRegularExpression address(QStringLiteral("\\(\"(clinic-server|127\\.0\\.0\\.1)\", 2013\\)"));
    static const QRegularExpression givenFingerprint(QStringLiteral("^FINGERPRINT = .*$"),
                                                     QRegularExpression::MultilineOption);
    // The fingerprint of a second, newly made identity: well formed, but not that of the
    // certificate served.
    const QString other = remote::certificateFingerprint(testsupport::MakeTestIdentity().certificatePem);
    for (int i = 0; i < examples.size(); ++i) {
        QString program = examples[i];
        // The document's own assignment is removed because it would come after the one put at the
        // top of the file and override it.
        program.replace(givenFingerprint, QString());
        int addresses = 0;
        // Counting first makes sure that the replacement below really takes place; an example with
        // no match would go to the address printed in the document.
        for (auto m = address.globalMatch(program); m.hasNext(); m.next())
            ++addresses;
        ASSERT_EQ(addresses, 1) << "example " << i << " connects once, to port 2013";
        program.replace(address, QStringLiteral("(\"127.0.0.1\", %1)").arg(server->tcpPort()));
        for (const QString &fingerprint : {testsupport::TestTlsFingerprint(), other}) {
            const bool served = fingerprint == testsupport::TestTlsFingerprint();
            SCOPED_TRACE(std::to_string(i) + (served ? " with the server's fingerprint" : " with another"));
            const QString file = home.file(QStringLiteral("example%1.py").arg(i));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(QStringLiteral("FINGERPRINT = \"%1\"\n").arg(fingerprint).toUtf8() + program.toUtf8());
            // Closing flushes the program to disk before python3 opens it; the same file is
            // rewritten for the second fingerprint.
            out.close();
            int exitCode = 0;
            const QByteArray output = run(QStringLiteral("python3"), {file}, &exitCode);
            // Both checks work in two directions: with the right fingerprint the example must exit
            // with 0 and print the version, with the other it must do neither.
            EXPECT_EQ(exitCode == 0, served) << output.toStdString();
            EXPECT_EQ(output.contains("'text': '5.0.23'"), served) << output.toStdString();
        }
    }
}
