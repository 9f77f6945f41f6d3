// The server's start-up without windows: the ports of section Port, the
// database of section Connection, the remote-method server, the storage path
// and the daily backup check. The windows (port dialog, setup wizard, error
// boxes) and the engines other parts build (schema upgrade, backup routine)
// come in through hooks, so the whole sequence runs headless in tests.
//
// The server starts listening only once its database is connected: no client
// reaches a half-started server. Every session works on a connection of its
// own to the same database file.
//
// The start does not grow with the database: before listening only the
// file's header, its schema and its users are read. A marker file beside the
// database (<file>.open) lives while a server has it open; one found at start
// tells of an unclean stop, and SQLite's full check of the file then runs in
// the background once the server listens (or as soon as a write waits for
// it): writes wait for its verdict and are refused for good when it finds the
// file damaged.
#pragma once

#include "server/startup/BackgroundFileCheck.h"
#include "server/startup/ServerCertificate.h"
#include "common/SetupData.h"
#include "platform/remote/RemoteServer.h"
#include "platform/sql/WalKeeper.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

struct ServerPorts
{
    int tcp = 0;
    int http = 0;
};

// Section Connection of the settings file, the database login decoded.
struct ServerConnection
{
    QString host;
    QString dataSource;
    QString user;
    QString password;
    QString databasePath; // folder of the database file; "" is Data/ beside the program
};

class ServerStartup
{
public:
    struct Hooks
    {
        // The port dialog: fills *ports and answers true on OK.
        std::function<bool(ServerPorts *ports)> askPorts;
        // The database creation wizard: true when it closed with OK.
        std::function<bool(TvelAdoConnection &conn)> runWizard;
        // Brings the schema of the database open on `conn` up to date; false and *error otherwise.
        std::function<bool(const QString &connectionText, TvelAdoConnection &conn, QString *error)> upgradeSchema;
        // Makes today's backup of `database` into data.BackupPath; true on
        // success. *report: what it did or did not do that the administrator
        // should know (empty when it did what is usual), and why.
        std::function<bool(TvelAdoConnection &conn, const QString &database, TAppSetupDataRec &data, QString *report)>
            backup;
        // Shows an error (a box, or standard error on a bare server).
        std::function<void(const QString &message)> showError;
        // Tells the administrator, while serving, what the server's status
        // now says (the console; the tray's tip). Called on any thread.
        std::function<void(const QString &status)> announce;
    };

    explicit ServerStartup(Hooks hooks);
    ~ServerStartup();

    // Reads section Port; a missing or zero TCP port asks the port dialog.
    // False when there is no TCP port (the dialog was cancelled or is missing).
    bool ReadPortSettings();
    const ServerPorts &Ports() const { return m_ports; }
    void SetPorts(const ServerPorts &ports) { m_ports = ports; }

    // Opens the database named by section Connection, after the schema
    // upgrade, and reads the storage path. True when the program has a
    // database. When none is configured the wizard runs (or, where there is
    // none, the error says how to make one); when the one configured cannot
    // be opened, the error says why (missing, unreadable, damaged, a full
    // disk) and the wizard, where there is one, follows.
    bool ConnectDatabase();
    // Listens on the ports read (ReadPortSettings) before the database
    // opens, so that a start on a port in use ends before it touches the
    // database, and a workstation that connects while the server starts
    // waits to be served rather than being refused; StartServer serves on
    // these sockets. False and *error (the port is in use, ...) otherwise.
    bool ReservePorts(QString *error);
    // Reads the certificate and key of section TLS and makes the TLS context
    // on a thread of their own while the database opens; StartServer takes
    // what they made. Only a pair already in place is read so: a missing one
    // is made by StartServer, once the database is open.
    void PrepareTls();
    // Listens on the TCP and HTTP ports over TLS, with the certificate of
    // section TLS (see ServerCertificate, made when missing; its fingerprint
    // goes to the log); false and *error (the port is in use, no database
    // yet, the certificate cannot be read) otherwise.
    bool StartServer(QString *error);
    // The SHA-256 fingerprint of the certificate served, once started.
    const QString &Fingerprint() const { return m_fingerprint; }
    // Loads the settings for user 0 and makes the day's backup when one is
    // due. What it did beyond the usual, or why it made none, goes to the log
    // and stays as BackupStatus.
    void DailyBackupAtStart();
    // What the day's backup check has to tell the administrator (the tray's
    // tip, the console); empty when all went as usual.
    const QString &BackupStatus() const { return m_backupStatus; }
    // What the server's watch on its database's files found: empty while
    // they hold; once the file or its log was removed, renamed or replaced,
    // or the file cut short, what was kept, where, and what to do (also in
    // the log, and told by the announce hook when it happens).
    QString FileStatus() const;
    // Writes the backup settings 3 to 6 of Setup() to table Settings; a row
    // that fails is logged and the others are still written.
    void SaveBackupSettings();
    void Stop();

    void SetListenAddress(const QString &address) { m_address = address; }
    TvelAdoConnection &Conn() { return m_conn; }
    const QString &StoragePath() const { return m_storagePath; }
    const QString &DatabaseFile() const { return m_databaseFile; }
    remote::RemoteServer *Server() const { return m_server.get(); }
    TAppSetupDataRec &Setup() { return m_setup; }

