// The data module: connection parameters of each kind and the transport they
// lead to, section "Connection" with its defaults, and connecting to a real
// server on loopback, to a port nobody listens on and with an unknown kind,
// trusting the server by its fingerprint or by the clinic's authority.
#include "support/TestSupport.h"
#include "client/core/DataModule.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"
#include "support/TestTls.h"

#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// One row of the table: the kind and the two ports go in, and the rest is what must come out,
// first as text lines and then as the endpoint those settings resolve to.
struct ParamsCase
{
    const char *name;
    int kind;
    int tcpPort;
    int httpPort;
    // Compared as a whole list, so the order counts: the local kind starts with HostName, the
    // network and web kinds put it after the port.
    QStringList expected;
    remote::Transport transport;
    // The port of the resolved endpoint, which may be neither input: the local row with TCP port 0
    // expects remote::DefaultTcpPort.
    int port;
    // Whether the endpoint's URL path starts with the configured path. The lines alone do not
    // settle it: the web row that falls back to TCP lists URLPath=svc and still expects false.
    bool sendsPath;
};

// Holds no state of its own. It ties the TEST_P body to the table, which gtest matches up by this
// class name.
class ConnectionParams : public ::testing::TestWithParam<ParamsCase>
{};

// Shared by the rows. Both texts are written out again in the expected lines, and the path also in
// the "/svc/" prefix below, so a change here has to be made there too.
const QString host = QStringLiteral("clinic-server");
const QString path = QStringLiteral("svc");

} // namespace

// Feeds the same arguments to two builders: BuildConnectionParams is checked line by line, and
// SettingsFor through the endpoint that endpointFor makes of it.
TEST_P(ConnectionParams, EachKindBuildsItsLinesAndReachesItsTransport)
{
    const ParamsCase &c = GetParam();
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    // The path stands before the host in both builders. Both are strings, so swapping them would
    // still compile and show up only as wrong lines.
    EXPECT_EQ(TDM::BuildConnectionParams(c.kind, path, host, c.tcpPort, c.httpPort), c.expected);
    const remote::Endpoint e = remote::endpointFor(TDM::SettingsFor(c.kind, path, host, c.tcpPort, c.httpPort));
    EXPECT_EQ(e.transport, c.transport);
    EXPECT_EQ(e.port, c.port);
    // Checked in both directions: a row with sendsPath false fails when the prefix does appear.
    EXPECT_EQ(e.urlPath.startsWith(QStringLiteral("/svc/")), c.sendsPath) << e.urlPath.toStdString();
}

// A port of 0 takes its transport out of the choice. With both ports set, the network kind goes by
// TCP (3000 and 8081 give 3000) and the web kind by HTTP (2013 and 8081 give 8081); each turns to
// the other transport when its first choice is 0. Kind 7 yields no lines, yet its endpoint still
// comes out as TCP on 2013. The lambda makes the row's name part of the test name, so names must
// be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    DataModule, ConnectionParams,
    ::testing::Values(ParamsCase{"LocalTcp",
                                 coLocal,
                                 2013,
                                 8081,
                                 {"HostName=LocalHost", "CommunicationProtocol=tcp/ip", "Port=2013"},
                                 remote::Transport::Tcp,
                                 2013,
                                 false},
                      ParamsCase{"LocalWithoutPortUsesTheDefault",
                                 coLocal,
                                 0,
                                 8081,
                                 {"HostName=LocalHost"},
                                 remote::Transport::Tcp,
                                 remote::DefaultTcpPort,
                                 false},
                      ParamsCase{"NetworkTcp",
                                 coNetwork,
                                 3000,
                                 8081,
                                 {"CommunicationProtocol=tcp/ip", "Port=3000", "HostName=clinic-server"},
                                 remote::Transport::Tcp,
                                 3000,
                                 false},
                      ParamsCase{"NetworkWithoutTcpGoesHttp",
                                 coNetwork,
                                 0,
                                 8081,
                                 {"CommunicationProtocol=http", "Port=8081", "HostName=clinic-server"},
                                 remote::Transport::Http,
                                 8081,
                                 false},
                      ParamsCase{"WebHttpWithPath",
                                 coWeb,
                                 2013,
                                 8081,
                                 {"CommunicationProtocol=http", "Port=8081", "HostName=clinic-server", "URLPath=svc"},
                                 remote::Transport::Http,
                                 8081,
                                 true},
                      ParamsCase{"WebWithoutHttpFallsBackToTcp",
                                 coWeb,
                                 2013,
                                 0,
                                 {"CommunicationProtocol=tcp/ip", "Port=2013", "HostName=clinic-server", "URLPath=svc"},
                                 remote::Transport::Tcp,
                                 2013,
                                 false},
                      ParamsCase{"UnknownKindBuildsNothing", 7, 2013, 8081, {}, remote::Transport::Tcp, 2013, false}),
    [](const ::testing::TestParamInfo<ParamsCase> &info) { return std::string(info.param.name); });

