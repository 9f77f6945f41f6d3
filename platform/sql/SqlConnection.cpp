// The connection: opening with the safety settings, translation and its cache,
// running statements with typed values, prepared statements kept for reuse,
// and transactions.
#include "SqlConnection.h"
#include "WriteGate.h"
#include "WriteQueue.h"

#include "ClientSql.h"
#include "SqlBatch.h"
#include "SqlFunctions.h"
#include "SqlInsertShape.h"
#include "SqlRowSink.h"
#include "SqlValues.h"
#include "TempSpace.h"
#include "platform/base/CallMemory.h"
#include "TsqlTranslator.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <sqlite3.h>

namespace sql {

namespace {

// How long a writer waits for its turn (in the writers' queue, or for
// another process in SQLite's busy handler) before "database is locked".
constexpr int BusyTimeoutMs = WriteQueue::TurnTimeoutMs;
// The log's length in frames past which a commit is followed by a
// checkpoint: SQLite's own default for its checkpoint after commits.
constexpr int CheckpointFrames = 1000;
constexpr int TranslationCacheLimit = 4000;
// The texts isOneStatement remembers: at most this many, of at most this
// many characters (the money saves' statements are far shorter).
constexpr int OneStatementLimit = 1000;
constexpr int OneStatementMaxLength = 2000;
constexpr int StatementCacheLimit = 64;
// Texts longer than this are translated and prepared anew each time, never
// kept: a client's long literal statement (an In list of megabytes) kept in
// the caches of every session would hold many times its size for as long
// as the session lives.
constexpr int CachedTextMaxLength = 16 * 1024;
// What a client's statement text takes while it is split, translated and
// prepared (SQLite's parse of a long list included), per character; counted
// against the call's memory (CallMemory) before any of it is made.
constexpr qint64 StatementBytesPerChar = 48;
// The rows a client's statement hands back whole are counted in steps of this.
constexpr qint64 RowsChargeStepBytes = 1024 * 1024;

// Pragmas a session may run: questions about tables and indexes only (SQLite
// itself runs quick_check when a checked column is added).
bool pragmaAllowed(const char *name, const char *value)
{
    static const char *const allowed[] = {"table_info", "table_xinfo", "index_list",
                                          "index_info", "index_xinfo", "quick_check"};
    if (!name)
        return false;
    for (const char *a : allowed)
        if (sqlite3_stricmp(name, a) == 0)
            return true;
    return sqlite3_stricmp(name, "user_version") == 0 && value == nullptr;
}

// Whether a statement's SQLite text begins, ends or marks a transaction.
bool controlsTransaction(const QString &sql)
{
    static const char *const words[] = {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"};
    const QStringView text = QStringView(sql).trimmed();
    for (const char *w : words) {
        const qsizetype n = qsizetype(std::strlen(w));
        if (text.size() >= n && text.left(n).compare(QLatin1String(w), Qt::CaseInsensitive) == 0
            && (text.size() == n || !text.at(n).isLetterOrNumber()))
            return true;
    }
    return false;
}

// Parameter markers the system sends: "?" and ":Name".
bool markerAllowed(const char *name)
{
    return name == nullptr || name[0] == ':';
}

} // namespace

namespace {

// What an action of a statement being prepared does to the database file:
// a read leaves it as it is; a write of the connection's own temporary
// schema (its triggers, its temporary tables), which no other connection
// sees, needs no turn in the file's writers' queue; anything else (an action
// not known here included) counts as a write of the file.
enum class ActionReach { Reads, WritesTemp, WritesFile };

ActionReach reachOf(int action, const char *database)
{
    switch (action) {
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return ActionReach::Reads;
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
        return ActionReach::WritesTemp;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return database && sqlite3_stricmp(database, "temp") == 0 ? ActionReach::WritesTemp : ActionReach::WritesFile;
    default:
        return ActionReach::WritesFile;
    }
}

} // namespace

int SqlConnection::authorize(void *self, int action, const char *a, const char *b, const char *c, const char *d)
{
    auto *conn = static_cast<SqlConnection *>(self);
    if (conn->m_preparing) {
        // SQLite asks about an insert into the schema table of the
        // trigger's table as well when it makes a temporary trigger, though
        // only the temporary schema is written.
        const bool schemaOfTempTrigger =
            action == SQLITE_INSERT && conn->m_writesTempTrigger && a
            && (sqlite3_stricmp(a, "sqlite_master") == 0 || sqlite3_stricmp(a, "sqlite_schema") == 0);
        if (action == SQLITE_CREATE_TEMP_TRIGGER)
            conn->m_writesTempTrigger = true;
        switch (schemaOfTempTrigger ? ActionReach::WritesTemp : reachOf(action, c)) {
        case ActionReach::Reads:
            break;
        case ActionReach::WritesTemp:
            conn->m_writesTemp = true;
            break;
        case ActionReach::WritesFile:
            conn->m_writesFile = true;
            break;
        }
    }
    if (conn->m_internal)
        return SQLITE_OK;
    if (conn->runsClientStatement()) {
        const clientsql::Verdict verdict = clientsql::Judge(action, a, b, c, conn->m_clientTables, &conn->m_denied);
        conn->m_unknownTable = conn->m_unknownTable || verdict == clientsql::Verdict::UnknownTable;
        if (verdict != clientsql::Verdict::Allow)
            return SQLITE_DENY;
    }
    switch (action) {
    case SQLITE_ATTACH:
        conn->m_denied = QStringLiteral("ATTACH DATABASE is not allowed on this connection");
        return SQLITE_DENY;
    case SQLITE_DETACH:
        conn->m_denied = QStringLiteral("DETACH DATABASE is not allowed on this connection");
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        if (pragmaAllowed(a, b))
            return SQLITE_OK;
        conn->m_denied = QStringLiteral("PRAGMA %1 is not allowed on this connection").arg(QString::fromUtf8(a));
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        if (b && sqlite3_stricmp(b, "load_extension") == 0) {
            conn->m_denied = QStringLiteral("Loading extensions is not allowed on this connection");
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    default:
        return conn->guardAccess(action, a, b, c, d);
    }
}

int SqlConnection::guardAccess(int action, const char *a, const char *b, const char *c, const char *d)
{
    if (!m_guard)
        return SQLITE_OK;
    TableAccess access;
    const char *table = a;
    const char *column = nullptr;
    const char *database = c;
    switch (action) {
    case SQLITE_READ:
        access.action = TableAction::Read;
        column = b;
        break;
    case SQLITE_INSERT:
        access.action = TableAction::Insert;
        if (m_preparing)
            access.statement = *m_preparing;
        break;
    case SQLITE_UPDATE:
        access.action = TableAction::Update;
        column = b;
        if (m_preparing)
            access.statement = *m_preparing;
        break;
    case SQLITE_DELETE:
        access.action = TableAction::Delete;
        break;
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
        access.view = true;
        if (m_preparing)
            access.statement = *m_preparing;
        Q_FALLTHROUGH();
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VTABLE:
        access.action = TableAction::Create;
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
        access.action = TableAction::CreateIndex;
        table = b;
        break;
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        access.action = TableAction::DropIndex;
        table = b;
        break;
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        access.action = TableAction::DropTrigger;
        table = b;
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        access.action = TableAction::Drop;
        break;
    case SQLITE_ALTER_TABLE:
        access.action = TableAction::Alter;
        database = a;
        table = b;
        break;
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        access.action = TableAction::CreateTrigger;
        table = b;
        break;
    default:
        return SQLITE_OK;
    }
    access.table = QString::fromUtf8(table);
    access.column = QString::fromUtf8(column);
    access.database = QString::fromUtf8(database);
    access.viaTriggerOrView = d != nullptr;
    access.trusted = m_trusted > 0 && d == nullptr;
    QString why;
    switch (m_guard->check(access, &why)) {
    case AccessVerdict::Allow:
        return SQLITE_OK;
    case AccessVerdict::Blank:
        if (access.action == TableAction::Read)
            return SQLITE_IGNORE;
        break;
    case AccessVerdict::Deny:
        break;
    }
    m_denied = why.isEmpty() ? QStringLiteral("Access to table %1 is not allowed").arg(access.table) : why;
    return SQLITE_DENY;
}

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void SqlConnection::setStatementTimeLimit(int ms)
{
    m_statementLimitMs = qMax(0, ms);
    installProgressCheck();
}

void SqlConnection::setWriteTimeLimit(int ms)
{
    m_writeLimitMs = qMax(0, ms);
    installProgressCheck();
}

QString SqlConnection::WriteTimeLimitText(int ms)
{
    const QString seconds = QString::number(ms / 1000.0);
    return QStringLiteral("The statement held the database's writes longer than the server allows a client's "
                          "statement (%1 seconds) and was stopped: nothing of it was kept | "
                          "أمسكت العبارة الكتابة في قاعدة البيانات أطول مما يسمح به الخادم لعبارة العميل "
                          "(%1 ثانية) فأوقفت: لم يحفظ منها شيء")
        .arg(seconds);
}

QString SqlConnection::WriteYieldText(int ms)
{
    const QString seconds = QString::number(ms / 1000.0);
    return QStringLiteral("The statement held the database's writes while a save waited for them, longer than the "
                          "server then allows a client's statement (%1 seconds), and was stopped: nothing of it was "
                          "kept | أمسكت العبارة الكتابة في قاعدة البيانات بينما ينتظرها حفظ، أطول مما يسمح به الخادم "
                          "عندئذ لعبارة العميل (%1 ثانية) فأوقفت: لم يحفظ منها شيء")
        .arg(seconds);
}

void SqlConnection::setStopFlag(std::shared_ptr<const std::atomic<bool>> stop)
{
    m_stop = std::move(stop);
    installProgressCheck();
}

void SqlConnection::installProgressCheck()
{
    if (m_db)
        sqlite3_progress_handler(m_db, m_statementLimitMs > 0 || m_writeLimitMs > 0 || m_stop || m_source ? 1000 : 0,
                                 &SqlConnection::progress, this);
}

bool SqlConnection::stopRequested()
{
    if (m_stop && m_stop->load(std::memory_order_relaxed)) {
        m_stopReason = QStringLiteral("The server is stopping: the statement was stopped");
        return true;
    }
    // Nobody waits for the statement's answer any more: it stops (or leaves
    // the writers' queue), and its transaction rolls back, so that no
    // vanished workstation holds the lock or keeps a place in line.
    if (m_source
        && (m_source->ended.load(std::memory_order_relaxed) || m_source->abandoned.load(std::memory_order_relaxed))) {
        m_stopReason = QStringLiteral("The session ended: the statement was stopped");
        return true;
    }
    return false;
}

int SqlConnection::progress(void *self)
{
    auto *conn = static_cast<SqlConnection *>(self);
    if (conn->stopRequested())
        return 1;
    // The connection's own reads (its catalog, the schema version) are no
    // statement of a caller: the time limit does not stop them.
    if (conn->m_internal)
        return 0;
    // A client's statement holds the file's writes briefly at most: every
    // writer behind it waits meanwhile.
    // While a writer of the server's own (a save) waits for the turn, half
    // of that: the save then waits half the limit at most.
    if (conn->m_writeLimitMs > 0 && conn->m_writeTurn && conn->runsClientStatement()) {
        const qint64 held = steadyMs() - conn->m_turnStart;
        if (held > conn->m_writeLimitMs) {
            conn->m_stopReason = WriteTimeLimitText(conn->m_writeLimitMs);
            return 1;
        }
        if (held > conn->m_writeLimitMs / 2 && conn->m_writers->ownWriterWaits()) {
            conn->m_stopReason = WriteYieldText(conn->m_writeLimitMs / 2);
            return 1;
        }
    }
    if (conn->m_statementLimitMs > 0 && steadyMs() - conn->m_statementStart > conn->m_statementLimitMs) {
        conn->m_stopReason = QStringLiteral("The statement ran longer than the server allows (%1 seconds) and was "
                                            "stopped")
                                 .arg(conn->m_statementLimitMs / 1000.0);
        return 1;
    }
    return 0;
}

void SqlConnection::setAccessGuard(std::shared_ptr<const AccessGuard> guard)
{
    m_guard = std::move(guard);
    dropStatements();
}

void SqlConnection::setStatementSource(std::shared_ptr<const StatementSource> source)
{
    m_source = std::move(source);
    dropStatements();
    installProgressCheck();
    // No value a session's statement makes is larger than the largest
    // message that could carry it: a few characters of SQL cannot make one
    // that fills the server's memory.
    if (m_db && m_source) {
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, clientsql::ValueLimitBytes);
        clientsql::LimitHeap();
    }
}

bool SqlConnection::runsClientStatement() const
{
    return m_source && m_trusted == 0 && m_source->client.load(std::memory_order_relaxed);
}

int SqlConnection::currentRules() const
{
    const int client = runsClientStatement() ? 1 : 0;
    return ((m_guard ? m_guard->rulesKey() : 0) * 2 + (m_trusted > 0 ? 1 : 0)) * 2 + client;
}

std::unique_ptr<SqlConnection> SqlConnection::open(const QString &file, QString *error, bool create)
{
    std::unique_ptr<SqlConnection> c(new SqlConnection);
    c->m_translator = defaultTranslator();
    c->m_dataFolder = QFileInfo(file).absolutePath();
    QString message;
    if (!c->attach(file, create, &message)) {
        if (error)
            *error = message;
        return nullptr;
    }
    return c;
}

std::unique_ptr<SqlConnection> SqlConnection::openServer(const QString &dataFolder, QString *error)
{
    std::unique_ptr<SqlConnection> c(new SqlConnection);
    c->m_translator = defaultTranslator();
    c->m_dataFolder = dataFolder;
    QString message;
    if (!c->attach(QString(), false, &message)) {
        if (error)
            *error = message;
        return nullptr;
    }
    return c;
}

SqlConnection::~SqlConnection()
{
    closeHandle();
}

void SqlConnection::closeHandle()
{
    endCursors();
    dropStatements();
    sqlite3_finalize(m_versionStmt);
    m_versionStmt = nullptr;
    sqlite3_finalize(m_dataVersionStmt);
    m_dataVersionStmt = nullptr;
    if (m_db)
        sqlite3_close_v2(m_db); // rolls back a transaction left open
    m_db = nullptr;
    if (m_writeTurn) {
        m_writeTurn = false;
        m_writers->release();
    }
}

namespace {

// A new connection never reads a file whose gate is lost. The log and
// shared-memory files at the path are the lost file's own: a connection to
// another file put at the path would read that log as its own, copy it into
// that file when it closes (the only connection it sees on that file) and
// remove it, taking the latest writes from the file still held open; a
// connection to a file cut short (no pages) takes the log for a stale one
// and deletes it at its first read, though it is all that is left of the
// latest writes; with the log gone it would start a new one over the one
// the other connections still hold.
bool refusedForLostGate(WriteGate *gate, const QString &file, QString *error)
{
    if (!gate || !gate->lostNow())
        return false;
    *error = QStringLiteral("Cannot open database \"%1\": %2").arg(file, gate->lostWhy());
    return true;
}

} // namespace

bool SqlConnection::attach(const QString &file, bool create, QString *error)
{
    const bool master = file.isEmpty();
    if (!master && !create && !QFileInfo::exists(file)) {
        *error = QStringLiteral("Cannot open database \"%1\": the file does not exist").arg(file);
        return false;
    }
    if (create && !master)
        QDir().mkpath(QFileInfo(file).absolutePath());
    const std::shared_ptr<WriteGate> gate = master ? nullptr : WriteGate::find(QFileInfo(file).absoluteFilePath());
    if (refusedForLostGate(gate.get(), file, error))
        return false;
    TempSpace::install();
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create || master ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const QByteArray path = master ? QByteArray(":memory:") : QFileInfo(file).absoluteFilePath().toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("Cannot open database \"%1\": %2")
                     .arg(file, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        return false;
    }
    // The path may have lost its file between the look above and the open:
    // looked at again before the connection's first read.
    if (refusedForLostGate(gate.get(), file, error)) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // fts3_tokenizer with two arguments would take a code address from a statement.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    char *msg = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &msg) != SQLITE_OK) {
        *error = QStringLiteral("Cannot open database \"%1\": %2").arg(file, QString::fromUtf8(msg));
        sqlite3_free(msg);
        sqlite3_close_v2(db);
        return false;
    }
    // The checkpoint SQLite would make inside the commit is made after the
    // writer's turn has passed on (settleWriteTurn).
    sqlite3_wal_hook(db, &SqlConnection::walCommitted, this);
    sqlite3_commit_hook(db, &SqlConnection::committing, this);
    registerFunctions(db);
    for (const AppFunction &f : m_functions) {
        if (!registerAppFunction(db, f, error)) {
            sqlite3_close_v2(db);
            return false;
        }
    }
    sqlite3_set_authorizer(db, &SqlConnection::authorize, this);
    closeHandle();
    m_db = db;
    m_checkpointDue = false;
    installProgressCheck();
    m_file = master ? QString() : QFileInfo(file).absoluteFilePath();
    m_writers = master ? nullptr : WriteQueue::forFile(m_file);
    schemaChanged();
    return true;
}

namespace {

QVariant argumentOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return QVariant();
    }
}

void callAppFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *function = static_cast<const SqlConnection::Function *>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.append(argumentOf(argv[i]));
    QString error;
    const QVariant result = (*function)(args, &error);
    if (!error.isEmpty()) {
        const QByteArray message = error.toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
        return;
    }
    switch (result.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_result_null(ctx);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        sqlite3_result_int64(ctx, result.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, result.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = result.toByteArray();
        sqlite3_result_blob64(ctx, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = result.toString().toUtf8();
        sqlite3_result_text64(ctx, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

} // namespace

bool SqlConnection::registerAppFunction(sqlite3 *db, const AppFunction &f, QString *error)
{
    // Innocuous: it reads the application's state and changes nothing, so
    // the connection's triggers may call it.
    const int rc = sqlite3_create_function_v2(db, f.name.constData(), f.args, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                              const_cast<Function *>(f.function.get()), callAppFunction, nullptr,
                                              nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    if (error)
        *error = QStringLiteral("The function %1 cannot be made: %2")
                     .arg(QString::fromUtf8(f.name), QString::fromUtf8(sqlite3_errstr(rc)));
    return false;
}

bool SqlConnection::addFunction(const QString &name, int args, Function function, QString *error)
{
    AppFunction f{name.toUtf8(), args, std::make_shared<const Function>(std::move(function))};
    if (m_db && !registerAppFunction(m_db, f, error))
        return false;
    m_functions.push_back(std::move(f));
    dropStatements(); // statements prepared before do not know it
    return true;
}

void SqlConnection::setTranslator(std::shared_ptr<const SqlTranslator> translator)
{
    m_translator = std::move(translator);
    clearTranslations();
}

void SqlConnection::clearTranslations()
{
    m_cache.clear();
    m_direct.clear();
}

void SqlConnection::schemaChanged()
{
    dropStatements();
    clearTranslations();
    m_catalogLoaded = false;
}

void SqlConnection::loadCatalog()
{
    m_catalog.clear();
    m_internal = true;
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "SELECT m.name, p.name, p.type, p.\"notnull\", p.pk FROM sqlite_master m, "
                      "pragma_table_info(m.name) p WHERE m.type = 'table' AND substr(m.name, 1, 7) <> 'sqlite_' "
                      "ORDER BY m.name, p.cid";
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        SqlCatalog::Table table;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString tableName = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (tableName != table.name) {
                if (!table.name.isEmpty())
                    m_catalog.addTable(table);
                table = SqlCatalog::Table{tableName, {}};
            }
            ColumnType c =
                parseDeclaredType(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))));
            c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            c.notNull = sqlite3_column_int(stmt, 3) != 0;
            c.primaryKey = sqlite3_column_int(stmt, 4) != 0;
            table.columns.append(c);
        }
        if (!table.name.isEmpty())
            m_catalog.addTable(table);
    }
    sqlite3_finalize(stmt);
    // What a client's statement may reach: the tables, and the views of the schema.
    m_clientTables.clear();
    for (const QString &name : m_catalog.tableNames())
        m_clientTables.insert(name.toLower());
    stmt = nullptr;
    if (rc == SQLITE_DONE
        && sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type = 'view'", -1, &stmt, nullptr)
               == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            m_clientTables.insert(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower());
    }
    sqlite3_finalize(stmt);
    m_internal = false;
    m_schemaVersion = schemaVersion();
    // A read that did not run to its end (the server stopping) is read again
    // for the next statement rather than kept half.
    m_catalogLoaded = rc == SQLITE_DONE;
}

