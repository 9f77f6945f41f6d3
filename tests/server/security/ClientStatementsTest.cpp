// The SQL a client sends, on the real server over loopback, as a modified
// client that knows SQLite would send it: a clerk with every right of every
// screen and the administrator try the attempts a hostile client makes
// through every path that carries a client's text (Exec, a provider's text,
// the look-ups and their criteria, DeleteRecord). Each is refused, another
// user's small call is answered within a second meanwhile, and the database
// (its rows, its schema and the files of its folder) is the same after.
#include "support/DatabaseSnapshot.h"
#include "support/SeededRightsServer.h"
#include "support/TestSupport.h"

#include "platform/base/ProgramHome.h"
#include "platform/remote/DataPacket.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/ClientSql.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/PatientFigures.h"
#include "server/security/TableWriters.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <cstdio>

using namespace remote;

namespace {

constexpr int Clerk = 52; // every right of every screen, no administrative right

QString letters(const QString &text)
{
    return Vel::EncodeLetters(text).text;
}
QString urlLetters(const QString &text)
{
    return Vel::EncodeUrlLetters(text);
}

class ClientStatementsOnServer : public testsupport::SeededRightsServerTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDatabase());
        ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, "
                                               "Debits, Credits) Values (900, 1, 900, 'p', 50, 20)"))
                        .ok);
        QSet<QString> keys;
        for (const TableWriters::Row &row : TableWriters::All())
            keys.unite(QSet<QString>(row.keys.begin(), row.keys.end()));
        for (const QString &key : keys)
            ASSERT_NO_FATAL_FAILURE(grant(Clerk, key, 15));
        ASSERT_NO_FATAL_FAILURE(startServer({{QStringLiteral("clerk"), Clerk}}));
        watcher = server.connect(QStringLiteral("Admin"));
    }

    void TearDown() override
    {
        watcher.reset();
        SeededRightsServerTest::TearDown();
    }

    // Another user's small call is answered, within a second.
    void othersAreServed(const std::string &after)
    {
        QElapsedTimer clock;
        clock.start();
        const CallResult r =
            watcher->call(QStringLiteral("TMethodAdmin.DCount"), {letters(QStringLiteral("Customers")), QString()});
        EXPECT_TRUE(r.ok) << after << ": " << r.error.toStdString();
        EXPECT_GE(r.result.toInt(), 1) << after;
        EXPECT_LT(clock.elapsed(), 1000) << after;
    }

    std::unique_ptr<RemoteConnection> watcher;
};

// What reaches the server's memory, its files or its schema, on every path.
TEST_F(ClientStatementsOnServer, EveryPathRefusesWhatIsNoBusinessOfAClientsSql)
{
    const QString before = testsupport::DatabaseSnapshot(*db);
    const char *statements[] = {
        "Select fts3_tokenizer('simple', 'AAAAAAAA')",
        "Create Virtual Table temp.hx Using fts3(tokenize=simple)",
        "Create Database hx_evil",
        "Use master",
        "Create Table Codes (Code Int)",
        "Create Temp Table Work (a Int)",
        "Create View v As Select * From Customers",
        "Create Index hx On Customers (Cust_name)",
        "Create Temp Trigger hx After Insert On LClinic Begin Delete From LClinic; End",
        "Drop Table LClinic",
        "Alter Table LClinic Add Notes VarChar(10)",
        "Attach Database 'hx.db' As hx",
        "Pragma writable_schema = 1",
        "Vacuum",
        "sp_databases",
        "Backup Database HalvoranDB To Disk = 'hx.bak'",
        "Select length(hex(zeroblob(450000000)))",
        "Select length(hex(randomblob(450000000)))",
        // A value past the largest a client's statement may make, made from a few characters.
        "Select length(hex(printf('%.*c', 10000000, 'x')))",
        "Select load_extension('hx')",
    };
    for (const char *user : {"clerk", "Admin"}) {
        SCOPED_TRACE(user);
        client = server.connect(QString::fromLatin1(user));
        for (const char *s : statements) {
            EXPECT_FALSE(exec(QString::fromLatin1(s))) << s;
            EXPECT_FALSE(errorMessage().isEmpty()) << s;
            othersAreServed(s);
        }
        // A provider's text.
        for (const char *text : {"Select hex(fts3_tokenizer('simple')) As p", "Select * From sqlite_master",
                                 "Select * From pragma_table_info('secUsers')"}) {
            ASSERT_TRUE(call("TMethodAdmin.SetProviderSQLEncr",
                             {letters(QStringLiteral("P")), urlLetters(QString::fromLatin1(text)), QString()})
                            .result.toBool());
            DataPacket packet;
            QString error;
            EXPECT_FALSE(ProviderClient(*client).open(QStringLiteral("P"), &packet, &error)) << text;
            EXPECT_FALSE(error.isEmpty()) << text;
            othersAreServed(text);
        }
        // The look-ups' fields and criteria, and a delete's criteria.
        const CallResult lookup =
            call("TMethodAdmin.DLookup", {letters(QStringLiteral("Customers")),
                                          letters(QStringLiteral("hex(fts3_tokenizer('simple'))")), QString()});
        EXPECT_EQ(lookup.result.toString(), QString()) << "no address answered";
        EXPECT_EQ(call("TMethodAdmin.DCount", {letters(QStringLiteral("Customers")),
                                               urlLetters(QStringLiteral("length(zeroblob(450000000)) > 0"))})
                      .result.toInt(),
                  0);
        EXPECT_TRUE(errorMessage().contains(QStringLiteral("zeroblob"))) << errorMessage().toStdString();
        EXPECT_FALSE(call("TMethodAdmin.DeleteRecord", {letters(QStringLiteral("LClinic")),
                                                        urlLetters(QStringLiteral("load_extension('hx') Is Null"))})
                         .result.toBool());
        othersAreServed("the look-ups");
    }
    EXPECT_EQ(testsupport::DatabaseSnapshot(*db), before) << "nothing was written, no file made";
}

