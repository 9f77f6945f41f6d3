// What a client's SQL may do on a session's connection: the database's tables,
// the listed functions and the transaction statements, whoever sends it;
// everything else refused while it is prepared, with nothing written. The
// server's own statements (a TrustedScope, or a source that says so) keep
// every power.
#include "platform/sql/ClientSql.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlFunctions.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sql;

namespace {

// Each test gets a database file of its own under home, holding one Customers row, and a
// StatementSource shared between the fixture and the connection. The tests never set the source to
// client themselves, so they rely on a new StatementSource counting as a client. Flipping its flag
// changes what the next statement on db may do. Members are destroyed in reverse order, so the
// connection goes before home.
class ClientSqlTest : public ::testing::Test
{
protected:
    // The table and its row are made before the source is attached. Afterwards the connection
    // treats statements as a client's, and the Create Table here would be refused like the one in
    // the refusal test.
    void SetUp() override
    {
        QString error;
        db = SqlConnection::open(home.file("Data/Clinic.db"), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        for (const char *s : {"Create Table Customers (Cust_id Money Not Null Primary Key, Cust_name VarChar(60), "
                              "Debits Money Default 0, Reg_date DateTime, Visit_date Int)",
                              "Insert Into Customers (Cust_id, Cust_name, Debits, Reg_date, Visit_date) Values "
                              "(1, 'Ali', 12.5, '20240301', 20240301)"}) {
            const SqlResult r = db->execute(QString::fromLatin1(s));
            ASSERT_TRUE(r.ok) << s << ": " << r.error.toStdString();
        }
        // The fixture keeps its own pointer to the source it hands over, because StatementsOwn has
        // to change the flag on the very object the connection consults.
        source = std::make_shared<StatementSource>();
        db->setStatementSource(source);
    }

    // The schema and every row, as text.
    QString everything()
    {
        // Reading sqlite_master is refused to a client, so the snapshot is taken as the server.
        // When it returns, the source is back in client mode.
        const StatementsOwn own(*source);
        QString text;
        // The temporary schema is read too, since a temp table or trigger leaves no trace in
        // sqlite_master. Each query has an order, so that two snapshots of the same content give
        // the same text.
        for (const char *q :
             {"Select type, name, tbl_name, sql From sqlite_master Order By name",
              "Select type, name From sqlite_temp_master Order By name", "Select * From Customers Order By Cust_id"}) {
            const SqlResult r = db->executeNative(QString::fromLatin1(q));
            EXPECT_TRUE(r.ok) << q << ": " << r.error.toStdString();
            for (const auto &row : r.rows)
                for (const QVariant &v : row)
                    text += v.toString() + u'|';
            text += u'\n';
        }
        return text;
    }

    // The server's own statements for as long as it lives.
    struct StatementsOwn
    {
        // The destructor sets client to true instead of putting back an earlier value, so these
        // scopes don't nest: once an inner one ends, the rest of the outer block runs as a client.
        // For the same reason everything() must not be called while one is alive.
        explicit StatementsOwn(StatementSource &s) : source(s) { source.client = false; }
        ~StatementsOwn() { source.client = true; }
        StatementSource &source;
    };

    testsupport::TempHome home;
    std::unique_ptr<SqlConnection> db;
    std::shared_ptr<StatementSource> source;
};

TEST_F(ClientSqlTest, AClientReadsAndWritesTheTablesWithTheListedFunctions)
{
    // The order matters for the three writes: row 2 is inserted, its name goes from 'Omar' to
    // 'Umar', and then it is deleted, which leaves only the seeded row.
    const char *allowed[] = {
        "Select Cust_name, IsNull(Debits, 0), Left(Cust_name, 1), Len(Cust_name), Upper(Cust_name) From Customers",
        "Select Count(*), Sum(Debits), Max(Reg_date), Year(Reg_date), Convert(int, Debits) From Customers",
        "Select CharIndex('l', Cust_name), Substring(Cust_name, 1, 2), GetDate(), IntToDateStr(Visit_date, 0) "
        "From Customers",
        "Select Top 1 * From Customers Where Cust_name Like 'A*' Or Cust_name Like 'A%' Order By Cust_id",
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 5) Select Count(*) From n",
        "Insert Into Customers (Cust_id, Cust_name) Values (2, 'Omar')",
        "Update Customers Set Cust_name = Replace(Cust_name, 'O', 'U') Where Cust_id = 2",
        "Delete From Customers Where Cust_id = 2",
        "Use Clinic",
        "Set NoCount On",
    };
    for (const char *s : allowed) {
        const SqlResult r = db->execute(QString::fromLatin1(s));
        EXPECT_TRUE(r.ok) << s << ": " << r.error.toStdString();
    }
    // Each Begin is closed by the batch after it, once by a commit and once by a rollback, so no
    // transaction is open when the test ends.
    for (const char *batch : {"Begin Transaction", "Commit Transaction", "Begin Tran", "Rollback"}) {
        const SqlResult r = db->execute(QString::fromLatin1(batch));
        EXPECT_TRUE(r.ok) << batch << ": " << r.error.toStdString();
    }
}

TEST_F(ClientSqlTest, AnythingElseIsRefusedAndWritesNothing)
{
    const QString before = everything();
    // A new database would show up as a file and not in the schema text, so the folder is compared
    // as well. Only Data is listed; the /tmp paths used below lie outside it.
    const QStringList filesBefore = QDir(home.file("Data")).entryList(QDir::Files);
    const struct
    {
        const char *statement;
        // Where this is empty the contains() check holds for whatever error comes back, so those
        // entries prove the refusal but not its reason.
        const char *because; // a word of the refusal
    } refused[] = {
        {"Select hex(fts3_tokenizer('simple'))", "fts3_tokenizer"},
        {"Select fts3_tokenizer('simple', 'AAAAAAAA')", "fts3_tokenizer"},
        {"Select load_extension('/tmp/x.so')", "load_extension"},
        {"Select length(hex(zeroblob(450000000)))", "zeroblob"},
        {"Select randomblob(10)", "randomblob"},
        {"Select sqlite_version()", "sqlite_version"},
        {"Select json_extract('{}', '$')", "json_extract"},
        {"Create Virtual Table temp.hx Using fts3(tokenize=simple)", "create"},
        {"Create Table Codes (Code Int)", "create"},
        {"Create Temp Table Work (a Int)", "temporary"},
        {"Select * Into #Work From Customers", ""},
        {"Create View v As Select * From Customers", "create"},
        {"Create Index ix On Customers (Cust_name)", "create"},
        {"Create Temp Trigger t After Insert On Customers Begin Select 1; End", "create"},
        {"Drop Table Customers", "drop"},
        {"Alter Table Customers Add Notes VarChar(10)", "alter"},
        {"Alter Table Customers Alter Column Cust_name VarChar(90)", "ALTER TABLE"},
        {"Create Database hx_evil", "CREATE DATABASE"},
        {"Use master", "USE"},
        {"Use Other", "USE"},
        {"sp_databases", "sp_databases"},
        {"Backup Database Clinic To Disk = '/tmp/x.bak'", "BACKUP"},
        {"Select * From sqlite_master", "sqlite_master"},
        {"Select * From pragma_table_info('Customers')", ""},
        {"Select * From json_each('[1]')", ""},
        {"Select * From dbstat", ""},
        {"Attach Database '/tmp/x.db' As x", "ATTACH"},
        {"Pragma writable_schema = 1", "PRAGMA"},
        {"Vacuum", "VACUUM"},
    };
    for (const auto &c : refused) {
        const SqlResult r = db->execute(QString::fromLatin1(c.statement));
        EXPECT_FALSE(r.ok) << c.statement;
        // Case is ignored because the wording differs between refusals: the table expects "create"
        // for some and "CREATE DATABASE" for another.
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.because), Qt::CaseInsensitive))
            << c.statement << ": " << r.error.toStdString();
    }
    // The limit must hold for executeNative as well as for execute, or a client could do by one
    // call what the other refuses.
    for (const char *native : {"ANALYZE", "REINDEX", "SAVEPOINT s", "DROP TABLE Customers", "VACUUM"}) {
        EXPECT_FALSE(db->executeNative(QString::fromLatin1(native)).ok) << native;
    }
    // One comparison covers both loops. If it fails, some statement above wrote something although
    // it reported an error, and the text doesn't say which.
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(QDir(home.file("Data")).entryList(QDir::Files), filesBefore) << "no database file was made";
}

