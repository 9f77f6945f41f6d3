// The fixture of the administration screens' tests: a database made by the
// creation batch (group 1 "Administrators" and user 2 "Admin" with every
// right), the real server on a free loopback port, the client's data module
// connected to it through a recording relay and logged in as Admin, and a
// direct connection to the database file for setting up and checking rows.
#pragma once

#include "support/RecordingRelay.h"
#include "support/TestSupport.h"
#include "platform/sql/SqlConnection.h"
#include "client/SeededClient.h"

#include "client/core/DataModule.h"
#include "common/CurrentAccount.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteServer.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/UrlLetters.h"

#include <gtest/gtest.h>
#include <memory>

class AdminOnServer : public testsupport::SeededDatabaseTest
{
protected:
    void SetUp() override
    {
        StartServer();
        if (HasFatalFailure())
            return;
        relay = std::make_unique<RecordingRelay>(server->tcpPort());
        ASSERT_NE(relay->port(), 0);
        testsupport::ConnectAsAdmin(dm, relay->port(), 20000, messages);
        if (HasFatalFailure())
            return;
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        // The client's own view of the logged-in user: every right.
        CurrentUser = TzSecUserInfo{};
        CurrentUser.User_id = 2;
        CurrentUser.User_name = QStringLiteral("Admin");
        CurrentUser.Parent_ID = 1;
        CurrentUser.secUser = TzSecUsersPreviliges{true, true, true, true, true, true};
        UserPrivileges.clear();
    }

    void TearDown() override
    {
        dm.Disconnect();
        relay.reset();
        server.reset();
    }

    // One value of the database, read directly.
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        const sql::SqlResult r = db->execute(sql, params);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows.value(0).value(0);
    }
    void run(const QString &sql, const QVariantList &params = {})
    {
        const sql::SqlResult r = db->execute(sql, params);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << sql.toStdString();
    }
    // A login on a connection of its own, straight to the server.
    bool logsIn(const QString &name, const QString &password)
    {
        remote::ConnectionSettings settings;
        settings.tcpPort = server->tcpPort();
        remote::RemoteConnection connection(settings);
        QString error;
        if (!connection.open(&error))
            return false;
        TUserSecurityClient security(connection);
        return security.Login_User(Vel::EncodeUrlLetters(name), Vel::EncodeUrlLetters(password));
    }

    std::unique_ptr<RecordingRelay> relay;
    RecordingMessageService messages;
    TDM dm;
    std::shared_ptr<sql::SqlConnection> db;
};
