// A connection to one database file, speaking T-SQL. Each text goes through the
// dialect layer (translated once and cached by its text) and runs on SQLite;
// results come back typed (see SqlTypes.h). One connection serves one server
// session: it carries the safety settings (authorizer, defensive mode, no
// extension loading), an optional guard on the tables statements touch, and
// the built-in functions, collation and aggregates.
//
// The database commands (Create Database, Use, sp_databases) work on the data
// folder: a database named N is the file <data folder>/N.db. The data folder is
// the folder of the opened file unless the caller sets another.
#pragma once

#include "SqlTranslator.h"
#include "SqlTypes.h"
#include "TempSpace.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

class SqlRowSink;
class SqlConnection;
class WriteQueue;

// A statement left standing on its rows between calls, so that they can be
// handed over in parts (a provider's answer in several messages). It reads
// one snapshot of the database from its first row to its last: rows other
// connections write meanwhile are not seen. A write, a transaction begun or
// the closing of its connection ends it first (the write could not begin on
// the older snapshot the read holds), and so does its destruction.
class SqlCursor
{
public:
    ~SqlCursor();
    SqlCursor(const SqlCursor &) = delete;
    SqlCursor &operator=(const SqlCursor &) = delete;

    // Whether rows still wait (false once ended).
    bool live() const { return m_stmt != nullptr; }
    // The statement's columns, as its result described them.
    const QVector<SqlColumn> &columns() const { return m_columns; }
    // Hands the waiting rows to `rows` (start is not called again) until the
    // sink is full (SqlRowSink::full) or the last row; *atEnd then says
    // which, and after the last the cursor is ended. False and *error when
    // the cursor was ended or the statement fails.
    bool next(SqlRowSink &rows, bool *atEnd, QString *error);

private:
    friend class SqlConnection;
    SqlCursor(SqlConnection &connection, sqlite3_stmt *stmt, QVector<SqlColumn> columns, QVector<ValueKind> kinds,
              QVector<int> scales);
    void end();

    SqlConnection *m_connection;
    sqlite3_stmt *m_stmt;
    QVector<SqlColumn> m_columns;
    QVector<ValueKind> m_kinds;
    QVector<int> m_scales;
};

// Where a statement's rows go instead of its result, and where it is left
// standing when the sink is full (nowhere: it runs to its last row).
struct SqlRowsOut
{
    SqlRowSink *sink = nullptr;
    std::unique_ptr<SqlCursor> *rest = nullptr;
};

// What a statement does to a table, as an access guard is asked about it.
enum class TableAction {
    Read,
    Insert,
    Update,
    Delete,
    Create,
    Drop,
    Alter,
    CreateTrigger,
    CreateIndex,
    DropIndex,
    DropTrigger, // `table`: the table they are on
    CreateDatabase, // `table`: the database's name
};
// A guard's answer: Blank lets a read go on but gives NULL for the column;
// for any other action it counts as Deny.
enum class AccessVerdict { Allow, Blank, Deny };

struct TableAccess
{
    TableAction action = TableAction::Read;
    QString table; // for CreateTrigger, the table the trigger is on
    QString column; // reads and updates; "" otherwise
    QString database; // "main", "temp"; "" when SQLite does not say
    bool viaTriggerOrView = false; // made by a trigger or view, not by the statement itself
    bool trusted = false; // made directly by a statement run in a TrustedScope
    bool view = false; // Create: the object is a view
    QString statement; // Create of a view, Insert, Update: the SQLite text being prepared
};

// Rules on what the statements of a connection may touch. SQLite's authorizer
// asks them while each statement is prepared, so they see the real tables
// and columns, those reached through views and triggers included.
class AccessGuard
{
public:
    virtual ~AccessGuard() = default;
    // The verdict on one access; *why explains a Deny.
    virtual AccessVerdict check(const TableAccess &access, QString *why) const = 0;
    // Changes whenever the rules would answer differently (another user);
    // a statement prepared under one key is not reused under another.
    virtual int rulesKey() const = 0;
};

