// A test fixture for the client's services and screens against the
// application server: a fresh database made by the creation batch for every
// test, the real server on a free loopback port for every test, and the
// client's data module connected to it and logged in as the database's first
// user. Rows a test needs are stored through the client's own statement
// routine.
#pragma once

#include "support/TestSupport.h"
#include "platform/sql/SqlConnection.h"
#include "client/SeededClient.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteServer.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/UrlLetters.h"

#include <gtest/gtest.h>

#include <memory>

class FreshServerClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        QString createError;
        ASSERT_TRUE(testsupport::CreateSeededDatabase(home.path(), &createError)) << createError.toStdString();
        ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
        server = MakeAppServer(home.file(QStringLiteral("Data/HalvoranDB.db")));
        QString error;
        ASSERT_TRUE(server->start({}, &error)) << error.toStdString();
        testsupport::ConnectAsAdmin(dm, server->tcpPort(), 10000, messages);
    }

    // Runs statements through the client, failing the test when one is refused.
    static void store(std::initializer_list<const char *> statements)
    {
        for (const char *s : statements)
            ASSERT_TRUE(RemoteExec(QString::fromUtf8(s))) << s;
    }

    testsupport::TempHome home;
    std::unique_ptr<remote::RemoteServer> server;
    RecordingMessageService messages;
    TDM dm;
};
