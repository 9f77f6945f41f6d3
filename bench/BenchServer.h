// What the benchmarks over the real server share: a temporary home holding
// the seeded database (group "Administrators", user "Admin" with password
// "s3cret"), the application server over it on free loopback ports, and the
// client's data module logged in to it. Every step prints what failed on the
// standard error and answers false, so that a benchmark exits with 1.
#pragma once

#include "client/core/DataModule.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/sql/SqlConnection.h"
#include "server/startup/ServerStartup.h"
#include "tests/support/SeededAppServer.h"
#include "tests/support/TestTls.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/UrlLetters.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace bench {

// Runs one statement on `db`; prints the statement and the engine's error
// when it fails.
inline bool Run(sql::SqlConnection &db, const QString &text, const QVariantList &values = {})
{
    const sql::SqlResult r = db.execute(text, values);
    if (!r.ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(text), qPrintable(r.error));
    return r.ok;
}

// The settings of a client connection to the server's TCP `port` on this
// machine, with a timeout generous enough for a loaded machine.
inline remote::ConnectionSettings Loopback(int port)
{
    remote::ConnectionSettings s;
    s.kind = remote::ConnectionKind::Network;
    s.host = QStringLiteral("127.0.0.1");
    s.tcpPort = port;
    s.timeoutMs = 120000;
    return s;
}

// Opens `c` and logs in as "Admin"; false, with the reason in *error when the
// connection does not open, when either fails.
inline bool LogInAdmin(remote::RemoteConnection &c, QString *error)
{
    return c.open(error)
           && c.call(QStringLiteral("TUserSecurity.Login_User"),
                     {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
                  .result.toBool();
}

class BenchServer
{
public:
    // Makes the program's home a temporary folder of the server's and puts
    // the seeded database `databaseName` there (empty: the setup wizard's
    // default name); created() tells whether that worked.
    explicit BenchServer(const QString &databaseName = QString())
    {
        ProgramHome::set(m_home.path(), QStringLiteral("HalvoranSvr"));
        QString error;
        if (!testsupport::CreateSeededDatabase(m_home.path(), &error, databaseName)) {
            std::fprintf(stderr, "database: %s\n", qPrintable(error));
            return;
        }
        ServerConnection settings;
        settings.dataSource = databaseName.isEmpty() ? NewDatabaseFields().databaseName : databaseName;
        m_file = ServerStartup::DatabaseFileFor(m_home.path(), settings);
    }

    bool created() const { return !m_file.isEmpty(); }
    QString home() const { return m_home.path(); }
    // The database file the server serves.
    const QString &file() const { return m_file; }

    // A connection of the benchmark's own to the database file; null, and
    // the reason printed, when it cannot be opened.
    std::unique_ptr<sql::SqlConnection> open() const
    {
        QString error;
        auto db = sql::SqlConnection::open(m_file, &error);
        if (!db)
            std::fprintf(stderr, "%s: %s\n", qPrintable(m_file), qPrintable(error));
        return db;
    }

    // Starts the application server over the database, over TLS as a site's
    // server runs (the clients trust it through the environment, see TestTls.h).
    bool start(const remote::ServerOptions &options = {})
    {
        QString error;
        m_server = MakeAppServer(m_file);
        if (m_server->start(testsupport::TlsOptions(options), &error))
            return true;
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return false;
    }

    remote::RemoteServer &server() { return *m_server; }
    int port() const { return m_server->tcpPort(); }

    // Makes the home the client's, points the client's connection settings
    // at the server's TCP port, connects `dm` and logs in as "Admin"; a
    // failure is printed with the last message `messages` recorded.
    bool logIn(TDM &dm, const RecordingMessageService &messages) { return logIn(dm, messages, port()); }
    // The same to a server on `tcpPort` whose certificate has `fingerprint`
    // (the server program started over this home: ProgramHome.h).
    bool logIn(TDM &dm, const RecordingMessageService &messages, int tcpPort, const QString &fingerprint = {})
    {
        ProgramHome::set(m_home.path(), QStringLiteral("HalvoranClient"));
        ConnectionIni ini;
        ini.tcpPort = tcpPort;
        ini.fingerprint = fingerprint;
        dm.TimeoutMs = 600000;
        if (ini.write() && dm.ServerConnect()
            && dm.UserSecurityClient()->Login_User(Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")))
            return true;
        std::fprintf(stderr, "login: %s\n", qPrintable(messages.lastText()));
        return false;
    }

private:
    QTemporaryDir m_home;
    QString m_file;
    std::unique_ptr<remote::RemoteServer> m_server;
};

} // namespace bench