// Where the statements of a session's connection come from, as the server
// session that owns the connection tells it: SQL a client sent (a statement,
// a criteria, a provider's text or save), which meets the rules of
// ClientSql.h, or the server's own (a method's statements; those run inside a
// TrustedScope are always the server's own).
struct StatementSource
{
    std::atomic<bool> client{true};
    // Set when the session ends (its connection closed, its HTTP session
    // over): its running statement is stopped, and no client statement runs.
    std::atomic<bool> ended{false};
    // Set when the request now running can no longer be answered (its HTTP
    // connection closed): its statements are stopped until the next request.
    std::atomic<bool> abandoned{false};
    // The user the session's client statements run for (0: none yet); their
    // temporary files count against his share (TempSpace).
    std::atomic<qint64> user{0};
};

class SqlConnection
{
public:
    // Opens (creating when `create`) the database file; nullptr and *error on failure.
    static std::unique_ptr<SqlConnection> open(const QString &file, QString *error, bool create = false);
    // A connection to no database ("master"): Create Database, Use and
    // sp_databases work on `dataFolder`; Use makes it a connection to that database.
    static std::unique_ptr<SqlConnection> openServer(const QString &dataFolder, QString *error);
    // What a write is told when the disk of the database takes nothing more
    // (no space, the quota, the file size limit) instead of SQLite's
    // "database or disk is full": "%1" is the database's folder. The server
    // sets it in its language.
    static QString diskFullText();
    static void setDiskFullText(const QString &text);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Runs one T-SQL statement. Parameters are positional: "?" markers, or
    // ":P1"-style named markers bound in order. A text holding several
    // statements and no parameters runs as a batch.
    SqlResult execute(const QString &tsql, const QVariantList &params = {});
    // The same for one statement, its rows handed to `rows` as SQLite steps
    // to them rather than kept in the result (see SqlRowSink for when they
    // are kept all the same). A failure may come after some rows were handed over.
    SqlResult execute(const QString &tsql, const QVariantList &params, SqlRowSink &rows);
    // The same, stopping when the sink is full before the last row: the
    // statement then stays in *rest, standing on the rows not yet handed
    // over (*rest is null when none wait).
    SqlResult execute(const QString &tsql, const QVariantList &params, SqlRowSink &rows,
                      std::unique_ptr<SqlCursor> *rest);
    // Runs a batch split at ";" (and at lines holding only GO) outside quoted
    // literals; stops at the first error, whose message it reports. The result
    // holds the rows of the last statement that returned rows.
    SqlResult executeBatch(const QString &tsql);
    // Runs SQLite's own SQL, bypassing the dialect layer (the safety settings still apply).
    SqlResult executeNative(const QString &sqliteSql, const QVariantList &params = {});

    // Transactions begin IMMEDIATE: the connection first takes its turn in
    // the file's writers' queue (WriteQueue.h) and holds it until the
    // transaction ends; a write outside a transaction takes it for that
    // statement alone. A writer that waits longer than the busy time-out is
    // refused with "database is locked"; one that waits while the stop flag
    // is set leaves the queue with the stop's error.
    bool beginTransaction(QString *error = nullptr);
    bool commit(QString *error = nullptr);
    void rollback();
    bool inTransaction() const;
    QString lastError() const;
    // While this connection holds its turn to write: the writers waiting
    // behind it wait at most `waitMs` more and are then refused with `text`
    // (a long rebuild says so rather than keeping every save waiting). It
    // lapses when the turn ends.
    void noteForWaitingWriters(const QString &text, int waitMs);
    // A commit that leaves the log long makes a checkpoint due, which the
    // connection makes once its turn to write has passed on; a connection
    // left to its owner only notes it (takeDueCheckpoint), and its owner
    // makes it when its waiters are answered, on any connection to the file
    // (checkpointLog).
    void leaveCheckpointsToOwner(bool leave) { m_ownerCheckpoints = leave; }
    // For a connection that writes much in long transactions of many
    // savepoints: the savepoints' and statements' journals stay in memory
    // however large (rather than spilling to a file), and the page cache
    // holds `cacheKiB`.
    bool tuneForWriting(int cacheKiB, QString *error);
    // Whether a checkpoint is due (then no longer).
    bool takeDueCheckpoint() { return std::exchange(m_checkpointDue, false); }
    // The log's length in frames after this connection's last commit.
    int logFrames() const { return m_logFrames; }
    // Copies the log into the database as far as no reader needs it, without
    // waiting for anyone (a passive checkpoint); nothing into a file the
    // write gate finds cut short.
    void checkpointLog();
    QString fileName() const;
    // Database name: the file's base name ("Clinic" for Data/Clinic.db); "master" for none.
    QString databaseName() const;