namespace {

// The integer a one-row pragma answers, through a statement kept for it
// (prepared at the first call); -1 when it cannot be read.
qint64 readPragma(sqlite3 *db, sqlite3_stmt *&stmt, const char *pragma)
{
    if (!stmt)
        sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
    qint64 value = -1;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    if (stmt)
        sqlite3_reset(stmt);
    return value;
}

} // namespace

qint64 SqlConnection::schemaVersion()
{
    m_internal = true;
    const qint64 version = readPragma(m_db, m_versionStmt, "PRAGMA schema_version");
    m_internal = false;
    return version;
}

qint64 SqlConnection::othersCommitMark()
{
    if (!m_db)
        return -1;
    m_internal = true;
    const qint64 mark = readPragma(m_db, m_dataVersionStmt, "PRAGMA data_version");
    m_internal = false;
    return mark;
}

const SqlCatalog &SqlConnection::catalog()
{
    if (!m_catalogLoaded)
        loadCatalog();
    return m_catalog;
}

const SqlTranslation &SqlConnection::translation(const QString &tsql)
{
    auto it = m_cache.constFind(tsql);
    if (it != m_cache.constEnd())
        return it.value();
    // Another session may have changed the tables since the catalog was read.
    if (m_catalogLoaded && schemaVersion() != m_schemaVersion)
        schemaChanged();
    if (tsql.size() > CachedTextMaxLength) {
        m_uncachedTranslation = m_translator->translate(tsql, catalog());
        return m_uncachedTranslation;
    }
    if (m_cache.size() >= TranslationCacheLimit)
        clearTranslations();
    return m_cache.insert(tsql, m_translator->translate(tsql, catalog())).value();
}