    static ServerConnection ReadConnectionSettings();
    // The server's limits from the settings file: section Port, keys
    // MaxConnections (1000), MaxConnectionsPerAddress (100), MaxSessions (HTTP
    // sessions, 1000), LoginIdleSeconds (60), LoginDeadlineSeconds (10: the
    // TLS handshake and, on TCP, the login), StallSeconds (30),
    // PartsIdleSeconds (60: rows waiting for a provider's fetch),
    // PartsTempIdleSeconds (10: ... while their statements hold temporary files),
    // MaxStatementsPerUser (4) and MaxStatements (16: calls running a
    // client's SQL at once, of one user and in all), MaxUnsentMB (256:
    // answers waiting to leave over all connections), LargeMessagesMB (128:
    // messages above 64 KiB being read or run over all connections),
    // LargeMessagesUserMB (64: of them, one user's), LargeMessageMinKBps
    // (16: the least pace of such a message's bytes, judged over each 30 s
    // of its reading), LargeMessageWholeKBps (64: such a message whole
    // within 30 s and its length at this pace), CallMemoryMB (384) and
    // CallMemoryUserMB (256: the memory calls take for their copies, of all
    // and of one user's); section Connection, keys CommandTimeout (seconds
    // a client's statement may run, 60; 0 for no limit), WriteCommandTimeout
    // (seconds a client's statement may hold the database's writes, 2; 0 for
    // no limit), TempStatementMB (200), TempTotalMB (400) and TempUserMB
    // (200: temporary files of a client's statement, of all at once and of
    // one user's). 0 in a Port key means no limit too.
    static remote::ServerOptions ReadServerLimits();
    // Rows a user may keep of his own in each of his tables
    // (Connection/OwnRowsPerUser; RowWriteGuard::OwnRowsDefault when missing).
    static int ReadOwnRowsLimit();
    // The limits of the database's write-ahead log (see sql::WalKeeper):
    // section Connection, keys LogTruncateMB (4: a log past it is
    // checkpointed and truncated once no reader holds it) and LogLimitMB (16:
    // past it, rows sessions keep for a later part and no fetch asked for in
    // the last half second are given up).
    static sql::WalKeeper::Limits ReadLogLimits();
    // The connection text of the settings (the schema upgrade's argument).
    static QString ConnectionText(const ServerConnection &settings);
    // Whether the server may open the database file: it can be read, has
    // bytes and its header is a database's; false and *error (saying what is
    // wrong and what to do) otherwise. It also makes the file, its log and shared-memory
    // files readable by their owner only.
    static bool CheckDatabaseFile(const QString &file, QString *error);
    // Whether the server may write `file` and create files beside it (its
    // log and shared-memory files, the open marker); false and *error
    // (naming the read-only file or folder and what to do) otherwise. Other
    // failures (a full disk) are left to the opening, which names them.
    static bool CheckWritable(const QString &file, QString *error);
    // Removes the work files of a restore of `file` cut off by a stop during
    // it (see sql::removeRestoreLeftovers), and says so in the log.
    static void RemoveRestoreLeftovers(const QString &file);
    // When `failure` (the error of opening `file`) came of a full disk: the
    // message that says so, naming the disk, with the failure; otherwise "".
    static QString DiskFullMessage(const QString &file, const QString &failure);
    // Why `folder`'s disk takes no more bytes, found by writing a small file
    // there (no space, the quota, the process's file size limit); "" when it
    // takes them.
    static QString DiskRefusal(const QString &folder);
    // Whether the server may serve the database `file` opened on `db`: it
    // holds the system's tables and can read its users; false and *error
    // otherwise. Nothing is written to it.
    static bool CheckDatabaseTables(sql::SqlConnection &db, const QString &file, QString *error);
    // SQLite's check of every page of the file; *error says what is damaged
    // and what to do. Stopped when *stop turns true.
    enum class FullCheckResult { Sound, Damaged, Stopped };
    static FullCheckResult FullCheck(const QString &file, std::shared_ptr<const std::atomic<bool>> stop,
                                     QString *error);
    // The marker that lives beside `file` while a server has it open.
    static QString OpenMarker(const QString &file) { return file + QStringLiteral(".open"); }
    // The background check after an unclean stop; nullptr when none ran.
    const BackgroundFileCheck *FileCheck() const { return m_check.get(); }
    // The database file of the settings: <name>.db in their database path, or
    // in Data/ of the home folder when they have none.
    static QString DatabaseFileFor(const QString &home, const ServerConnection &settings);
    // Setting 1, the database's schema version (for the About box); "" and a
    // log line when it cannot be read.
    static QString ReadVersionSetting(TvelAdoConnection &conn);

private:
    // The TLS context of the settings; `ready` false when only a pair in
    // place was to be read and there is none.
    struct Tls
    {
        bool ready = false;
        ServerCertificate::Settings settings;
        bool made = false;
        std::shared_ptr<const remote::TlsServerContext> context;
        QString error;
    };
    static Tls makeTls(bool onlyInPlace);

    bool openDatabase(const ServerConnection &settings, QString *error);
    void guardFile(const QString &file);
    void releaseFile();
    void closeReservedPorts();
    bool wizard();
    // Logs, keeps as FileStatus and announces the file's loss; `kept`
    // (nullptr when it was just noticed): what the log's keeper kept.
    void tellFileLost(const sql::WalKeeper::Kept *kept);

    Hooks m_hooks;
    ServerPorts m_ports;
    QString m_address; // numeric text; empty: every address
    // Listening since ReservePorts, until StartServer hands them to the server.
    int m_tcpSocket = -1;
    int m_httpSocket = -1;
    TvelAdoConnection m_conn;
    QString m_databaseFile;
    QString m_storagePath;
    QString m_fingerprint;
    QString m_backupStatus;
    TAppSetupDataRec m_setup;
    std::unique_ptr<remote::RemoteServer> m_server;
    std::unique_ptr<sql::WalKeeper> m_walKeeper;
    std::shared_ptr<sql::WriteGate> m_gate;
    std::unique_ptr<BackgroundFileCheck> m_check;
    QString m_markedFile;
    std::future<Tls> m_tls;
    mutable std::mutex m_statusMutex;
    QString m_fileStatus;
};