    QString dataFolder() const { return m_dataFolder; }
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }

    // Backup and restore statements are handed to this hook; without one they fail.
    using CommandHook = std::function<SqlResult(SqlConnection &, const SqlTranslation &)>;
    void setBackupHook(CommandHook hook) { m_backupHook = std::move(hook); }

    // Another engine's dialect may be put in place of the T-SQL one.
    void setTranslator(std::shared_ptr<const SqlTranslator> translator);
    // Schema questions: user tables (no system tables), a table's columns in
    // order, a table's indexes by the names they were created with.
    QStringList tableNames();
    QStringList fieldNames(const QString &table);
    QStringList indexNames(const QString &table);
    bool tableExists(const QString &table);
    bool fieldExists(const QString &table, const QString &field);

    // A statement that runs longer than `ms` (0: no limit) is stopped with an
    // error that says so.
    void setStatementTimeLimit(int ms);
    int statementTimeLimit() const { return m_statementLimitMs; }
    // A client's statement (runsClientStatement) that runs while the
    // connection has held its turn in the writers' queue for longer than
    // `ms` (0: no such limit) is stopped with WriteTimeLimitText, and what
    // it and its transaction wrote is rolled back; the server's own
    // statements are not held to it. A client's write waits for its turn
    // behind the server's own writers, and while one of them waits it holds
    // the turn for half of `ms` at most (stopped then with WriteYieldText).
    void setWriteTimeLimit(int ms);
    int writeTimeLimit() const { return m_writeLimitMs; }
    // The refusal of a statement stopped by that limit, in English and Arabic.
    static QString WriteTimeLimitText(int ms);
    // ... and of one stopped at `ms` (half the limit) while a save waited.
    static QString WriteYieldText(int ms);
    // Asked before each statement except those that begin, end or mark a
    // transaction (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE): a text it
    // answers fails the statement before it runs, and nothing of the
    // transaction around it is touched; empty: it runs. For the writer of
    // many saves: a save past its time, or whose caller has gone, stops at
    // its next statement and undoes its own savepoint alone.
    // While one lives, a write waits at most `ms` for its turn (rather than
    // the busy time-out) and is then refused with "database is locked": for
    // a write that may as well be made another time (a login's hash made anew).
    class WriteWaitScope
    {
    public:
        WriteWaitScope(SqlConnection &c, int ms) : m_connection(c), m_was(c.m_writeWaitMs) { c.m_writeWaitMs = ms; }
        ~WriteWaitScope() { m_connection.m_writeWaitMs = m_was; }
        WriteWaitScope(const WriteWaitScope &) = delete;
        WriteWaitScope &operator=(const WriteWaitScope &) = delete;

    private:
        SqlConnection &m_connection;
        int m_was;
    };
    using StatementCheck = std::function<QString()>;
    void setStatementCheck(StatementCheck check) { m_statementCheck = std::move(check); }
    // Hands `trace` the SQLite text of every statement this connection runs,
    // its bound values written in (empty: none); the statements of triggers
    // are not handed. For the benchmarks' replays of what a save ran.
    using StatementTrace = std::function<void(const char *sql)>;
    void setStatementTrace(StatementTrace trace);
    // A mark that changes whenever another connection has committed to the
    // file (SQLite's data version; this connection's own commits leave it
    // as it is); -1 when it cannot be read. What this connection read stays
    // true while the mark stays, but for what it wrote itself.
    qint64 othersCommitMark();
    // While `*stop` is true every statement is stopped at once with an error
    // (the server is stopping); nullptr: never.
    void setStopFlag(std::shared_ptr<const std::atomic<bool>> stop);
    std::shared_ptr<const std::atomic<bool>> stopFlag() const { return m_stop; }

    // Puts a guard on every statement prepared from now on (nullptr: none).
    void setAccessGuard(std::shared_ptr<const AccessGuard> guard);
    // Tells the connection whose statements it runs (nullptr: always the
    // server's own, as on a connection no session owns).
    void setStatementSource(std::shared_ptr<const StatementSource> source);
    std::shared_ptr<const StatementSource> statementSource() const { return m_source; }
    // Whether the statement run or prepared now is SQL a client sent.
    bool runsClientStatement() const;
    // Bytes of temporary files its clients' statements hold now (TempSpace).
    qint64 temporaryBytes() const { return m_tempBudget->used.load(); }

    // A scalar function of the application's own, for its triggers: it gets
    // the arguments (integers as qlonglong, reals as double, texts, bytes,
    // NULL as a null QVariant) and answers the value, or sets *error to fail
    // the statement with that message. It may answer differently from call
    // to call (the session's user, its rights). It stays with the connection
    // when another database is opened on it.
    using Function = std::function<QVariant(const QVariantList &args, QString *error)>;
    bool addFunction(const QString &name, int args, Function function, QString *error = nullptr);
    // While one lives, the accesses its statements make directly are marked
    // trusted for the guard: the application's own statements, as opposed to
    // SQL a client sent.
    class TrustedScope
    {
    public:
        explicit TrustedScope(SqlConnection &c) : m_connection(c) { ++m_connection.m_trusted; }
        ~TrustedScope() { --m_connection.m_trusted; }
        TrustedScope(const TrustedScope &) = delete;
        TrustedScope &operator=(const TrustedScope &) = delete;

    private:
        SqlConnection &m_connection;
    };

    // What the dialect layer knows of the tables (read again after schema changes).
    const SqlCatalog &catalog();
    // The SQLite text a T-SQL text becomes (for the shell and tests); "" and *error when refused.
    QString translated(const QString &tsql, QString *error = nullptr);