// Gives each test its own temporary home, a running loopback server and an unconnected data
// module. Members are destroyed in reverse order of declaration, so dm goes first, then the
// message recorder and the server, and the home folder last; keep that order when adding members.
class DataModuleConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before any settings are written, since the path of the ini file is taken from
        // ProgramHome.
        ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
        server = std::make_unique<remote::RemoteServer>(std::make_shared<remote::ServerClassRegistry>());
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server->start(testsupport::TlsOptions(), &error)) << error.toStdString();
        dm.TimeoutMs = 5000;
    }

    // Writes the whole section from a fresh ConnectionIni. Fields not passed in go back to their
    // initial values, so a call also drops a fingerprint that an earlier connect stored. The
    // ASSERT inside leaves only this helper on failure, not the test that called it.
    void writeIni(int type, int tcp, int http, const QString &hostName)
    {
        ConnectionIni ini;
        ini.type = type;
        ini.tcpPort = tcp;
        ini.httpPort = http;
        ini.host = hostName;
        ASSERT_TRUE(ini.write());
    }

    static int closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    testsupport::TempHome home;
    std::unique_ptr<remote::RemoteServer> server;
    RecordingMessageService messages;
    TDM dm;
};

TEST_F(DataModuleConnect, MissingSectionGivesTheLocalKindAndTheCurrentPorts)
{
    // Nothing has written the ini file yet, so the two arguments come back as the ports: they are
    // the defaults for missing keys.
    const ConnectionIni ini = ConnectionIni::read(2013, 8081);
    EXPECT_EQ(ini.type, coLocal);
    EXPECT_EQ(ini.tcpPort, 2013);
    EXPECT_EQ(ini.httpPort, 8081);
    EXPECT_TRUE(ini.host.isEmpty());
    EXPECT_TRUE(ini.path.isEmpty());
}

TEST_F(DataModuleConnect, WrittenSectionReadsBackAndOnlyTheLowByteOfTheKindCounts)
{
    // 256 is one above the largest byte value, so adding it leaves the low byte equal to
    // coNetwork, and that is the kind read back.
    writeIni(256 + coNetwork, 4100, 0, QStringLiteral("host-a"));
    // The defaults 1 and 1 differ from what was stored, so 4100 and 0 must come from the file. The
    // 0 matters: a stored zero port is a value of its own and does not bring in the default.
    ConnectionIni ini = ConnectionIni::read(1, 1);
    EXPECT_EQ(ini.type, coNetwork);
    EXPECT_EQ(ini.tcpPort, 4100);
    EXPECT_EQ(ini.httpPort, 0);
    EXPECT_EQ(ini.host, QStringLiteral("host-a"));
    IniFile file(ProgramHome::iniFile());
    EXPECT_EQ(file.readText(QStringLiteral("Connection"), QStringLiteral("Path")), QString());
}

TEST_F(DataModuleConnect, ConnectsOverEachTransportAndMakesBothProxies)
{
    // Each row leaves one port at 0, which forces the network kind onto the other transport.
    const struct
    {
        int tcp;
        int http;
        remote::Transport transport;
    } cases[] = {{server->tcpPort(), 0, remote::Transport::Tcp}, {0, server->httpPort(), remote::Transport::Http}};
    for (const auto &c : cases) {
        writeIni(coNetwork, c.tcp, c.http, QStringLiteral("127.0.0.1"));
        // There is no Disconnect between the rounds, so the second call also shows that changed
        // settings lead to a connection over the new transport instead of keeping the open one.
        ASSERT_TRUE(dm.ServerConnect()) << messages.lastText().toStdString();
        EXPECT_EQ(dm.Conn()->transport(), c.transport);
        // A connect carries the ports of the ini file into the module, the zero included.
        EXPECT_EQ(dm.TCPPort, c.tcp);
        EXPECT_EQ(dm.HTTPPort, c.http);
        EXPECT_NE(dm.MethodAdminClient(), nullptr);
        EXPECT_NE(dm.UserSecurityClient(), nullptr);
    }
    // No fingerprint is in the ini file, and still nothing is asked. This depends on
    // FingerprintVariable being set in the environment; the trust test below has to unset it to
    // get its question.
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DataModuleConnect, SecondConnectKeepsTheConnectionAndReplacesTheProxies)
{
    writeIni(coLocal, server->tcpPort(), 0, QString());
    ASSERT_TRUE(dm.ServerConnect()) << messages.lastText().toStdString();
    // Both pointers are kept for comparing addresses. The second connect replaces the proxy, so
    // firstProxy must not be dereferenced after it.
    remote::RemoteConnection *first = dm.Conn();
    const TMethodAdminClient *firstProxy = dm.MethodAdminClient();
    ASSERT_TRUE(dm.ServerConnect());
    // With unchanged settings the open connection stays, while the proxies on it are made anew.
    // Callers that hold a proxy across a ServerConnect would hold an old one.
    EXPECT_EQ(dm.Conn(), first);
    EXPECT_TRUE(dm.Connected());
    EXPECT_NE(dm.MethodAdminClient(), firstProxy);
}

