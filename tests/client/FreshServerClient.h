// A test fixture for the client's services and screens against the
// application server: each test's own copy of the seeded database, the real
// server on a free loopback port, and the client's data module connected to
// it and logged in as the database's first user. Rows a test needs are
// stored through the client's own statement routine.
#pragma once

#include "client/SeededClient.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "toolkit/RecordingMessageService.h"

#include <gtest/gtest.h>

class FreshServerClient : public testsupport::SeededDatabaseTest
{
protected:
    void SetUp() override
    {
        StartServer();
        if (HasFatalFailure())
            return;
        testsupport::ConnectAsAdmin(dm, server->tcpPort(), 10000, messages);
    }

    // Runs statements through the client, failing the test when one is refused.
    static void store(std::initializer_list<const char *> statements)
    {
        for (const char *s : statements)
            ASSERT_TRUE(RemoteExec(QString::fromUtf8(s))) << s;
    }

    RecordingMessageService messages;
    TDM dm;
};