TEST_F(ClientSqlTest, TheServersOwnStatementsKeepEveryPower)
{
    {
        // This is the other way to gain the server's powers: the scope is put on the connection
        // while the source still says client. Both statements use something the client is refused,
        // a temp table and zeroblob.
        const SqlConnection::TrustedScope trusted(*db);
        EXPECT_TRUE(db->execute(QStringLiteral("Create Temp Table Work (a Int)")).ok);
        EXPECT_TRUE(db->executeNative(QStringLiteral("Select hex(zeroblob(4))")).ok);
    }
    // A statement the client prepared is not reused for the server, nor the other way round.
    const QString text = QStringLiteral("Select Count(*) From sqlite_master");
    // The identical text runs three times, as client, server and client again, and only the middle
    // run may succeed. With differing texts a reused prepared statement would go unnoticed.
    EXPECT_FALSE(db->execute(text).ok);
    {
        const StatementsOwn own(*source);
        EXPECT_TRUE(db->execute(text).ok);
        EXPECT_TRUE(db->execute(QStringLiteral("Create Index ix On Customers (Cust_name)")).ok);
    }
    EXPECT_FALSE(db->execute(text).ok);
    // Work was made in the trusted block and outlives it, so there is a real table to drop here
    // and the refusal isn't just a missing name.
    EXPECT_FALSE(db->execute(QStringLiteral("Drop Table temp.Work")).ok) << "the server's temporary table stays";
}

