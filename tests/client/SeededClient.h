// The client side of the tests against the application server: a seeded
// database made once for a whole test suite, the server started over it for
// each test, and the client's data module pointed at a server port,
// connected and logged in as "Admin".
#pragma once

#include "support/SeededAppServer.h"
#include "support/TestSupport.h"

#include "client/core/DataModule.h"
#include "platform/base/ProgramHome.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/UrlLetters.h"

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
}

// A fixture base whose suite shares one seeded database; `Suite` is the
// fixture itself, so that each suite has a database of its own.
template<class Suite> class SeededDatabaseSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        home = new TempHome;
        ProgramHome::set(home->path(), QStringLiteral("HalvoranSvr"));
        created = CreateSeededDatabase(home->path(), &createError);
        databaseFile = home->file(QStringLiteral("Data/HalvoranDB.db"));
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }

    // Starts the application server over the suite's database, in the
    // client's home.
    void StartServer()
    {
        ASSERT_TRUE(created) << createError.toStdString();
        ProgramHome::set(home->path(), QStringLiteral("HalvoranClient"));
        server = MakeAppServer(databaseFile);
        QString error;
        ASSERT_TRUE(server->start({}, &error)) << error.toStdString();
    }

    std::unique_ptr<remote::RemoteServer> server;

    static inline TempHome *home = nullptr;
    static inline bool created = false;
    static inline QString createError;
    static inline QString databaseFile;
};

} // namespace testsupport
