// The commands a SqlConnection carries out itself: database commands on the
// data folder, transactions, column rebuilds and the schema questions.
#include "SqlConnection.h"

#include "ClientSql.h"
#include "SqlTokenizer.h"
#include "TsqlDdl.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace sql {

namespace {

// The type of a column definition ("Name" VarChar(20) NOT NULL ...).
ColumnType typeOfDefinition(const QString &definition)
{
    Tokens def;
    QString error;
    tokenize(definition, &def, &error);
    // Token 0 is the column's name, so the type begins at token 1. Words are taken until one that
    // opens a constraint, which lets a type written in several words through.
    int end = 1;
    while (end < def.size() && def[end].type == TokenType::Word && !def[end].isWord("NOT") && !def[end].isWord("NULL")
           && !def[end].isWord("DEFAULT") && !def[end].isWord("COLLATE") && !def[end].isWord("CONSTRAINT"))
        ++end;
    // A length or precision in brackets belongs to the type. In "Name" VarChar(20) NOT NULL the
    // first loop stops at token 2, the opening bracket, and this one moves on to token 4, the
    // closing one.
    if (end < def.size() && def[end].type == TokenType::LParen)
        while (end < def.size() && def[end].type != TokenType::RParen)
            ++end;
    // A definition that ends with its type leaves end equal to the token count, and qMin keeps the
    // bound from passing it.
    return parseDeclaredType(render(def, 1, qMin(end + 1, int(def.size()))));
}

} // namespace

// Carries out a translation that is a command rather than SQL to run. A client's statement passes
// the refusals first, and what they let through goes on to the same switch as the server's own.
SqlResult SqlConnection::runCommand(const SqlTranslation &t)
{
    using K = SqlTranslation::Kind;
    if (runsClientStatement()) {
        // The database commands are the server's own: its creation, upgrade,
        // backup and restore run them on connections of their own.
        switch (t.kind) {
        case K::CreateDatabase:
            return fail(SQLITE_AUTH, clientsql::CommandRefusal(QStringLiteral("CREATE DATABASE")));
        // A client may name the database it is already on, which succeeds and changes nothing. Any
        // other name is refused here, before useDatabase could switch the connection.
        case K::UseDatabase:
            if (!isThisDatabase(t.args.value(0)))
                return fail(SQLITE_AUTH, clientsql::CommandRefusal(QStringLiteral("USE of another database")));
            return SqlResult();
        case K::ListDatabases:
            return fail(SQLITE_AUTH, clientsql::CommandRefusal(QStringLiteral("sp_databases")));
        case K::RebuildColumn:
            return fail(SQLITE_AUTH, clientsql::CommandRefusal(QStringLiteral("ALTER TABLE")));
        case K::Backup:
        case K::Restore:
            return fail(SQLITE_AUTH, clientsql::CommandRefusal(t.args.value(0).toUpper()));
        // Transactions and the no-op are open to clients, so they leave this switch and are
        // handled below.
        default:
            break;
        }
    }
    switch (t.kind) {
    case K::NoOp:
        return SqlResult();
    case K::CreateDatabase:
        return createDatabase(t.args.value(0));
    case K::UseDatabase:
        return useDatabase(t.args.value(0));
    case K::ListDatabases:
        return listDatabases();
    case K::RebuildColumn:
        return rebuildColumn(t.args.value(0), t.args.value(1), t.args.value(2));
    case K::Begin: {
        QString error;
        return beginTransaction(&error) ? SqlResult() : fail(SQLITE_ERROR, error);
    }
    case K::Commit: {
        QString error;
        return commit(&error) ? SqlResult() : fail(SQLITE_ERROR, error);
    }
    // rollback gives no outcome to pass on, so this command reports success, unlike Begin and
    // Commit, which turn a false return into an error.
    case K::Rollback:
        rollback();
        return SqlResult();
    case K::Backup:
    case K::Restore:
        // Backup and restore are done by a hook set on the connection. It gets the whole
        // translation, so one hook serves both kinds and tells them apart itself.
        if (!m_backupHook)
            return fail(SQLITE_ERROR, QStringLiteral("BACKUP and RESTORE are not available on this connection"));
        return m_backupHook(*this, t);
    // Plain statements are no command; one that gets here ends in the failure below.
    case K::Statements:
        break;
    }
    return fail(SQLITE_ERROR, QStringLiteral("Unknown command"));
}