TEST_F(DataModuleConnect, FailureShowsTheConnectionBoxWithTheReason)
{
    // The second row gives the port of the running server, so the kind 5 is the one thing that can
    // make it fail.
    const struct
    {
        const char *name;
        int type;
        int port;
        const char *reason;
    } cases[] = {{"nobody listens", coLocal, closedPort(), ""},
                 {"unknown kind", 5, server->tcpPort(), "Unknown connection type 5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        writeIni(c.type, c.port, 0, QString());
        EXPECT_FALSE(dm.ServerConnect());
        // ServerConnect reports the failure itself and then returns false. Exactly one box is
        // allowed, so a caller has no need to show another.
        ASSERT_EQ(messages.count(), 1);
        // The box has two parts divided by a line break: a fixed sentence, then the reason for
        // this failure. The size is asserted before the parts are indexed.
        const QStringList lines = messages.lastText().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("Connection to Halvoran System Server Fails,Please make sure that "
                                           "Server is running"));
        EXPECT_FALSE(lines[1].isEmpty());
        EXPECT_TRUE(lines[1].contains(QString::fromLatin1(c.reason))) << lines[1].toStdString();
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
    }
}

// Goes through both languages, and in each first refuses and then trusts the server. The order No,
// Yes matters, because the check after the inner loop relies on the fingerprint stored by the last
// Yes.
TEST_F(DataModuleConnect, AnUnknownServerIsShownByItsFingerprintAndTrustedOnlyWhenTheUserSaysSo)
{
    // The environment belongs to the whole process, so the value is kept here and put back at the
    // end for the tests that connect without a question.
    const QByteArray environment = qgetenv(remote::FingerprintVariable);
    qunsetenv(remote::FingerprintVariable);
    const QString served = testsupport::TestTlsFingerprint();
    for (const bool arabic : {true, false}) {
        Vel::SetAppRightToLeft(arabic);
        for (const MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
            SCOPED_TRACE(answer == MessageButton::Yes ? "trusted" : "not trusted");
            // Writing the section again clears the stored fingerprint. Without this the second
            // language would start out trusted and no question would come.
            writeIni(coNetwork, server->tcpPort(), 0, QStringLiteral("127.0.0.1"));
            messages.clear();
            // The answer is queued beforehand because the question is asked inside ServerConnect,
            // which returns only after it has the answer.
            messages.queueAnswer(answer);
            EXPECT_EQ(dm.ServerConnect(), answer == MessageButton::Yes);
            // At least one box, since the question is the first one shown; further boxes are not
            // checked here.
            ASSERT_GE(messages.count(), 1);
            const MessageRequest &question = messages.shown().first();
            EXPECT_TRUE(question.text.contains(served)) << question.text.toStdString();
            EXPECT_TRUE(question.text.contains(arabic ? QStringLiteral("هل تثق") : QStringLiteral("Do you trust")))
                << question.text.toStdString();
            // Trust has to be a deliberate choice: pressing Enter on the box must not accept the
            // server.
            EXPECT_NE(question.defaultButton, MessageButton::Yes);
            // The command reads within its sentence; the fingerprint alone has a line.
            const QStringList lines = question.text.split(u'\n');
            ASSERT_EQ(lines.size(), 3) << question.text.toStdString();
            EXPECT_EQ(lines[1], served);
            EXPECT_TRUE(lines[2].contains(QStringLiteral("HalvoranSvr --fingerprint")));
            EXPECT_TRUE(lines[2].contains(arabic ? QStringLiteral("الأمر \"\u2066HalvoranSvr")
                                                 : QStringLiteral("the command \"\u2066HalvoranSvr")))
                << lines[2].toStdString();
            // The fingerprint reaches the ini file through a Yes alone; after a No the key reads
            // back empty.
            EXPECT_EQ(ConnectionIni::read(0, 0).fingerprint, answer == MessageButton::Yes ? served : QString());
            // An open connection with the same settings would be kept, so it is closed to make the
            // next round meet the server anew.
            dm.Disconnect();
        }
        // Trusted from then on: no question at the next connect.
        messages.clear();
        // The ini file is not rewritten before this call, so the fingerprint stored by the last
        // Yes is still there and answers for the user.
        EXPECT_TRUE(dm.ServerConnect());
        EXPECT_EQ(messages.count(), 0);
        dm.Disconnect();
    }
    // The language is a setting of the whole process and must be back to left-to-right for later
    // tests.
    Vel::SetAppRightToLeft(false);
    qputenv(remote::FingerprintVariable, environment);
}

