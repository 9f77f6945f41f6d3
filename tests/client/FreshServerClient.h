// A test fixture for the client's services and screens against the
// application server: each test's own copy of the seeded database, the real
// server on a free loopback port, and the client's data module connected to
// it and logged in as the database's first user. Rows a test needs are
// stored straight into the database file, as the server's own methods
// would store them: the client's generic paths are under the server's
// write rule, which keeps money rows from any client's statement.
#pragma once

#include "client/SeededClient.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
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

    // Runs statements on the test's database file, failing the test when one fails.
    void store(std::initializer_list<QString> statements)
    {
        QString error;
        const std::unique_ptr<sql::SqlConnection> db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        for (const QString &s : statements) {
            const sql::SqlResult r = db->executeBatch(s);
            ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << s.toStdString();
        }
    }

    // A client connection of the test's own to the server over TCP on loopback.
    remote::ConnectionSettings loopback(int timeoutMs = 30000) const
    {
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = server->tcpPort();
        s.timeoutMs = timeoutMs;
        return s;
    }

    // Posts to the ledgers on the test's database file, as the money methods
    // post inside their saves.
    template <typename Posting>
    void post(Posting &&posting)
    {
        QString error;
        const std::unique_ptr<sql::SqlConnection> db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        Ledgers ledgers(*db);
        ASSERT_TRUE(posting(ledgers)) << ledgers.error().toStdString();
    }

    RecordingMessageService messages;
    TDM dm;
};
