// The seeded database of the server tests and benchmarks: created as the
// setup wizard creates it, with group "Administrators" and user "Admin" whose
// password is "s3cret". `MakeAppServer` (server/AppServer.h) serves it.
#pragma once

#include "server/AppServer.h"
#include "server/CreateNewDatabase.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QString>

namespace testsupport {

// Creates the seeded database in `home` (the wizard's default name when
// `databaseName` is empty); false with the reason on failure.
inline bool CreateSeededDatabase(const QString &home, QString *error, const QString &databaseName = {})
{
    NewDatabaseFields f;
    if (!databaseName.isEmpty())
        f.databaseName = databaseName;
    f.adminGroup = QStringLiteral("Administrators");
    f.userName = QStringLiteral("Admin");
    f.password = QStringLiteral("s3cret");
    f.confirmation = f.password;
    TvelAdoConnection conn;
    return CreateNewDatabase(conn, f, home, error);
}

} // namespace testsupport
