// The shared fixture of the session-class tests on a created database.
#include "tests/server/CreatedDatabaseServer.h"

#include "platform/base/ProgramHome.h"
#include "support/SeededAppServer.h"
#include "toolkit/core/UrlLetters.h"
#include "support/TestTls.h"

using namespace remote;

// Brings up a seeded database, a server on it and a logged-out client, in the order they depend on
// each other: home folder, database file, server, connection. The member db opens the same file
// beside the server, so a test can prepare and inspect rows without the wire. The helpers exec and
// call record a failed expectation but still return, and login passes through call.
void CreatedDatabaseServer::SetUp()
{
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    QString error;
    ASSERT_TRUE(testsupport::CreateSeededDatabase(home.path(), &error, QStringLiteral("Accounts")))
        << error.toStdString();
    const QString file = home.file(QStringLiteral("Data/Accounts.db"));
    db = sql::SqlConnection::open(file, &error);
    ASSERT_TRUE(db) << error.toStdString();

    server = MakeAppServer(file);
    ASSERT_TRUE(server->start(testsupport::TlsOptions(), &error)) << error.toStdString();
    settings.kind = ConnectionKind::Network;
    settings.host = QStringLiteral("127.0.0.1");
    // The ports are read after start, when the server is listening.
    settings.tcpPort = server->tcpPort();
    settings.httpPort = server->httpPort();
    settings.timeoutMs = 10000;
    reconnect();
}

void CreatedDatabaseServer::TearDown()
{
    // The client goes first, while the server it talks to still exists.
    client.reset();
    server.reset();
}

void CreatedDatabaseServer::reconnect()
{
    // The assignment destroys the previous connection, and its session is given up with it;
    // settings still holds the ports read in SetUp.
    client = std::make_unique<RemoteConnection>(settings);
    QString error;
    ASSERT_TRUE(client->open(&error)) << error.toStdString();
}

bool CreatedDatabaseServer::exec(const char *tsql, const QVariantList &params)
{
    const sql::SqlResult r = db->execute(QString::fromUtf8(tsql), params);
    EXPECT_TRUE(r.ok) << tsql << ": " << r.error.toStdString();
    return r.ok;
}

CallResult CreatedDatabaseServer::call(const char *method, const QVariantList &params)
{
    const CallResult r = client->call(QString::fromLatin1(method), params);
    EXPECT_TRUE(r.ok) << method << ": " << r.error.toStdString();
    return r;
}

bool CreatedDatabaseServer::login(const QString &name, const QString &password)
{
    return call("TUserSecurity.Login_User", {Vel::EncodeUrlLetters(name), Vel::EncodeUrlLetters(password)})
        .result.toBool();
}
