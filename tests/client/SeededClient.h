// The client side of the tests against the application server: a copy of the
// seeded database for each test, the server started over it, and the
// client's data module pointed at a server port, connected and logged in as
// "Admin".
#pragma once

#include "support/SeededAppServer.h"
#include "support/TestSupport.h"

#include "client/core/DataModule.h"
#include "platform/base/ProgramHome.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/UrlLetters.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Writes the client's connection settings for `port`, connects `dm` and
// logs in as the seeded administrator.
inline void ConnectAsAdmin(TDM &dm, int port, int timeoutMs, const RecordingMessageService &messages)
{
    ConnectionIni ini;
    ini.tcpPort = port;
    ASSERT_TRUE(ini.write());
    dm.TimeoutMs = timeoutMs;
    ASSERT_TRUE(dm.ServerConnect()) << messages.lastText().toStdString();
    ASSERT_TRUE(dm.UserSecurityClient()->Login_User(Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")));
    dm.KeepLogin(Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret"));
}

// A fixture base that gives each test a home folder of its own holding a copy
// of the seeded database (see CreateSeededDatabase), and starts the
// application server over it.
class SeededDatabaseTest : public ::testing::Test
{
protected:
    // Starts the application server over the test's database, in the
    // client's home.
    void StartServer()
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        QString error;
        ASSERT_TRUE(CreateSeededDatabase(home.path(), &error)) << error.toStdString();
        databaseFile = home.file(QStringLiteral("Data/HalvoranDB.db"));
        ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
        server = MakeAppServer(databaseFile);
        ASSERT_TRUE(server->start(TlsOptions(serverOptions), &error)) << error.toStdString();
    }

    TempHome home;
    QString databaseFile;
    // What StartServer starts the server with besides TLS (a fixture sets
    // allowPlain for a proxy that talks plain to the server).
    remote::ServerOptions serverOptions;
    std::unique_ptr<remote::RemoteServer> server;
};

} // namespace testsupport