// Turns a database name into its path in the data folder. An empty return means failure, and error
// then holds the reason, so callers test the path and not the text.
QString SqlConnection::databaseFile(const QString &name, QString *error) const
{
    if (name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0) {
        *error = QStringLiteral("'master' is the server's own database");
        return {};
    }
    // One word character, then up to 127 more that may also be spaces, dots or hyphens: 128 in
    // all. Neither slash nor backslash matches, so a name cannot add a folder to the path. The
    // Unicode option lets letters outside ASCII, such as Arabic ones, count as word characters.
    static const QRegularExpression valid(QStringLiteral("^[\\w][\\w .-]{0,127}$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Single dots pass the pattern, so a pair of them needs its own test: "shop.2" is accepted and
    // "shop..2" is not.
    if (!valid.match(name).hasMatch() || name.contains(QLatin1String(".."))) {
        *error = QStringLiteral("Invalid database name '%1'").arg(name);
        return {};
    }
    return QDir(m_dataFolder).filePath(name + QStringLiteral(".db"));
}

// True when the name leads to the file that is attached now. With no file attached, or for
// 'master' or an invalid name, the path is empty and the answer is false; the error text is
// dropped because callers need just yes or no.
bool SqlConnection::isThisDatabase(const QString &name) const
{
    QString error;
    const QString file = m_file.isEmpty() ? QString() : databaseFile(name, &error);
    // The two paths are compared as text, so m_file has to hold an absolute path for a match.
    return !file.isEmpty() && QFileInfo(file).absoluteFilePath() == m_file;
}

// Makes an empty database file through a short-lived handle of its own. The connection stays on
// the database it had; moving to the new one takes a USE.
SqlResult SqlConnection::createDatabase(const QString &name)
{
    QString error;
    // The guard is asked before the name is checked or the disk is touched, so a denied caller
    // does not learn whether the database exists. A nonzero m_trusted skips the question.
    if (m_guard && m_trusted == 0) {
        TableAccess access;
        access.action = TableAction::CreateDatabase;
        access.table = name;
        if (m_guard->check(access, &error) == AccessVerdict::Deny)
            return fail(SQLITE_AUTH, error.isEmpty() ? QStringLiteral("Creating a database is not allowed") : error);
    }
    const QString file = databaseFile(name, &error);
    if (file.isEmpty())
        return fail(SQLITE_ERROR, error);
    // The open below would accept an existing file without complaint, so a duplicate name has to
    // be caught here.
    if (QFileInfo::exists(file))
        return fail(SQLITE_ERROR,
                    QStringLiteral("Database '%1' already exists. Choose a different database name.").arg(name));
    QDir().mkpath(m_dataFolder);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // WAL mode is recorded in the database file itself, so connections opened later find it
    // already set.
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The message belongs to the handle and must be copied before the close. A failed open can
    // still leave a handle, so the close runs in both cases; on null it does nothing.
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        return fail(rc, QStringLiteral("CREATE DATABASE failed: %1").arg(message));
    return SqlResult();
}

// Switches the connection to another file of the data folder, or to none for 'master'. Asking for
// the database already in use succeeds even inside a transaction, because that test comes before
// the transaction test.
SqlResult SqlConnection::useDatabase(const QString &name)
{
    QString error;
    if (name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0) {
        if (m_file.isEmpty())
            return SqlResult();
        if (inTransaction())
            return fail(SQLITE_ERROR, QStringLiteral("USE cannot change the database inside a transaction"));
        // An empty path stands for 'master': the connection is then left without a database file.
        return attach(QString(), false, &error) ? SqlResult() : fail(SQLITE_CANTOPEN, error);
    }
    const QString file = databaseFile(name, &error);
    if (file.isEmpty())
        return fail(SQLITE_ERROR, error);
    if (QFileInfo(file).absoluteFilePath() == m_file)
        return SqlResult();
    if (inTransaction())
        return fail(SQLITE_ERROR, QStringLiteral("USE cannot change the database inside a transaction"));
    // Tested before attach is called, so a mistyped name leaves the current database in place and
    // gets a message the user can act on.
    if (!QFileInfo::exists(file))
        return fail(
            SQLITE_CANTOPEN,
            QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(name));
    if (!attach(file, false, &error))
        return fail(SQLITE_CANTOPEN, error);
    return SqlResult();
}

// Answers with one row for each .db file in the data folder, read from the disk at each call. No
// database is opened for it, and 'master', which has no file here, is not listed.
SqlResult SqlConnection::listDatabases()
{
    SqlResult r;
    SqlColumn name;
    name.name = QStringLiteral("DATABASE_NAME");
    name.declaredType = QStringLiteral("VARCHAR");
    name.size = 128;
    name.nullable = false;
    SqlColumn size;
    size.name = QStringLiteral("DATABASE_SIZE");
    size.declaredType = QStringLiteral("INT");
    SqlColumn remarks;
    remarks.name = QStringLiteral("REMARKS");
    remarks.declaredType = QStringLiteral("VARCHAR");
    remarks.size = 254;
    r.columns = {name, size, remarks};
    // The pattern must match the whole name, so the side files SQLite keeps, such as shop.db-wal,
    // are left out.
    const QFileInfoList files =
        QDir(m_dataFolder).entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // completeBaseName cuts off just the last suffix: "shop.2.db" is listed as "shop.2", a name
    // that USE takes back. The size is in whole kilobytes, rounded down, so 10000 bytes show as 9.
    for (const QFileInfo &f : files)
        r.rows.append({f.completeBaseName(), qlonglong(f.size() / 1024), QVariant()});
    return r;
}

// SQLite cannot change a column's type in place. The table's stored CREATE statement is therefore
// rewritten with the new definition under a temporary name, the rows are copied over, the old
// table is dropped and the new one takes its name, all within one savepoint.
SqlResult SqlConnection::rebuildColumn(const QString &table, const QString &column, const QString &definition)
{
    // tbl_name finds the table together with its indexes and triggers. Automatic indexes, made for
    // UNIQUE or PRIMARY KEY, have no SQL and are skipped; the new table brings its own.
    const SqlResult master =
        executeNative(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE"
                                     " AND sql IS NOT NULL ORDER BY type DESC"),
                      {table});
    if (!master.ok)
        return master;
    QString tableSql, realName;
    QStringList indexSql;
    for (const auto &row : master.rows) {
        const QString sql = row[1].toString();
        if (sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
            tableSql = sql;
            realName = row[0].toString();
        } else {
            // Dropping the table takes its indexes and triggers with it, so their statements are
            // kept to be run again at the end.
            indexSql << sql;
        }
    }
    if (tableSql.isEmpty())
        return fail(SQLITE_ERROR, QStringLiteral("Cannot find the object \"%1\"").arg(table));
    Tokens t;
    QString error;
    if (!tokenize(tableSql, &t, &error))
        return fail(SQLITE_ERROR, error);
    // CREATE TABLE name ( item, item, ... ): replace the column's item.
    int open = 0;
    while (open < t.size() && t[open].type != TokenType::LParen)
        ++open;
    int depth = 0, start = open + 1;
    bool found = false;
    Tokens out = t.mid(0, open + 1);
    // The stored statement reads CREATE TABLE name, which makes the name token 2. The suffix lets
    // the new table exist beside the old one until the rows are copied.
    out[2] = makeToken(TokenType::Quoted, realName + QStringLiteral("$rebuild"));
    // Splits the bracketed list at the commas of depth 0. The comma in DECIMAL(10, 2) lies at
    // depth 1 and does not end an item.
    for (int i = open + 1; i < t.size(); ++i) {
        // The opening bracket of the list was not counted, so the one that closes it is met at
        // depth 0. This is worked out before depth changes, or that bracket would take depth to
        // -1.
        const bool atEnd = depth == 0 && t[i].type == TokenType::RParen;
        if (t[i].type == TokenType::LParen)
            ++depth;
        else if (t[i].type == TokenType::RParen && !atEnd)
            --depth;
        if (atEnd || (depth == 0 && t[i].type == TokenType::Comma)) {
            Tokens item = t.mid(start, i - start);
            if (!item.isEmpty() && item[0].isName() && item[0].text.compare(column, Qt::CaseInsensitive) == 0) {
                Tokens replacement;
                // The definition replaces the whole item, so it has to start with the column's
                // name and carry any constraint that is to stay.
                tokenize(definition, &replacement, &error);
                item = replacement;
                found = true;
            }
            // Until the first item is added, out holds exactly open + 1 tokens, so commas come
            // between items and not before the first.
            if (out.size() > open + 1)
                out << makeToken(TokenType::Comma, QStringLiteral(","), false);
            out += item;
            start = i + 1;
            if (atEnd) {
                // Copies the closing bracket and whatever follows it, such as WITHOUT ROWID.
                out += t.mid(i);
                break;
            }
        }
    }
    // Returning here leaves nothing to undo, since the savepoint is not yet set.
    if (!found)
        return fail(SQLITE_ERROR, QStringLiteral("Invalid column name '%1'.").arg(column));
    // A savepoint works both inside an open transaction, where BEGIN would fail, and outside one,
    // where it starts its own.
    const QString savepoint = QStringLiteral("SAVEPOINT hv_rebuild");
    SqlResult r = executeNative(savepoint);
    if (!r.ok)
        return r;
    const QString quotedOld = renderToken(makeToken(TokenType::Quoted, realName));
    const QString quotedNew = renderToken(makeToken(TokenType::Quoted, realName + QStringLiteral("$rebuild")));
    // The altered column's values are converted to its new type, as T-SQL does
    // (a text that is no number cannot become a number column).
    QStringList select;
    // The columns are listed by name in their old order, with a conversion around the altered one.
    // A value that cannot be converted makes its function raise an error, which fails the INSERT
    // and undoes the rebuild.
    if (const SqlCatalog::Table *old = catalog().table(realName)) {
        const ColumnType type = typeOfDefinition(definition);
        for (const ColumnType &c : old->columns) {
            const QString quoted = renderToken(makeToken(TokenType::Quoted, c.name));
            if (c.name.compare(column, Qt::CaseInsensitive) != 0)
                select << quoted;
            else if (type.kind == ValueKind::Integer)
                select << QStringLiteral("hv_int(%1)").arg(quoted);
            else if (type.kind == ValueKind::Bit)
                select << QStringLiteral("hv_bit(%1)").arg(quoted);
            else if (type.kind == ValueKind::Money)
                select << QStringLiteral("hv_money(%1)").arg(quoted);
            else if (type.kind == ValueKind::Decimal)
                select << QStringLiteral("hv_money(%1, %2)").arg(quoted).arg(type.scale);
            else
                select << quoted;
        }
    }
    // Without a catalog entry for the table the rows are copied as they are, with no conversion.
    if (select.isEmpty())
        select << QStringLiteral("*");
    // The order matters: copy before the drop, and drop before the rename can reuse the name. The
    // INSERT names no target columns and relies on position, which holds because the new
    // definition stands where the old one stood.
    QStringList steps = {
        render(out),
        QStringLiteral("INSERT INTO %1 SELECT %3 FROM %2").arg(quotedNew, quotedOld, select.join(QStringLiteral(", "))),
        QStringLiteral("DROP TABLE %1").arg(quotedOld),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quotedNew, quotedOld)};
    // These come last because their SQL names the table by its real name, which exists again only
    // after the rename.
    steps += indexSql;
    for (const QString &step : steps) {
        r = executeNative(step);
        if (!r.ok) {
            // ROLLBACK TO undoes the steps but leaves the savepoint open, and RELEASE then closes
            // it. Their results are not stored in r, so the caller gets the error of the step that
            // failed.
            executeNative(QStringLiteral("ROLLBACK TO hv_rebuild"));
            executeNative(QStringLiteral("RELEASE hv_rebuild"));
            schemaChanged();
            return r;
        }
    }
    r = executeNative(QStringLiteral("RELEASE hv_rebuild"));
    schemaChanged();
    return r.ok ? SqlResult() : r;
}

