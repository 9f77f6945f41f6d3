// The data folder of the database server and the session connections to it.
#include "SqlServer.h"

#include <QFile>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace sql {

// Made absolute once, so a later change of the working directory does not move the data folder.
SqlServer::SqlServer(const QString &dataFolder) : m_dataFolder(QDir(dataFolder).absolutePath()) {}

// Maps a database name to its file, or to an empty string when the name is refused; callers test
// for that before touching the disk.
QString SqlServer::databaseFile(const QString &name) const
{
    // One word character, then up to 127 word characters, spaces, dots or hyphens. Path separators
    // do not match, so the name cannot lead into another folder.
    static const QRegularExpression valid(QStringLiteral("^[\\w][\\w .-]{0,127}$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (!valid.match(name).hasMatch() || name.contains(QLatin1String("..")))
        return {};
    return QDir(m_dataFolder).filePath(name + QStringLiteral(".db"));
}

bool SqlServer::databaseExists(const QString &name) const
{
    const QString file = databaseFile(name);
    return !file.isEmpty() && QFileInfo::exists(file);
}

QStringList SqlServer::databases() const
{
    QStringList names;
    for (const QFileInfo &f :
         QDir(m_dataFolder).entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names << f.completeBaseName();
    return names;
}

std::unique_ptr<SqlConnection> SqlServer::connect(const QString &name, QString *error) const
{
    std::unique_ptr<SqlConnection> c;
    QString message;
    // An empty name or "master" opens the server connection on the folder instead of a database
    // file.
    if (name.isEmpty() || name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0) {
        c = SqlConnection::openServer(m_dataFolder, &message);
    } else {
        const QString file = databaseFile(name);
        if (file.isEmpty())
            message = QStringLiteral("Invalid database name '%1'").arg(name);
        else if (!QFileInfo::exists(file))
            message = QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(name);
        else
            c = SqlConnection::open(file, &message);
    }
    // All failures above meet here with a null connection; error may be null and is written only
    // on failure.
    if (!c) {
        if (error)
            *error = message;
        return nullptr;
    }
    // The folder and the optional backup hook are set before the caller receives the connection.
    c->setDataFolder(m_dataFolder);
    if (m_backupHook)
        c->setBackupHook(m_backupHook);
    return c;
}

bool SqlServer::removeDatabase(const QString &name, QString *error) const
{
    const QString file = databaseFile(name);
    if (file.isEmpty()) {
        if (error)
            *error = QStringLiteral("Invalid database name: %1").arg(name);
        return false;
    }
    // SQLite keeps these side files next to a database in write-ahead logging mode. They may be
    // absent, so the result of removing them is not checked.
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    // A database whose file is already gone counts as removed; only a file that stays is an error.
    if (QFile::exists(file) && !QFile::remove(file)) {
        if (error)
            *error = QStringLiteral("Cannot delete %1").arg(file);
        return false;
    }
    return true;
}

} // namespace sql
