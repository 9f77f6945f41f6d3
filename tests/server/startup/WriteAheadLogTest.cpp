// The server's write-ahead log under a client that opens a long list and
// asks no further, with the log's limits lowered in the settings file: the
// rows it keeps for a later part are given up once the log passes its limit
// while others write, the log is then truncated, the client's next fetch says
// why, and the server's log tells what was done.
#include "support/SeededAppServer.h"
#include "support/TestSupport.h"
#include "common/ProgramLog.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/WalKeeper.h"
#include "server/startup/HeadlessServer.h"
#include "server/startup/ServerStartup.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;

QString logText()
{
    QFile f(ProgramHome::logFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(WriteAheadLog, RowsHeldForALaterPartAreGivenUpOnceTheLogPassesItsLimit)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    QString error;
    ASSERT_TRUE(testsupport::CreateSeededDatabase(home.path(), &error)) << error.toStdString();
    IniFile ini(ProgramHome::iniFile());
    ASSERT_TRUE(ini.writeText("Connection", "LogTruncateMB", "1"));
    ASSERT_TRUE(ini.writeText("Connection", "LogLimitMB", "3"));
    const QString file = ServerStartup::DatabaseFileFor(home.path(), ServerStartup::ReadConnectionSettings());
    // A list of about 12 MiB: more than one part of 8 MiB.
    auto writer = sql::SqlConnection::open(file, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    ASSERT_TRUE(writer
                    ->executeNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                    "INSERT INTO Customers (Cust_id, File_type, File_id, Cust_name, Remarks) "
                                    "SELECT 100000 + i, 1, 100000 + i, 'Patient ' || i, printf('%.4000c', 'r') FROM n")
                    .ok);
    ASSERT_TRUE(writer->executeNative("CREATE TABLE Scratch (ID INTEGER PRIMARY KEY, Body BLOB)").ok);
    // The list's own writes leave the log file at 12 MiB; the last
    // connection's close empties it, so that the writes below are what take
    // it past its limit.
    writer.reset();
    ASSERT_EQ(sql::WalKeeper::logBytes(file), 0);
    writer = sql::SqlConnection::open(file, &error);
    ASSERT_TRUE(writer) << error.toStdString();

    ServerStartup startup(HeadlessServerHooks());
    startup.SetListenAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(startup.ConnectDatabase());
    ASSERT_TRUE(startup.StartServer(&error)) << error.toStdString();

    remote::ConnectionSettings s;
    s.kind = remote::ConnectionKind::Network;
    s.host = QStringLiteral("127.0.0.1");
    s.tcpPort = startup.Server()->tcpPort();
    s.timeoutMs = 30000;
    s.trust.fingerprint = startup.Fingerprint();
    remote::RemoteConnection client(s);
    ASSERT_TRUE(client.open(&error)) << error.toStdString();
    ASSERT_TRUE(
        client.call("TUserSecurity.Login_User", {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
            .result.toBool());
    ASSERT_TRUE(client
                    .call("TMethodAdmin.SetProviderSQLEncr",
                          {Vel::EncodeLetters(u"Cust_List").text,
                           Vel::EncodeUrlLetters(u"Select Cust_id, Cust_name, Remarks From Customers Order By Cust_id"),
                           QString()})
                    .result.toBool());
    QJsonObject answer;
    ASSERT_TRUE(client.request(QJsonObject{{"provider", "Cust_List"}, {"op", "open"}}, &answer, &error))
        << error.toStdString();
    ASSERT_TRUE(answer.value("more").toBool()) << "the list comes in parts";

    // Another writer fills the log while the client asks nothing.
    qint64 largest = 0;
    for (int i = 0; i < 3000 && sql::WalKeeper::logBytes(file) <= 4 * MiB; ++i) {
        ASSERT_TRUE(writer->executeNative("INSERT INTO Scratch (Body) VALUES (randomblob(4096))").ok);
        largest = qMax(largest, sql::WalKeeper::logBytes(file));
    }
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            writer->executeNative("INSERT INTO Scratch (Body) VALUES (randomblob(4096))");
            largest = qMax(largest, sql::WalKeeper::logBytes(file));
            return sql::WalKeeper::logBytes(file) <= 1 * MiB;
        },
        20000))
        << sql::WalKeeper::logBytes(file) << " bytes in the log";
    EXPECT_GT(largest, 3 * MiB) << "the rows held the log past its limit";
    EXPECT_TRUE(logText().contains("WalKeeper:The database's log has")) << logText().toStdString();

    EXPECT_FALSE(client.request(QJsonObject{{"provider", "Cust_List"}, {"op", "fetch"}}, &answer, &error));
    EXPECT_TRUE(error.contains("its rows were given up: the database's log grew past its limit while they waited"))
        << error.toStdString();
    startup.Stop();
}