TEST_F(DataModuleConnect, AChangedCertificateIsRefusedWithAWarningOfItsOwn)
{
    // A newly made identity has a certificate of its own, so its fingerprint differs from the one
    // the server presents.
    const QString other = remote::certificateFingerprint(testsupport::MakeTestIdentity().certificatePem);
    for (const bool arabic : {true, false}) {
        Vel::SetAppRightToLeft(arabic);
        // With the server's TCP port the network kind connects by TCP; with 0 it turns to HTTP.
        // Both transports must refuse the changed certificate.
        for (const int tcp : {int(server->tcpPort()), 0}) {
            ConnectionIni ini;
            ini.type = coNetwork;
            ini.tcpPort = tcp;
            ini.httpPort = server->httpPort();
            ini.host = QStringLiteral("127.0.0.1");
            ini.fingerprint = other; // what the client trusted before the server's certificate was replaced
            ASSERT_TRUE(ini.write());
            messages.clear();
            EXPECT_FALSE(dm.ServerConnect());
            // One error box and no trust question: a stored fingerprint that does not match is
            // refused outright, unlike a server seen for the first time.
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().icon, MessageIcon::Error);
            // The box names the fingerprint the server presents now, not the stored one, so the
            // user has something to compare with the server.
            EXPECT_TRUE(messages.lastText().contains(testsupport::TestTlsFingerprint()));
            EXPECT_TRUE(
                messages.lastText().contains(arabic ? QStringLiteral("تغيرت شهادة") : QStringLiteral("has changed")))
                << messages.lastText().toStdString();
            EXPECT_EQ(dm.UserSecurityClient(), nullptr) << "no login can be sent";
        }
    }
    Vel::SetAppRightToLeft(false);
}

// Key CAFile names the clinic's authority: the server is checked against it
// and nothing is asked or pinned; an authority that did not sign the
// server's certificate, or a file that is not there, refuses the server.
TEST_F(DataModuleConnect, AnAuthorityInTheSettingsDecidesInPlaceOfTheFingerprint)
{
    // Without the variable, the authority file is the one thing here that can vouch for the
    // server. The value is put back at the end of the test.
    const QByteArray environment = qgetenv(remote::FingerprintVariable);
    qunsetenv(remote::FingerprintVariable);
    // Uses EXPECT where the other helpers use ASSERT, because the lambda returns a value and
    // ASSERT compiles only in void functions. The file is closed, and so flushed, when out leaves
    // scope, before any connect reads it.
    const auto writePem = [this](const char *name, const QByteArray &pem) {
        const QString file = home.file(QString::fromLatin1(name));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pem);
        return file;
    };
    // The first row passes the test identity's own certificate as the authority. The second is a
    // readable certificate that has nothing to do with the server, the third a path where no file
    // was written.
    const struct
    {
        const char *name;
        QString authority;
        bool connects;
    } cases[] = {
        {"the authority of the server's certificate",
         writePem("clinic-ca.pem", testsupport::TestIdentity().certificatePem), true},
        {"another authority", writePem("other-ca.pem", testsupport::MakeTestIdentity().certificatePem), false},
        {"no such file", home.file(QStringLiteral("missing.pem")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionIni ini;
        ini.type = coNetwork;
        ini.tcpPort = server->tcpPort();
        ini.host = QStringLiteral("localhost");
        ini.caFile = c.authority;
        ASSERT_TRUE(ini.write());
        // Read back before connecting, so a lost CAFile key is told apart from a failed
        // certificate check.
        EXPECT_EQ(ConnectionIni::read(0, 0).caFile, c.authority);
        messages.clear();
        messages.queueAnswer(MessageButton::Yes); // were a question asked, it would be trusted
        EXPECT_EQ(dm.ServerConnect(), c.connects) << messages.lastText().toStdString();
        // The login proxy exists exactly when the connection was accepted, so after a refusal
        // there is nothing to send a password through.
        EXPECT_EQ(dm.UserSecurityClient() != nullptr, c.connects);
        for (const MessageRequest &shown : messages.shown())
            EXPECT_FALSE(shown.text.contains(QStringLiteral("Do you trust"))) << "nothing is asked";
        EXPECT_TRUE(ConnectionIni::read(0, 0).fingerprint.isEmpty()) << "nothing is pinned";
        // Closes the accepted connection so that the next row has to pass the check on its own.
        dm.Disconnect();
    }
    qputenv(remote::FingerprintVariable, environment);
}