QString SqlConnection::translated(const QString &tsql, QString *error)
{
    const SqlTranslation &t = translation(tsql);
    if (error)
        *error = t.error;
    return t.error.isEmpty() ? t.statements.join(QStringLiteral(";\n")) : QString();
}

SqlResult SqlConnection::fail(int code, const QString &message)
{
    m_lastError = message;
    return SqlResult::failure(message, code);
}

namespace {

std::mutex diskFullMutex;

QString &diskFullTextOfProcess()
{
    static QString text = QStringLiteral("The disk of the database is full: %1 takes nothing more, so the save was "
                                         "not kept. The administrator must free space on that disk.");
    return text;
}

} // namespace

QString SqlConnection::diskFullText()
{
    std::lock_guard lock(diskFullMutex);
    return diskFullTextOfProcess();
}

void SqlConnection::setDiskFullText(const QString &text)
{
    std::lock_guard lock(diskFullMutex);
    diskFullTextOfProcess() = text;
}

SqlResult SqlConnection::sqliteFailure(int code)
{
    if (std::exchange(m_lostAtCommit, false))
        return fail(SQLITE_READONLY_DBMOVED, m_fileLost);
    // A file cut short or a log gone under the statement reads to SQLite as
    // a damaged file or a failed read, and to a client's catalog (read
    // anew from such a file) as tables gone: told as what happened to the
    // files.
    const int primary = code & 0xff;
    const bool filesMayHaveFailed = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR
                                    || (primary == SQLITE_AUTH && m_unknownTable);
    if (filesMayHaveFailed && !fileStillNamed())
        return fail(code, m_fileLost);
    // A client statement past its temporary space reads as a full disk to
    // SQLite; it is told as the bound it met, not as the disk.
    if ((code & 0xff) == SQLITE_FULL && m_tempBudget->exceeded.load())
        return fail(code, TempSpace::RefusalText(m_tempBudget->totalExceeded.load()  ? TempSpace::Bound::Total
                                                 : m_tempBudget->userExceeded.load() ? TempSpace::Bound::User
                                                                                     : TempSpace::Bound::Statement));
    // A full disk in the system's words: what is full and what to do.
    const int system = sqlite3_system_errno(m_db);
    if ((code & 0xff) == SQLITE_FULL
        || ((code & 0xff) == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT || system == EFBIG)))
        return fail(code, diskFullText().arg(m_file.isEmpty() ? m_dataFolder : QFileInfo(m_file).absolutePath()));
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if ((code & 0xff) == SQLITE_AUTH && !m_denied.isEmpty())
        message = m_denied;
    else if ((code & 0xff) == SQLITE_INTERRUPT && !m_stopReason.isEmpty())
        message = m_stopReason;
    else if (code == SQLITE_CONSTRAINT_CHECK)
        message = describeCheckFailure(message);
    return fail(code, message);
}

bool SqlConnection::chargeClientText(const QString &tsql, QString *why)
{
    return !runsClientStatement() || CallMemory::take(tsql.size() * StatementBytesPerChar, why);
}

void SqlConnection::setStatementTrace(StatementTrace trace)
{
    m_trace = std::move(trace);
    if (m_db)
        sqlite3_trace_v2(m_db, m_trace ? SQLITE_TRACE_STMT : 0, m_trace ? &SqlConnection::traced : nullptr, this);
}

int SqlConnection::traced(unsigned kind, void *self, void *statement, void *text)
{
    // A trigger's statements come as "-- " and their text.
    const char *sql = static_cast<const char *>(text);
    if (kind != SQLITE_TRACE_STMT || (sql && std::strncmp(sql, "--", 2) == 0))
        return 0;
    char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (expanded)
        static_cast<SqlConnection *>(self)->m_trace(expanded);
    sqlite3_free(expanded);
    return 0;
}

