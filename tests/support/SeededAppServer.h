// The seeded database of the server tests and benchmarks: created as the
// setup wizard creates it, with group "Administrators" and user "Admin" whose
// password is "s3cret". `MakeAppServer` (server/startup/AppServer.h) serves it.
//
// The creation batch runs once per test program and database name, in a
// folder of its own; every caller then gets a copy of that folder in its home,
// so each test owns its database file and no test sees another's rows.
#pragma once

#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "server/startup/AppServer.h"
#include "server/database/CreateNewDatabase.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace testsupport {

namespace seeded {

// The program's one creation of the database `databaseName` (empty: the
// wizard's default name), made at the first call.
struct Seed
{
    QTemporaryDir home;
    bool created = false;
    QString error;
};

inline const Seed &seedOf(const QString &databaseName)
{
    static std::map<QString, std::unique_ptr<Seed>> seeds;
    std::unique_ptr<Seed> &seed = seeds[databaseName];
    if (seed)
        return *seed;
    seed = std::make_unique<Seed>();
    const QString callerHome = ProgramHome::path();
    const QString callerProgram = ProgramHome::programName();
    ProgramHome::set(seed->home.path(), QStringLiteral("HalvoranSvr"));
    NewDatabaseFields f;
    if (!databaseName.isEmpty())
        f.databaseName = databaseName;
    f.adminGroup = QStringLiteral("Administrators");
    f.userName = QStringLiteral("Admin");
    f.password = QStringLiteral("s3cret");
    f.confirmation = f.password;
    {
        TvelAdoConnection conn;
        seed->created = CreateNewDatabase(conn, f, seed->home.path(), &seed->error);
    }
    ProgramHome::set(callerHome, callerProgram);
    return *seed;
}

// Copies every file of `from` into `to`, folders included; SQLite's shared
// memory files stay behind (the copy rebuilds its own).
inline bool copyTree(const QString &from, const QString &to, QString *error)
{
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String("-shm")))
            continue;
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(file, target)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(file, target);
            return false;
        }
    }
    return true;
}

} // namespace seeded

// Puts the seeded database in `home` (the wizard's default name when
// `databaseName` is empty) as its creation there would have left it: the
// settings file, the Data folder and the backup folder setting pointing into
// `home`. False with the reason on failure.
inline bool CreateSeededDatabase(const QString &home, QString *error, const QString &databaseName = {})
{
    const seeded::Seed &seed = seeded::seedOf(databaseName);
    if (!seed.created) {
        *error = seed.error;
        return false;
    }
    if (!seeded::copyTree(seed.home.path(), home, error))
        return false;
    const QString file = QDir(home).filePath(
        QStringLiteral("Data/%1.db").arg(databaseName.isEmpty() ? NewDatabaseFields().databaseName : databaseName));
    auto db = sql::SqlConnection::open(file, error);
    if (!db)
        return false;
    const QString backupPath = QDir(home).absoluteFilePath(QStringLiteral("BackUp")) + QLatin1Char('/');
    sql::SqlResult r =
        db->execute(QStringLiteral("Update Settings Set Setting_value = ? Where Setting_id = 4"), {backupPath});
    // The tests date invoices and receipts on days of their own (March 2024),
    // which the server takes only while DateTime_allowed is on; a test of the
    // server's own dates turns it off.
    if (r.ok)
        r = db->execute(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, "
                                       "User_ID) Values (144, 'DateTime_allowed', 'True', 0, 0)"));
    if (!r.ok)
        *error = r.error;
    return r.ok;
}

// The seeded database put in `home` as the program's own (its home set
// there) and opened for a test to arrange rows in: the file, the connection
// and the administrator's user id. False with the reason on failure.
inline bool OpenSeededProgramDatabase(const QString &home, QString *file, std::unique_ptr<sql::SqlConnection> *db,
                                      int *adminId, QString *error)
{
    if (!CreateSeededDatabase(home, error))
        return false;
    ProgramHome::set(home, QStringLiteral("HalvoranSvr"));
    *file = QDir(home).filePath(QStringLiteral("Data/HalvoranDB.db"));
    *db = sql::SqlConnection::open(*file, error);
    if (!*db)
        return false;
    *adminId = (*db)
                   ->execute(QStringLiteral("Select User_id From secUsers Where User_name = 'Admin'"))
                   .rows.value(0)
                   .value(0)
                   .toInt();
    return true;
}

} // namespace testsupport