private:
    friend class SqlCursor;
    SqlConnection() = default;
    bool attach(const QString &file, bool create, QString *error);
    void closeHandle();
    const SqlTranslation &translation(const QString &tsql);
    // Whether the text is one statement as it stands (splitting it as a
    // batch gives the text itself): a short text is split once, not at
    // every run.
    bool isOneStatement(const QString &tsql);
    SqlResult executeOne(const QString &statement, const QVariantList &params, SqlRowsOut rows = {});
    // execute() once the text is counted.
    SqlResult executeText(const QString &tsql, const QVariantList &params);
    // Notes a text run as one statement whose translation is one SQLite
    // statement that changes no schema: run straight from m_direct from
    // then on.
    void rememberDirect(const QString &tsql);
    // Empties the translations' caches (m_cache and m_direct).
    void clearTranslations();
    // Counts a client's text against its call's memory (CallMemory) before
    // it is split, translated and prepared; false and *why when refused.
    bool chargeClientText(const QString &tsql, QString *why);
    // Ends every cursor standing on this connection.
    void endCursors();
    // The rules statements are prepared under now: the guard's key and trust.
    int currentRules() const;
    // A prepared statement's result columns as described after its first
    // step, kept with it while it waits for reuse: a statement SQLite
    // prepares again (the tables changed) or run under other type hints is
    // described again.
    struct StatementColumns
    {
        QVector<SqlColumn> columns;
        QVector<ValueKind> kinds;
        QVector<int> scales;
        bool typed = true; // every column has a declared type
        QVector<QString> hints; // the type hints they were described under
        int reprepared = 0; // SQLite's count of the statement's preparations again
    };
    // *tempOnly: the statement writes the connection's temporary schema and
    // nothing of the file (it takes no turn in the writers' queue).
    sqlite3_stmt *takeStatement(const QString &sql, int rules, int *rc,
                                std::shared_ptr<const StatementColumns> *columns, bool *tempOnly);
    sqlite3_stmt *prepare(const QString &sql, int *rc);
    void giveBackStatement(const QString &sql, int rules, sqlite3_stmt *stmt,
                           std::shared_ptr<const StatementColumns> columns, bool tempOnly);
    // The columns of `stmt` after its first step: `known` when it still
    // holds, else described anew.
    std::shared_ptr<const StatementColumns> describeColumns(sqlite3_stmt *stmt, const QVector<QString> &hints,
                                                            std::shared_ptr<const StatementColumns> known);
    void dropStatements();
    qint64 schemaVersion();
    SqlResult runTranslation(const SqlTranslation &t, const QVariantList &params, SqlRowsOut rows = {});
    SqlResult runStatement(const QString &sql, const QVariantList &params, const QVector<QString> &typeHints,
                           SqlRowsOut rows = {});
    SqlResult runCommand(const SqlTranslation &t);
    SqlResult createDatabase(const QString &name);
    SqlResult useDatabase(const QString &name);
    // Whether `name` is the database this connection is open on.
    bool isThisDatabase(const QString &name) const;
    SqlResult listDatabases();
    SqlResult rebuildColumn(const QString &table, const QString &column, const QString &definition);
    QString databaseFile(const QString &name, QString *error) const;
    SqlResult fail(int code, const QString &message);
    // Waits while the file's integrity check holds writes; false and *why
    // when the file was found damaged.
    bool passWriteGate(QString *why);
    // Takes the turn in the file's writers' queue (nothing when it is held
    // already); false, *error and its engine *code when refused.
    bool takeWriteTurn(QString *error, int *code);
    // Ends the turn when no transaction keeps it; then makes the checkpoint
    // a commit left due.
    void settleWriteTurn();
    // SQLite's call after each commit with the log's length: a log of
    // CheckpointFrames or more makes a checkpoint due. It also looks, before
    // the write is answered, whether the file is still the one named: when
    // not, the commit reports the file's loss (fileStillNamed).
    static int walCommitted(void *self, sqlite3 *db, const char *name, int frames);
    // SQLite's call just before a commit: a file no longer named turns the
    // commit into a rollback, so the lost file does not keep a write its
    // client is told was not kept (the look after the commit still catches
    // a loss during the commit itself).
    static int committing(void *self);
    // Whether the files the connection writes to still hold (the file's
    // gate watches the database file and its log, see WriteGate; SQLite's
    // own look at the path where there is no gate); false loses the gate, so
    // every connection refuses its writes from then on with the fault's text.
    bool fileStillNamed();
    bool stopRequested();
    SqlResult sqliteFailure(int code);
    void schemaChanged();
    void loadCatalog();
    // The schema's own answers, for the questions asked before the catalog is read.
    QStringList schemaTables();
    QString schemaTable(const QString &table);
    QStringList schemaColumns(const QString &table);
    // Whether the catalog is read and still the file's (read again at its next use when not).
    bool catalogCurrent();
    SqlColumn describeColumn(sqlite3_stmt *stmt, int i, const QString &hint);
    void installProgressCheck();
    static int progress(void *self);
    static int authorize(void *self, int action, const char *a, const char *b, const char *c, const char *d);
    int guardAccess(int action, const char *a, const char *b, const char *c, const char *d);
    static int traced(unsigned kind, void *self, void *statement, void *text);

    sqlite3 *m_db = nullptr;
    StatementTrace m_trace;
    QString m_file;
    QString m_dataFolder;
    QString m_lastError;
    QString m_denied; // why the authorizer refused the statement being prepared
    bool m_unknownTable = false; // ... and whether it met a table the catalog does not know
    bool m_writesTemp = false; // ... whether it writes the temporary schema
    bool m_writesFile = false; // ... and whether it writes (or may write) the database file
    bool m_writesTempTrigger = false; // ... and whether it makes a temporary trigger
    const QString *m_preparing = nullptr; // the SQLite text being prepared
    bool m_internal = false; // statements of the engine itself pass the pragma check
    std::shared_ptr<const SqlTranslator> m_translator;
    SqlCatalog m_catalog;
    QSet<QString> m_clientTables; // the tables and views, lower case: what a client's statement may reach
    bool m_catalogLoaded = false;
    qint64 m_schemaVersion = -1;
    sqlite3_stmt *m_versionStmt = nullptr;
    sqlite3_stmt *m_dataVersionStmt = nullptr;
    QHash<QString, SqlTranslation> m_cache;
    SqlTranslation m_uncachedTranslation; // the last of a text too long to keep
    QSet<QString> m_oneStatement; // texts isOneStatement found to be one statement
    // The texts of one statement translated to one SQLite statement (with the
    // types of its expression columns) that changes no schema, by their
    // text: one look-up runs them, rather than the batch split's, the
    // translation's and its copy. Emptied with m_cache.
    struct DirectText
    {
        QString sql;
        QVector<QString> hints;
    };
    QHash<QString, DirectText> m_direct;
    struct CachedStatement
    {
        sqlite3_stmt *stmt = nullptr;
        int rules = 0; // currentRules() when it was prepared
        std::shared_ptr<const StatementColumns> columns; // null until it has run
        bool tempOnly = false; // see takeStatement
    };
    QHash<QString, CachedStatement> m_statements; // prepared statements ready for reuse, by SQLite text
    std::shared_ptr<const AccessGuard> m_guard;
    std::shared_ptr<const StatementSource> m_source;
    struct AppFunction
    {
        QByteArray name;
        int args = 0;
        std::shared_ptr<const Function> function;
    };
    bool registerAppFunction(sqlite3 *db, const AppFunction &f, QString *error);
    std::vector<AppFunction> m_functions;
    int m_trusted = 0; // live TrustedScopes
    CommandHook m_backupHook;
    int m_statementLimitMs = 0;
    int m_writeLimitMs = 0;
    int m_writeWaitMs = -1; // -1: the busy time-out
    StatementCheck m_statementCheck;
    // The temporary files of this connection's clients' statements; it
    // outlives the handle, whose files count against it until they close.
    std::unique_ptr<TempSpace::Budget> m_tempBudget = std::make_unique<TempSpace::Budget>();
    qint64 m_turnStart = 0; // steady clock, ms: when the turn to write was granted
    std::shared_ptr<const std::atomic<bool>> m_stop;
    qint64 m_statementStart = 0; // steady clock, ms
    QString m_stopReason; // why the running statement was stopped
    QSet<SqlCursor *> m_cursors; // statements standing between parts of their rows
    std::shared_ptr<WriteQueue> m_writers; // the file's writers' queue
    bool m_writeTurn = false; // this connection holds its turn in it
    bool m_checkpointDue = false; // a commit left the log long: checkpoint once the turn is passed on
    bool m_ownerCheckpoints = false; // ... by the owner (leaveCheckpointsToOwner)
    int m_logFrames = 0; // the log's length after the last commit
    QString m_fileLost; // what a write is told: the file was lost since it was opened ("" while not)
    bool m_lostAtCommit = false; // ... noticed after the commit now failing
};

// RAII guard: rolls back unless commit() was called.
class SqlTransaction
{
public:
    explicit SqlTransaction(SqlConnection &c);
    ~SqlTransaction();
    bool ok() const { return m_ok; } // begin succeeded
    bool commit(QString *error = nullptr);

private:
    SqlConnection &m_connection;
    bool m_ok = false;
    bool m_done = false;
};

} // namespace sql