SqlResult SqlConnection::execute(const QString &tsql, const QVariantList &params)
{
    if (!m_db)
        return fail(SQLITE_MISUSE, QStringLiteral("The connection is closed"));
    if (QString why; !chargeClientText(tsql, &why))
        return fail(SQLITE_NOMEM, why);
    if (const auto direct = m_direct.constFind(tsql); direct != m_direct.constEnd()) {
        const DirectText run = direct.value(); // the table may change while it runs
        return runStatement(run.sql, params, run.hints);
    }
    return executeText(tsql, params);
}

void SqlConnection::rememberDirect(const QString &tsql)
{
    if (tsql.size() > OneStatementMaxLength || m_direct.contains(tsql))
        return;
    const auto it = m_cache.constFind(tsql);
    if (it == m_cache.constEnd())
        return;
    const SqlTranslation &t = it.value();
    if (t.kind != SqlTranslation::Kind::Statements || t.statements.size() != 1 || t.changesSchema || !t.error.isEmpty())
        return;
    if (m_direct.size() >= OneStatementLimit)
        m_direct.clear();
    m_direct.insert(tsql, DirectText{t.statements.first(), t.columnTypes});
}

SqlResult SqlConnection::executeText(const QString &tsql, const QVariantList &params)
{
    if (isOneStatement(tsql)) {
        SqlResult result = executeOne(tsql, params);
        rememberDirect(tsql);
        return result;
    }
    const QStringList parts = splitBatch(tsql);
    if (parts.size() > 1) {
        if (!params.isEmpty())
            return fail(SQLITE_MISUSE, QStringLiteral("Parameters can only be given to a single statement"));
        return executeBatch(tsql);
    }
    if (parts.isEmpty())
        return SqlResult();
    return executeOne(parts.first(), params);
}

SqlResult SqlConnection::execute(const QString &tsql, const QVariantList &params, SqlRowSink &rows)
{
    return execute(tsql, params, rows, nullptr);
}

SqlResult SqlConnection::execute(const QString &tsql, const QVariantList &params, SqlRowSink &rows,
                                 std::unique_ptr<SqlCursor> *rest)
{
    if (rest)
        rest->reset();
    if (!m_db)
        return fail(SQLITE_MISUSE, QStringLiteral("The connection is closed"));
    if (QString why; !chargeClientText(tsql, &why))
        return fail(SQLITE_NOMEM, why);
    if (const auto direct = m_direct.constFind(tsql); direct != m_direct.constEnd()) {
        const DirectText run = direct.value();
        return runStatement(run.sql, params, run.hints, SqlRowsOut{&rows, rest});
    }
    if (isOneStatement(tsql)) {
        SqlResult result = executeOne(tsql, params, SqlRowsOut{&rows, rest});
        rememberDirect(tsql);
        return result;
    }
    const QStringList parts = splitBatch(tsql);
    if (parts.size() != 1)
        return executeText(tsql, params);
    return executeOne(parts.first(), params, SqlRowsOut{&rows, rest});
}

bool SqlConnection::isOneStatement(const QString &tsql)
{
    // Only short texts are remembered: a client's long literal inserts, each
    // different, would otherwise be kept whole.
    const bool remembered = tsql.size() <= OneStatementMaxLength;
    if (remembered && m_oneStatement.contains(tsql))
        return true;
    const QStringList parts = splitBatch(tsql);
    if (parts.size() != 1 || parts.first() != tsql)
        return false;
    if (!remembered)
        return true;
    if (m_oneStatement.size() >= OneStatementLimit)
        m_oneStatement.clear();
    m_oneStatement.insert(tsql);
    return true;
}

SqlResult SqlConnection::executeOne(const QString &statement, const QVariantList &params, SqlRowsOut rows)
{
    if (params.isEmpty() && !m_cache.contains(statement)) {
        QString shape;
        QVariantList values;
        if (insertShape(statement, &shape, &values))
            return executeOne(shape, values);
    }
    const SqlTranslation &t = translation(statement);
    if (!t.error.isEmpty())
        return fail(SQLITE_ERROR, t.error);
    // The translation may be dropped from the cache while it runs (schema change).
    const SqlTranslation copy = t;
    return runTranslation(copy, params, rows);
}

SqlResult SqlConnection::executeBatch(const QString &tsql)
{
    SqlResult total;
    bool haveRows = false;
    if (!m_db)
        return fail(SQLITE_MISUSE, QStringLiteral("The connection is closed"));
    for (const QString &statement : splitBatch(tsql)) {
        SqlResult r = executeOne(statement, {});
        if (!r.ok)
            return r;
        total.rowsAffected += r.rowsAffected;
        if (!r.columns.isEmpty() || !haveRows) {
            haveRows = !r.columns.isEmpty();
            total.columns = std::move(r.columns);
            total.rows = std::move(r.rows);
        }
    }
    return total;
}

SqlResult SqlConnection::executeNative(const QString &sqliteSql, const QVariantList &params)
{
    if (!m_db)
        return fail(SQLITE_MISUSE, QStringLiteral("The connection is closed"));
    return runStatement(sqliteSql, params, {});
}

SqlResult SqlConnection::runTranslation(const SqlTranslation &t, const QVariantList &params, SqlRowsOut rows)
{
    if (t.kind != SqlTranslation::Kind::Statements)
        return runCommand(t);
    if (t.statements.size() > 1 && !params.isEmpty())
        return fail(SQLITE_MISUSE, QStringLiteral("Parameters can only be given to a single statement"));
    SqlResult result;
    const bool wrap = t.statements.size() > 1 && inTransaction() == false;
    if (wrap && !beginTransaction())
        return SqlResult::failure(m_lastError, SQLITE_ERROR);
    for (const QString &s : t.statements) {
        // Only the last statement's rows are the result's.
        SqlResult r = runStatement(s, params, t.columnTypes, &s == &t.statements.last() ? rows : SqlRowsOut{});
        if (!r.ok) {
            if (wrap)
                rollback();
            if (t.changesSchema)
                schemaChanged();
            return r;
        }
        const qint64 affected = result.rowsAffected + r.rowsAffected;
        result = std::move(r);
        result.rowsAffected = affected;
    }
    if (wrap && !commit())
        return SqlResult::failure(m_lastError, SQLITE_ERROR);
    if (t.changesSchema)
        schemaChanged();
    return result;
}