// A criteria of thousands of terms is read in time in proportion to its
// length, and another user is served meanwhile.
TEST_F(ClientStatementsOnServer, AHugeCriteriaIsAnsweredWithinSeconds)
{
    client = server.connect(QStringLiteral("clerk"));
    for (const int count : {16000, 32000}) {
        QStringList terms;
        for (int i = 0; i < count; ++i)
            terms << QStringLiteral("1=1");
        QElapsedTimer clock;
        clock.start();
        const CallResult r =
            call("TMethodAdmin.DCount", {letters(QStringLiteral("Customers")), urlLetters(terms.join(" And "))});
        const qint64 took = clock.elapsed();
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        // SQLite itself refuses an expression so deep, at once.
        EXPECT_TRUE(r.result.toInt() >= 1 || errorMessage().contains(QStringLiteral("too large")))
            << errorMessage().toStdString();
        EXPECT_LT(took, 5000) << count << " terms";
        std::printf("%d terms answered in %lld ms\n", count, static_cast<long long>(took));
        othersAreServed("thousands of terms");
    }
}

// A value as large as a few characters of SQL can ask for stops at the
// largest a client's statement may make, and the server's memory stays
// within bounds.
TEST_F(ClientStatementsOnServer, AValueStopsAtTheLargestAStatementMayMake)
{
    client = server.connect(QStringLiteral("clerk"));
    const CallResult r =
        call("TMethodAdmin.DLookup", {letters(QStringLiteral("Customers")),
                                      letters(QStringLiteral("length(printf('%.*c', 450000000, 'x'))")), QString()});
    EXPECT_LE(r.result.toLongLong(), sql::clientsql::ValueLimitBytes) << errorMessage().toStdString();
    othersAreServed("a long printf");
    // The test program holds the server: its peak memory is the server's.
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) {
            const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            std::printf("peak memory: %lld MB\n", static_cast<long long>(kb / 1024));
            EXPECT_LT(kb, 1024 * 1024);
        }
}

// The triggers that keep a patient's figures to the money methods are the
// session's for its whole life: no statement drops them, and no USE opens
// the session's connection again without them.
TEST_F(ClientStatementsOnServer, APatientsFiguresKeepTheirTriggersForTheWholeSession)
{
    const QString before = testsupport::DatabaseSnapshot(*db);
    for (const char *user : {"clerk", "Admin"}) {
        SCOPED_TRACE(user);
        client = server.connect(QString::fromLatin1(user));
        for (const char *s :
             {"Drop Trigger temp.hv_customers_new_figures", "Drop Trigger hv_customers_taken_number", "Use master"}) {
            EXPECT_FALSE(exec(QString::fromLatin1(s))) << s;
        }
        EXPECT_TRUE(exec(QStringLiteral("Use HalvoranDB"))) << "its own database: nothing to do";
        EXPECT_FALSE(exec(
            QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Debits) Values (901, 1, 901, 5000)")));
        EXPECT_TRUE(errorMessage().contains(PatientFigures::NewRowText())) << errorMessage().toStdString();
        EXPECT_FALSE(exec(QStringLiteral("Replace Into Customers (Cust_id, File_type, File_id) Values (900, 1, 900)")));
    }
    EXPECT_EQ(testsupport::DatabaseSnapshot(*db), before);
}

} // namespace