// The schema questions read the schema itself until the catalog is read (at
// a translation or a client's statement): the server's start asks a few of
// them and runs no translated statement, and reading 85 tables' columns for
// them would take longer than the rest of the database's open.
QStringList SqlConnection::schemaTables()
{
    QStringList names;
    // m_internal covers the span from prepare to finalize. An early return in between would leave
    // it set for later statements.
    m_internal = true;
    sqlite3_stmt *stmt = nullptr;
    // SQLite's own tables, such as sqlite_sequence, are left out by comparing the first seven
    // characters; in a LIKE pattern the underscore would stand for any character.
    if (sqlite3_prepare_v2(m_db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_'",
                           -1, &stmt, nullptr)
        == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    m_internal = false;
    return names;
}

// Finds a table whatever the case of its letters and returns the name as the schema spells it, or
// an empty string. Qt lowers letters outside ASCII too, which SQLite's NOCASE does not.
QString SqlConnection::schemaTable(const QString &table)
{
    const QString wanted = table.toLower();
    for (const QString &name : schemaTables())
        if (name.toLower() == wanted)
            return name;
    return QString();
}

// Lists a table's columns in the order they were declared. The name is resolved through
// schemaTable first, so an unknown table gives an empty list.
QStringList SqlConnection::schemaColumns(const QString &table)
{
    QStringList names;
    const QString name = schemaTable(table);
    if (name.isEmpty())
        return names;
    m_internal = true;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_table_info(?) ORDER BY cid", -1, &stmt, nullptr)
        == SQLITE_OK) {
        const QByteArray utf8 = name.toUtf8();
        // The statement is finalized after utf8 has gone out of scope, so SQLite is told to make
        // its own copy.
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    m_internal = false;
    return names;
}

// Tells the schema questions whether they may answer from the catalog. The flag is read after
// schemaChanged has run, so callers see the state that call leaves; on false they read the schema
// directly.
bool SqlConnection::catalogCurrent()
{
    // Another connection may have changed the tables since the catalog was read.
    if (m_catalogLoaded && schemaVersion() != m_schemaVersion)
        schemaChanged();
    return m_catalogLoaded;
}

QStringList SqlConnection::tableNames()
{
    if (catalogCurrent())
        return m_catalog.tableNames();
    QStringList names = schemaTables();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList SqlConnection::fieldNames(const QString &table)
{
    if (!catalogCurrent())
        return schemaColumns(table);
    QStringList names;
    if (const SqlCatalog::Table *t = m_catalog.table(table))
        for (const ColumnType &c : t->columns)
            names << c.name;
    return names;
}

// Reads sqlite_master whether or not the catalog is loaded, and passes each stored name through
// givenIndexName before returning it. Automatic indexes have no SQL and are not listed.
QStringList SqlConnection::indexNames(const QString &table)
{
    QStringList names;
    const SqlResult r =
        executeNative(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                     "COLLATE NOCASE AND sql IS NOT NULL ORDER BY name"),
                      {table});
    for (const auto &row : r.rows)
        names << givenIndexName(table, row[0].toString());
    return names;
}

bool SqlConnection::tableExists(const QString &table)
{
    if (!catalogCurrent())
        return !schemaTable(table.trimmed()).isEmpty();
    return m_catalog.table(table.trimmed()) != nullptr;
}

bool SqlConnection::fieldExists(const QString &table, const QString &field)
{
    if (!catalogCurrent()) {
        const QString wanted = field.trimmed();
        const QStringList columns = schemaColumns(table.trimmed());
        // An unknown table gives no columns, and any_of over an empty list is false, so no
        // separate test for the table is needed.
        return std::any_of(columns.begin(), columns.end(),
                           [&](const QString &c) { return c.compare(wanted, Qt::CaseInsensitive) == 0; });
    }
    const SqlCatalog::Table *t = m_catalog.table(table.trimmed());
    return t && t->column(field.trimmed());
}

} // namespace sql