// Every function the dialect layer registers on a connection, and every one
// its translations write, is on the list: a client's statement that uses
// them is never refused for it.
TEST_F(ClientSqlTest, TheListHoldsEveryFunctionTheDialectLayerRegistersOrWrites)
{
    // Lists the function names a connection knows. A function with several argument counts has
    // several rows, which the set folds into one, and lower case makes the names comparable. The
    // statement is finalized before returning, as sqlite3_close would otherwise refuse to close
    // the handle.
    const auto functions = [](sqlite3 *handle) {
        QSet<QString> names;
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, "SELECT name FROM pragma_function_list", -1, &stmt, nullptr), SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower());
        sqlite3_finalize(stmt);
        return names;
    };
    sqlite3 *plain = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
    // This has to be read before registerFunctions, so that the difference below leaves just the
    // names the dialect layer adds. A function that replaces one of SQLite's under the same name
    // would not appear in it.
    const QSet<QString> sqlites = functions(plain);
    registerFunctions(plain);
    const QSet<QString> registered = functions(plain);
    sqlite3_close(plain);
    const QSet<QString> ours = registered - sqlites;
    // Without a lower bound, a registration that added nothing would leave the next loop empty and
    // the test would pass.
    EXPECT_GE(ours.size(), 15);
    const QStringList allowed = clientsql::AllowedFunctions();
    // The lookups are case-sensitive and the collected names are lower case, so the list must hold
    // lower-case names too.
    const QSet<QString> listed(allowed.begin(), allowed.end());
    for (const QString &name : ours)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString();
    // Nothing else is listed: the functions of the application's triggers
    // come from the application (AllowRuleFunction), not from this list.
    for (const QString &name : listed)
        EXPECT_TRUE(registered.contains(name)) << name.toStdString() << " is listed but no connection has it";

    // What the translations write: mapped names, exact sums, normalisers, rounding.
    const struct
    {
        const char *statement;
        QVariantList params;
    } translated[] = {
        {"Select IsNull(Cust_name, ''), Left(Cust_name, 2), Right(Cust_name, 2), Len(Cust_name), "
         "DataLength(Cust_name), Substring(Cust_name, 1, 1), Count_Big(*), Ceiling(Debits), Year(Reg_date), "
         "Month(Reg_date), Day(Reg_date), CharIndex('A', Cust_name), Convert(varchar(10), Debits) From Customers "
         "Group By Cust_name, Debits, Reg_date",
         {}},
        {"Select Sum(Debits), Avg(Debits), Total(Debits) From Customers Where Debits * 2 > 1", {}},
        {"Update Customers Set Debits = 1.5, Reg_date = ?, Visit_date = '20240302' Where Reg_date = '20240301'",
         {QStringLiteral("20240301")}},
    };
    for (const auto &c : translated) {
        const SqlResult r = db->execute(QString::fromLatin1(c.statement), c.params);
        EXPECT_TRUE(r.ok) << c.statement << ": " << r.error.toStdString();
    }
}

// A function the application adds for its triggers is refused in a client's
// statement, and so in every write its trigger watches, until the
// application allows it; then both run, and the function's refusal is the
// statement's.
TEST_F(ClientSqlTest, ARuleFunctionRunsInAClientsWriteOnceTheApplicationAllowsIt)
{
    ASSERT_TRUE(db->addFunction(QStringLiteral("hv_test_rule"), 1, [](const QVariantList &args, QString *error) {
        // Any argument but "Bad" passes. For "Bad" the callback reports failure through error, and
        // the value it returns is then of no account.
        if (args.value(0).toString() != QLatin1String("Bad"))
            return QVariant(1);
        *error = QStringLiteral("Bad is no name");
        return QVariant();
    }));
    {
        const StatementsOwn own(*source);
        ASSERT_TRUE(db->executeNative(QStringLiteral("Create Temp Trigger rule Before Insert On main.Customers "
                                                     "Begin Select hv_test_rule(New.Cust_name); End"))
                        .ok);
    }
    const QString insert = QStringLiteral("Insert Into Customers (Cust_id, Cust_name) Values (?, ?)");
    EXPECT_FALSE(clientsql::FunctionAllowed("HV_TEST_RULE"));
    // The insert never names the function. It is refused because SQLite compiles the trigger's
    // body along with the statement that fires it.
    EXPECT_FALSE(db->execute(insert, {2, QStringLiteral("Omar")}).ok);
    EXPECT_FALSE(db->execute(QStringLiteral("Select hv_test_rule('x')")).ok);

    clientsql::AllowRuleFunction(QStringLiteral("hv_test_rule"));
    EXPECT_TRUE(clientsql::FunctionAllowed("HV_TEST_RULE"));
    // This is the same text that was refused above, so an earlier refusal must not stick to it.
    const SqlResult good = db->execute(insert, {2, QStringLiteral("Omar")});
    EXPECT_TRUE(good.ok) << good.error.toStdString();
    const SqlResult bad = db->execute(insert, {3, QStringLiteral("Bad")});
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.contains(QStringLiteral("Bad is no name"))) << bad.error.toStdString();
    // The seeded 'Ali' and the allowed 'Omar' make 2. Neither the first refused insert nor the one
    // the rule turned down left a row.
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Customers")).rows.value(0).value(0).toInt(), 2);
}

} // namespace
