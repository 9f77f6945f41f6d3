// The fixture of the tests that try the server's rules as users with chosen
// rights would: the seeded database of the program's home (SeededAppServer.h),
// rights rows granted to made-up users, and the real server on loopback whose
// login binds each named user, any other name the administrator. One client
// connection at a time, logged in by name.
#pragma once

#include "support/RightsBoundServer.h"
#include "support/SeededAppServer.h"
#include "support/TestSupport.h"

#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/core/UrlLetters.h"

#include <QMap>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class SeededRightsServerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        client.reset();
        server.stop();
    }

    // Opens the seeded database (file, db, adminId); call under ASSERT_NO_FATAL_FAILURE.
    void openDatabase()
    {
        QString error;
        ASSERT_TRUE(OpenSeededProgramDatabase(home.path(), &file, &db, &adminId, &error)) << error.toStdString();
        ASSERT_GT(adminId, 0);
    }
    // Gives `user` the right `key` with the actions of `features` (Open 1,
    // Add 2, Edit 4, Delete 8; 0: the right listed, every action off).
    void grant(int user, const QString &key, int features)
    {
        ASSERT_TRUE(db->execute(QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) "
                                               "Values (?, ?, ?, ?)"),
                                {user, ++m_lastSecId, key, features})
                        .ok);
    }
    // Starts the server; a login of one of `users`' names binds that user,
    // of any other name the administrator.
    void startServer(const QMap<QString, int> &users)
    {
        QString error;
        const int admin = adminId;
        ASSERT_TRUE(server.start(
            file, [users, admin](const QString &name) { return users.value(name, admin); }, &error))
            << error.toStdString();
    }

    void logIn(const char *user) { client = server.connect(QString::fromLatin1(user), 10000); }
    remote::CallResult call(const char *method, const QVariantList &params = {})
    {
        return client->call(QString::fromLatin1(method), params);
    }
    bool exec(const QString &statement)
    {
        return call("TMethodAdmin.Exec", {Vel::EncodeUrlLetters(statement)}).result.toBool();
    }
    QString errorMessage() { return call("TMethodAdmin.ErrorMessage").result.toString(); }

    TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
    int adminId = 0;
    RightsBoundServer server;
    std::unique_ptr<remote::RemoteConnection> client;

private:
    int m_lastSecId = 0;
};

} // namespace testsupport
