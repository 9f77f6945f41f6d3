// A fixture for tests of the session classes on a database made by the
// creation batch (group 1 "Administrators", user 2 "Admin" with password
// "s3cret"): the real server classes listen on loopback ports of their own,
// with a temporary home folder, and one client connection talks to them.
#pragma once

#include "support/TestSupport.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/sql/SqlConnection.h"

#include <gtest/gtest.h>
#include <memory>

class CreatedDatabaseServer : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a statement on the test's own connection to the database.
    bool exec(const char *tsql, const QVariantList &params = {});
    // Calls a method; the call itself must get through.
    remote::CallResult call(const char *method, const QVariantList &params = {});
    // Login_User with the name and password in their wire form.
    bool login(const QString &name, const QString &password);
    // A new connection, that is a new session, in place of the current one.
    void reconnect();

    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> db;
    std::unique_ptr<remote::RemoteServer> server;
    remote::ConnectionSettings settings;
    std::unique_ptr<remote::RemoteConnection> client;
};