SqlColumn SqlConnection::describeColumn(sqlite3_stmt *stmt, int i, const QString &hint)
{
    SqlColumn col;
    col.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    // The statement's own type wins: the engine knows only the first branch
    // of a union and nothing of expressions.
    const char *decl = sqlite3_column_decltype(stmt, i);
    const ColumnType type = parseDeclaredType(!hint.isEmpty() ? hint : decl ? QString::fromUtf8(decl) : QString());
    col.declaredType = type.typeName;
    col.size = type.size;
    col.precision = type.precision;
    col.scale = type.scale;
    const char *table = sqlite3_column_table_name(stmt, i);
    const char *origin = sqlite3_column_origin_name(stmt, i);
    if (table && origin) {
        col.originTable = QString::fromUtf8(table);
        col.originColumn = QString::fromUtf8(origin);
        int notNull = 0, pk = 0, autoinc = 0;
        const bool wasInternal = m_internal;
        m_internal = true;
        if (sqlite3_table_column_metadata(m_db, sqlite3_column_database_name(stmt, i), table, origin, nullptr, nullptr,
                                          &notNull, &pk, &autoinc)
            == SQLITE_OK) {
            col.nullable = !notNull && !pk;
            col.primaryKey = pk;
        }
        m_internal = wasInternal;
    }
    return col;
}

sqlite3_stmt *SqlConnection::takeStatement(const QString &sql, int rules, int *rc,
                                           std::shared_ptr<const StatementColumns> *columns, bool *tempOnly)
{
    *rc = SQLITE_OK;
    columns->reset();
    if (const auto it = m_statements.find(sql); it != m_statements.end()) {
        CachedStatement cached = std::move(*it);
        m_statements.erase(it);
        if (cached.rules == rules) {
            *columns = std::move(cached.columns);
            *tempOnly = cached.tempOnly;
            return cached.stmt;
        }
        sqlite3_finalize(cached.stmt); // prepared under other rules: the guard must see it again
    }
    sqlite3_stmt *stmt = prepare(sql, rc);
    // A table made since the catalog was read: read it again, and once more the statement.
    if ((*rc & 0xff) == SQLITE_AUTH && m_unknownTable && m_catalogLoaded && schemaVersion() != m_schemaVersion) {
        sqlite3_finalize(stmt);
        schemaChanged();
        loadCatalog();
        stmt = prepare(sql, rc);
    }
    // Only a statement seen to write the temporary schema, and nothing of
    // the file, goes without the writers' turn.
    *tempOnly = m_writesTemp && !m_writesFile;
    return stmt;
}

sqlite3_stmt *SqlConnection::prepare(const QString &sql, int *rc)
{
    m_denied.clear();
    m_unknownTable = false;
    m_writesTemp = m_writesFile = m_writesTempTrigger = false;
    sqlite3_stmt *stmt = nullptr;
    m_preparing = &sql;
    *rc = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &stmt, nullptr);
    m_preparing = nullptr;
    return stmt;
}

void SqlConnection::giveBackStatement(const QString &sql, int rules, sqlite3_stmt *stmt,
                                      std::shared_ptr<const StatementColumns> columns, bool tempOnly)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_statements.size() >= StatementCacheLimit || sql.size() > CachedTextMaxLength || m_statements.contains(sql))
        sqlite3_finalize(stmt);
    else
        m_statements.insert(sql, CachedStatement{stmt, rules, std::move(columns), tempOnly});
}

std::shared_ptr<const SqlConnection::StatementColumns>
SqlConnection::describeColumns(sqlite3_stmt *stmt, const QVector<QString> &hints,
                               std::shared_ptr<const StatementColumns> known)
{
    const int count = sqlite3_column_count(stmt);
    // Types the translation read off the catalog fit only while the columns
    // are those it saw ("*" after another session's schema change).
    const bool hinted = hints.size() == count;
    const int reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (known && known->reprepared == reprepared && known->columns.size() == count
        && known->hints == (hinted ? hints : QVector<QString>()))
        return known;
    auto fresh = std::make_shared<StatementColumns>();
    fresh->reprepared = reprepared;
    if (hinted)
        fresh->hints = hints;
    fresh->columns.reserve(count);
    fresh->kinds.resize(count);
    fresh->scales.resize(count);
    for (int i = 0; i < count; ++i) {
        fresh->columns.append(describeColumn(stmt, i, hinted ? hints[i] : QString()));
        fresh->kinds[i] = kindOfType(fresh->columns[i].declaredType);
        fresh->scales[i] = fresh->columns[i].scale;
        fresh->typed = fresh->typed && !fresh->columns[i].declaredType.isEmpty();
    }
    return fresh;
}

void SqlConnection::dropStatements()
{
    for (const CachedStatement &cached : std::as_const(m_statements))
        sqlite3_finalize(cached.stmt);
    m_statements.clear();
}

