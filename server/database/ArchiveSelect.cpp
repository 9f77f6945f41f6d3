/*
 * Lists the databases of a data folder and points the server's settings file at one of them.
 * FillDatabaseList reads the names over the caller's connection, and SelectExistingDatabase opens
 * the chosen file, has CheckDatabaseStructure compare its tables with RequiredTables, and writes
 * the settings only when they are all there. The functions share no state but the connection
 * passed in, which they close before reusing.
 */
#include "server/database/ArchiveSelect.h"

#include "platform/sql/SqlConnection.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ArchiveSelect {

const QStringList &RequiredTables()
{
    static const QStringList tables = {"secUsersList", "secUsers", "secLog",   "Settings", "Proc_a",
                                       "Proc_b",       "Bills_b",  "Bills_A",  "Bills_C",  "Vouchers",
                                       "Reservations", "Classes",  "Customers"};
    return tables;
}

bool CheckDatabaseStructure(const QStringList &tableNames)
{
    // Names are trimmed and lowered once here, so the loop below can use a plain contains; extra
    // tables do no harm.
    QStringList present;
    for (const QString &t : tableNames)
        present << t.trimmed().toLower();
    for (const QString &t : RequiredTables())
        if (!present.contains(t.toLower()))
            return false;
    return true;
}

bool FillDatabaseList(TvelAdoConnection &conn, const QString &dataFolder, QStringList *names, QString *error)
{
    names->clear();
    conn.Close();
    if (!conn.OpenServer(dataFolder)) {
        *error = conn.ErrorMessage();
        conn.Close();
        return false;
    }
    const auto r = conn.OpenRecordSet(QStringLiteral("sp_databases"));
    if (!r) {
        *error = conn.ErrorMessage();
        conn.Close();
        return false;
    }
    // Without a DATABASE_NAME column in the result, the first column is read.
    int column = 0;
    for (int i = 0; i < r->columns.size(); ++i)
        if (r->columns[i].name.compare(QLatin1String("DATABASE_NAME"), Qt::CaseInsensitive) == 0)
            column = i;
    for (const auto &row : r->rows)
        *names << row.value(column).toString();
    conn.Close();
    return true;
}

int SelectExistingDatabase(TvelAdoConnection &conn, const NewDatabaseFields &fields, const QString &serverHome,
                           QString *error)
{
    const QString name = fields.databaseName.trimmed();
    if (name.isEmpty())
        return 1;
    // The name becomes a file name in the data folder: nothing may lead out of it.
    static const QRegularExpression valid(QStringLiteral("^[\\w][\\w .-]{0,127}$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // The pattern lets dots stand inside a name, so ".." needs its own test: "a..b" matches the
    // pattern and is still refused. Slashes and a leading dot fail the pattern.
    if (!valid.match(name).hasMatch() || name.contains(QLatin1String(".."))) {
        *error = QStringLiteral("Invalid database name '%1'").arg(name);
        return -1;
    }
    conn.Close();
    const QString file = QDir(serverHome).filePath(QStringLiteral("Data/") + name + QStringLiteral(".db"));
    // Existence is tested before opening, so a missing file gets the login-style message and an
    // existing one that fails to open gets the connection's own error.
    if (!QFileInfo::exists(file) || !conn.Open(file)) {
        *error = QFileInfo::exists(file)
                     ? conn.ErrorMessage()
                     : QStringLiteral("Cannot open database \"%1\" requested by the login.").arg(name);
        conn.Close();
        return -1;
    }
    // The settings file is not touched on this path, so the server keeps the database it had.
    if (!CheckDatabaseStructure(conn.Connection()->tableNames()))
        return 10;
    conn.Close();
    NewDatabaseFields selected = fields;
    // Stores the trimmed name, the one just checked and opened, not the text as typed.
    selected.databaseName = name;
    if (!WriteConnectionSection(selected, QDir(serverHome).filePath(QStringLiteral("HalvoranSvr.ini")), error))
        return -1;
    return 0;
}

} // namespace ArchiveSelect
