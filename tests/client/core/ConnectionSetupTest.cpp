// The setup dialog's Ok step against a server on loopback: a passing test
// writes all five keys (host and path empty for the local kind), a failing
// one leaves the ini file as it was; filling reads the stored kind back.
#include "support/TestSupport.h"
#include "client/core/ConnectionSetup.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "toolkit/core/IniFile.h"
#include "support/TestTls.h"

#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Opens the file afresh at each call and gives its raw bytes, so a before and after comparison
// also notices a rewrite that changes nothing but layout or key order. A file that cannot be
// opened gives an empty array, the same as an empty file.
QByteArray iniBytes()
{
    QFile f(ProgramHome::iniFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Port 0 lets the system choose a free port. The listener closes when probe leaves scope, so the
// number returned is one that had no listener a moment ago.
int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TEST(ConnectionSetup, OkWritesOnlyWhenTheTestConnectionSucceeds)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    remote::RemoteServer server(std::make_shared<remote::ServerClassRegistry>());
    QString error;
    ASSERT_TRUE(server.start(testsupport::TlsOptions(), &error)) << error.toStdString();
    TDM dm;
    dm.TimeoutMs = 5000;

    ConnectionSetupFields local;
    local.kind = coLocal;
    local.tcpLocal = server.tcpPort();
    // Host and path are filled in on purpose: the empty Host and Path read back below then show
    // that Accept drops them for the local kind.
    local.hostNetwork = QStringLiteral("ignored-host");
    local.path = QStringLiteral("ignored-path");
    ASSERT_TRUE(ConnectionSetup::Accept(dm, local, &error)) << error.toStdString();
    IniFile ini(ProgramHome::iniFile());
    const QString section = QStringLiteral("Connection");
    EXPECT_EQ(ini.readText(section, QStringLiteral("TCP")), QString::number(server.tcpPort()));
    // No HTTP port is given in these fields, so this is what Accept writes when that field is left
    // as constructed.
    EXPECT_EQ(ini.readText(section, QStringLiteral("HTTP")), QStringLiteral("8081"));
    EXPECT_EQ(ini.readText(section, QStringLiteral("Type")), QStringLiteral("0"));
    EXPECT_EQ(ini.readText(section, QStringLiteral("Host")), QString());
    EXPECT_EQ(ini.readText(section, QStringLiteral("Path")), QString());

    // Taken after a successful Accept, so the failing attempts are compared with a file that has
    // content they could damage.
    const QByteArray before = iniBytes();
    ConnectionSetupFields failing[2];
    failing[0].kind = coNetwork;
    failing[0].tcpNetwork = closedPort();
    failing[0].hostNetwork = QStringLiteral("127.0.0.1");
    failing[1].kind = coLocal;
    failing[1].tcpLocal = closedPort();
    for (const ConnectionSetupFields &f : failing) {
        // The same string serves each Accept, so it is emptied first; the text checked below then
        // comes from this attempt.
        error.clear();
        EXPECT_FALSE(ConnectionSetup::Accept(dm, f, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(iniBytes(), before);
    }

    ConnectionSetupFields network;
    network.kind = coNetwork;
    network.tcpNetwork = server.tcpPort();
    network.hostNetwork = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(ConnectionSetup::Accept(dm, network, &error)) << error.toStdString();
    // A port other than the server's, so the last check can tell that Fill put the stored port
    // back into the module.
    dm.TCPPort = 1;
    const ConnectionSetupFields filled = ConnectionSetup::Fill(dm);
    EXPECT_EQ(filled.kind, coNetwork);
    // Fill hands the one stored port to the local and network fields alike, and the stored host to
    // the web field, although the stored kind is network.
    EXPECT_EQ(filled.tcpLocal, server.tcpPort());
    EXPECT_EQ(filled.tcpNetwork, server.tcpPort());
    EXPECT_EQ(filled.hostWeb, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dm.TCPPort, server.tcpPort());
}