SqlResult SqlConnection::runStatement(const QString &sql, const QVariantList &params, const QVector<QString> &hints,
                                      SqlRowsOut out)
{
    int rc = SQLITE_OK;
    m_statementStart = steadyMs();
    m_stopReason.clear();
    // The temporary files a client's statement makes count against the bounds of TempSpace.
    const TempSpace::Scope temp(runsClientStatement() ? m_tempBudget.get() : nullptr);
    m_tempBudget->exceeded = false;
    m_tempBudget->totalExceeded = false;
    m_tempBudget->userExceeded = false;
    m_tempBudget->user = m_source ? m_source->user.load() : 0;
    if (runsClientStatement() && m_source->ended.load(std::memory_order_relaxed))
        return fail(SQLITE_INTERRUPT, QStringLiteral("The session ended: the statement was not run"));
    // A client's statement reaches only the tables the catalog knows.
    if (!m_catalogLoaded && runsClientStatement())
        loadCatalog();
    const int rules = currentRules();
    std::shared_ptr<const StatementColumns> known;
    bool tempOnly = false;
    sqlite3_stmt *stmt = takeStatement(sql, rules, &rc, &known, &tempOnly);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return sqliteFailure(rc);
    }
    if (!stmt)
        return SqlResult();
    if (m_statementCheck && !controlsTransaction(sql)) {
        const QString why = m_statementCheck();
        if (!why.isEmpty()) {
            giveBackStatement(sql, rules, stmt, std::move(known), tempOnly);
            return fail(SQLITE_ABORT, why);
        }
    }
    // Goes back to the cache (reset) with its columns however the statement
    // ends; then a turn to write taken for it alone ends.
    struct Return
    {
        SqlConnection *c;
        const QString &sql;
        int rules;
        sqlite3_stmt *stmt;
        std::shared_ptr<const StatementColumns> columns;
        bool tempOnly;
        ~Return()
        {
            if (stmt)
                c->giveBackStatement(sql, rules, stmt, std::move(columns), tempOnly);
            c->settleWriteTurn();
        }
    } back{this, sql, rules, stmt, std::move(known), tempOnly};
    const bool writes = !sqlite3_stmt_readonly(stmt);
    // A write of the connection's own temporary schema alone (the session's
    // triggers put in place) waits for no other connection's write.
    if (writes && !tempOnly) {
        // A write cannot begin on the older snapshot a standing read holds.
        endCursors();
        QString why;
        int code = SQLITE_OK;
        if (!passWriteGate(&why))
            return fail(SQLITE_READONLY, why);
        if (!takeWriteTurn(&why, &code))
            return fail(code, why);
        m_statementStart = steadyMs();
    }
    const int markers = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= markers; ++i) {
        const char *name = sqlite3_bind_parameter_name(stmt, i);
        if (!markerAllowed(name))
            return fail(SQLITE_RANGE,
                        QStringLiteral("Parameter marker %1 is not supported").arg(QString::fromUtf8(name)));
    }
    if (markers != params.size())
        return fail(SQLITE_RANGE, QStringLiteral("The statement has %1 parameter(s) but %2 value(s) were given")
                                      .arg(markers)
                                      .arg(params.size()));
    for (int i = 0; i < markers; ++i)
        if (!bindValue(stmt, i + 1, params[i]))
            return fail(SQLITE_MISMATCH, QStringLiteral("Parameter %1 has a value of an unsupported type").arg(i + 1));

    SqlResult result;
    const int before = sqlite3_total_changes(m_db);
    // The first step comes before the columns are described: a statement
    // prepared earlier is prepared again there if the tables have changed.
    int step = sqlite3_step(stmt);
    // Describing the columns makes SQLite calls of its own, which replace the
    // error of a failed step: read it first.
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return sqliteFailure(step);
    // Described once per prepared statement, not per run: the columns'
    // types and origins hold until SQLite prepares the statement again.
    back.columns = describeColumns(stmt, hints, std::move(back.columns));
    const StatementColumns &described = *back.columns;
    const int count = int(described.columns.size());
    const QVector<ValueKind> &kinds = described.kinds;
    const QVector<int> &scales = described.scales;
    result.columns = described.columns;
    if (out.sink && described.typed) {
        SqlRowSink &rows = *out.sink;
        rows.start(result.columns);
        const SqlRow row(stmt, kinds, scales);
        while (step == SQLITE_ROW) {
            rows.row(row);
            step = sqlite3_step(stmt);
            if (step == SQLITE_ROW && out.rest && !writes && rows.full()) {
                // The statement stays, standing on the next row.
                out.rest->reset(new SqlCursor(*this, stmt, result.columns, kinds, scales));
                back.stmt = nullptr;
                return result;
            }
        }
    }
    // The rows a client's statement hands back whole count against its
    // call's memory as they come (a cell as the row holds it, about).
    const bool counted = runsClientStatement();
    qint64 uncharged = 0;
    for (; step == SQLITE_ROW; step = sqlite3_step(stmt)) {
        QVector<QVariant> row(count);
        for (int i = 0; i < count; ++i) {
            if (counted) {
                const int type = sqlite3_column_type(stmt, i);
                uncharged +=
                    qint64(sizeof(QVariant))
                    + (type == SQLITE_TEXT || type == SQLITE_BLOB ? 2 * qint64(sqlite3_column_bytes(stmt, i)) : 0);
            }
            row[i] = readValue(stmt, i, kinds[i], scales[i]);
        }
        result.rows.append(std::move(row));
        if (uncharged >= RowsChargeStepBytes) {
            if (QString why; !CallMemory::take(uncharged, &why))
                return fail(SQLITE_NOMEM, why);
            uncharged = 0;
        }
    }
    if (step != SQLITE_DONE)
        return sqliteFailure(step);
    for (int i = 0; i < count; ++i)
        if (result.columns[i].declaredType.isEmpty())
            result.columns[i].declaredType = settleUntypedColumn(result.rows, i);
    if (!sqlite3_stmt_readonly(stmt) && count == 0)
        result.rowsAffected = sqlite3_total_changes(m_db) - before;
    return result;
}

bool SqlConnection::beginTransaction(QString *error)
{
    endCursors();
    if (inTransaction()) {
        m_lastError = QStringLiteral("A transaction is already active on this connection");
        if (error)
            *error = m_lastError;
        return false;
    }
    QString why;
    int code = SQLITE_OK;
    if (m_db && (!passWriteGate(&why) || !takeWriteTurn(&why, &code))) {
        m_lastError = why;
        if (error)
            *error = why;
        return false;
    }
    // Its failure ends the turn again (settleWriteTurn).
    const SqlResult r = executeNative(QStringLiteral("BEGIN IMMEDIATE"));
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

bool SqlConnection::commit(QString *error)
{
    if (!inTransaction()) {
        m_lastError = QStringLiteral("There is no active transaction to commit");
        if (error)
            *error = m_lastError;
        return false;
    }
    const SqlResult r = executeNative(QStringLiteral("COMMIT"));
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

void SqlConnection::rollback()
{
    if (inTransaction())
        executeNative(QStringLiteral("ROLLBACK"));
}

bool SqlConnection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

QString SqlConnection::lastError() const
{
    return m_lastError;
}

bool SqlConnection::passWriteGate(QString *why)
{
    if (!m_fileLost.isEmpty()) {
        *why = m_fileLost;
        return false;
    }
    if (m_file.isEmpty())
        return true;
    const std::shared_ptr<const WriteGate> gate = WriteGate::find(m_file);
    return !gate || gate->admit(why);
}

bool SqlConnection::takeWriteTurn(QString *error, int *code)
{
    if (m_writeTurn || !m_writers)
        return true;
    // A log past its limit is copied into the database before more is
    // written to it (a disk too slow for the writers): the wait counts in
    // the turn's time.
    const int turnWaitMs = m_writeWaitMs >= 0 ? m_writeWaitMs : BusyTimeoutMs;
    const auto began = std::chrono::steady_clock::now();
    bool stopped = false;
    if (!m_writers->waitForLogRoom(
            turnWaitMs, [this] { return stopRequested(); }, &stopped)) {
        *error = stopped ? m_stopReason : WriteQueue::slowDiskText();
        *code = stopped ? SQLITE_INTERRUPT : SQLITE_BUSY;
        return false;
    }
    const int waited =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count());
    QString note;
    const WriteQueue::Rank rank = runsClientStatement() ? WriteQueue::Rank::Client : WriteQueue::Rank::Own;
    switch (m_writers->acquire(
        std::max(0, turnWaitMs - waited), [this] { return stopRequested(); }, &note, rank)) {
    case WriteQueue::Turn::Granted:
        m_writeTurn = true;
        m_turnStart = steadyMs();
        return true;
    case WriteQueue::Turn::TimedOut:
        *error = QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)); // "database is locked", as SQLite says it
        *code = SQLITE_BUSY;
        return false;
    case WriteQueue::Turn::Noted:
        *error = note;
        *code = SQLITE_BUSY;
        return false;
    case WriteQueue::Turn::Cancelled:
        *error = m_stopReason;
        *code = SQLITE_INTERRUPT;
        return false;
    }
    return false;
}

