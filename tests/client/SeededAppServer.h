// The application server that the client's server tests talk to: a database
// created as the setup wizard creates it (group "Administrators", user "Admin"
// with password "s3cret") and a remote server publishing the session classes
// over that database file on a free loopback port.
#pragma once

#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "platform/sql/SqlConnection.h"
#include "server/CreateNewDatabase.h"
#include "server/MethodAdmin.h"
#include "server/UserSecurity.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QString>
#include <memory>

namespace testsupport {

// Creates the seeded database in `home`; false with the reason on failure.
inline bool CreateSeededDatabase(const QString &home, QString *error)
{
    NewDatabaseFields f;
    f.adminGroup = QStringLiteral("Administrators");
    f.userName = QStringLiteral("Admin");
    f.password = QStringLiteral("s3cret");
    f.confirmation = f.password;
    TvelAdoConnection conn;
    return CreateNewDatabase(conn, f, home, error);
}

// A server over `databaseFile`, not yet started.
inline std::unique_ptr<remote::RemoteServer> MakeAppServer(const QString &databaseFile)
{
    auto classes = std::make_shared<remote::ServerClassRegistry>();
    TMethodAdmin::Publish(*classes);
    TUserSecurity::Publish(*classes);
    return std::make_unique<remote::RemoteServer>(
        classes, [databaseFile](QString *why) -> std::shared_ptr<sql::SqlConnection> {
            return sql::SqlConnection::open(databaseFile, why);
        });
}

} // namespace testsupport