void SqlConnection::settleWriteTurn()
{
    if (inTransaction())
        return;
    if (m_writeTurn) {
        m_writeTurn = false;
        m_writers->release();
    }
    // Copying the log into the database syncs both files: the next writer
    // goes on meanwhile (a passive checkpoint never stops a writer, and one
    // that finds another checkpoint running leaves the copy to it).
    if (m_checkpointDue && !m_ownerCheckpoints) {
        m_checkpointDue = false;
        // Where a keeper watches the log, it copies it on its own thread.
        if (!m_writers || !m_writers->keeperCopies())
            checkpointLog();
    }
}

bool SqlConnection::tuneForWriting(int cacheKiB, QString *error)
{
    const QByteArray pragmas =
        QStringLiteral("PRAGMA temp_store=MEMORY; PRAGMA cache_size=-%1;").arg(cacheKiB).toUtf8();
    char *msg = nullptr;
    m_internal = true;
    const int rc = m_db ? sqlite3_exec(m_db, pragmas.constData(), nullptr, nullptr, &msg) : SQLITE_OK;
    m_internal = false;
    if (rc == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(msg);
    sqlite3_free(msg);
    return false;
}

void SqlConnection::checkpointLog()
{
    // A file cut short since the commit that made the copy due gets
    // nothing: its log is all that is left of its latest writes, and pages
    // copied into it would only make it look like a database again. A file
    // removed or replaced is still held open, and a copy into it is kept.
    if (!m_db)
        return;
    if (const std::shared_ptr<WriteGate> gate = m_file.isEmpty() ? nullptr : WriteGate::find(m_file))
        if (gate->lostNow() && gate->fault() == WriteGate::Fault::DatabaseCut)
            return;
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

int SqlConnection::walCommitted(void *self, sqlite3 *, const char *, int frames)
{
    auto *connection = static_cast<SqlConnection *>(self);
    connection->m_logFrames = frames;
    // The commit went to the files this connection holds open; if the path
    // names another file now (or none), or the file was cut short, nobody
    // will read what it kept: the statement fails, and the write is not
    // answered as kept. Nor is the log copied into such a file (the log's
    // keeper keeps what can be kept).
    if (!connection->fileStillNamed()) {
        connection->m_lostAtCommit = true;
        return SQLITE_READONLY_DBMOVED;
    }
    if (frames >= CheckpointFrames)
        connection->m_checkpointDue = true;
    return SQLITE_OK;
}

int SqlConnection::committing(void *self)
{
    auto *connection = static_cast<SqlConnection *>(self);
    if (connection->fileStillNamed())
        return 0;
    connection->m_lostAtCommit = true;
    return 1;
}

bool SqlConnection::fileStillNamed()
{
    if (m_file.isEmpty())
        return true;
    if (const std::shared_ptr<WriteGate> gate = WriteGate::find(m_file)) {
        if (!gate->lostNow())
            return true;
        m_fileLost = gate->lostWhy();
        return false;
    }
    int moved = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved == 0)
        return true;
    m_fileLost = WriteGate::faultText(WriteGate::Fault::DatabaseGone);
    return false;
}

void SqlConnection::noteForWaitingWriters(const QString &text, int waitMs)
{
    if (m_writeTurn)
        m_writers->leaveNote(text, waitMs);
}

QString SqlConnection::fileName() const
{
    return m_file;
}

QString SqlConnection::databaseName() const
{
    return m_file.isEmpty() ? QStringLiteral("master") : QFileInfo(m_file).completeBaseName();
}

void SqlConnection::endCursors()
{
    const QSet<SqlCursor *> cursors = std::exchange(m_cursors, {});
    for (SqlCursor *cursor : cursors)
        cursor->end();
}

SqlCursor::SqlCursor(SqlConnection &connection, sqlite3_stmt *stmt, QVector<SqlColumn> columns,
                     QVector<ValueKind> kinds, QVector<int> scales)
    : m_connection(&connection), m_stmt(stmt), m_columns(std::move(columns)), m_kinds(std::move(kinds)),
      m_scales(std::move(scales))
{
    connection.m_cursors.insert(this);
}

SqlCursor::~SqlCursor()
{
    if (m_connection)
        m_connection->m_cursors.remove(this);
    end();
}

void SqlCursor::end()
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_connection = nullptr;
}

bool SqlCursor::next(SqlRowSink &rows, bool *atEnd, QString *error)
{
    *atEnd = false;
    if (!m_stmt) {
        *error = QStringLiteral("The rows were given up: a write or a transaction on the connection ended them");
        return false;
    }
    SqlConnection &c = *m_connection;
    c.m_statementStart = steadyMs();
    c.m_stopReason.clear();
    const TempSpace::Scope temp(c.runsClientStatement() ? c.m_tempBudget.get() : nullptr);
    c.m_tempBudget->exceeded = false;
    c.m_tempBudget->totalExceeded = false;
    c.m_tempBudget->userExceeded = false;
    c.m_tempBudget->user = c.m_source ? c.m_source->user.load() : 0;
    const SqlRow row(m_stmt, m_kinds, m_scales);
    int step = SQLITE_ROW; // the statement stands on a row not yet handed over
    while (step == SQLITE_ROW) {
        rows.row(row);
        step = sqlite3_step(m_stmt);
        if (step == SQLITE_ROW && rows.full())
            return true;
    }
    const bool done = step == SQLITE_DONE;
    if (!done)
        *error = c.sqliteFailure(step).error;
    c.m_cursors.remove(this);
    end();
    *atEnd = done;
    return done;
}

SqlTransaction::SqlTransaction(SqlConnection &c) : m_connection(c)
{
    m_ok = c.beginTransaction();
}

SqlTransaction::~SqlTransaction()
{
    if (m_ok && !m_done)
        m_connection.rollback();
}

bool SqlTransaction::commit(QString *error)
{
    if (!m_ok || m_done) {
        if (error)
            *error = QStringLiteral("The transaction is not active");
        return false;
    }
    m_done = true;
    return m_connection.commit(error);
}

} // namespace sql
