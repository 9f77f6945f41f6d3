// The connection: typed result columns, parameters, batches, transactions and
// the safety settings of a session connection.
#include "platform/base/Currency.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sql;

namespace {

// Opens a database file in a temporary home for the test at hand, creates one Customers table in
// it and checks what the connection reports back. GoogleTest builds a new fixture for each test,
// so rows, tables and open transactions don't carry over and a test can start again at Cust_id 1.
// Statements meant to succeed go through run(), which records a failure with its text; those meant
// to fail go to the connection directly, so that the test can look at the result. Tests about
// several sessions open further connections on db->fileName() and so share the file, but not the
// connection's own state.
class SqlConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use db without checking it for null.
        QString error;
        db = SqlConnection::open(home.file("Data/Test.db"), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        // Debits and Is_active have defaults while Age and Notes have none: an insert of only the
        // id and the name reads back as Debits 0 and Age NULL, which later expectations count on.
        // Cust_id has no default and must be given a new value for each row.
        run("Create Table [Customers] ([Cust_id] Money Not Null, [Cust_name] VarChar(60) Not Null, "
            "[Debits] Money Default 0, [Is_active] Bit Default 1, [Age] Smallint, [Notes] Text, "
            "Constraint PK_Customers Primary Key Clustered ([Cust_id]))");
    }
    // The check is an EXPECT because the fatal ASSERT macros can't be used in a function that
    // returns a value. The test therefore goes on after a failure, with whatever result came back;
    // a caller that indexes rows or columns should assert their number first.
    SqlResult run(const QString &tsql, const QVariantList &params = {})
    {
        SqlResult r = db->execute(tsql, params);
        EXPECT_TRUE(r.ok) << tsql.toStdString() << ": " << r.error.toStdString();
        return r;
    }
    // Members are destroyed in reverse order, so db, declared after home, closes its file before
    // the temporary home goes away. Keep this order.
    testsupport::TempHome home;
    std::unique_ptr<SqlConnection> db;
};

// One select mixes plain columns, an alias and an expression, so the description has to tell the
// name shown from the column behind it: "Name" is shown for Cust_name, and "Age + 1" has no column
// behind it at all.
TEST_F(SqlConnectionTest, ColumnsCarryDeclaredTypeSizeNullabilityAndOrigin)
{
    run("Insert Into Customers (Cust_id, Cust_name, Debits, Is_active, Age) Values (1, 'Ali', 12.5, 1, 30)");
    const SqlResult r =
        run("Select c.Cust_id, c.Cust_name As Name, Debits, Is_active, Age, Notes, Age + 1 From Customers c");
    ASSERT_EQ(r.columns.size(), 7);
    struct Expect
    {
        const char *name;
        const char *type;
        int size;
        bool nullable;
        bool pk;
        const char *origin;
    };
    // The entries stand in the order of the select list, since the loop compares them by index. A
    // size is given only for the VarChar column; the other types report 0. The expression counts
    // as a nullable INT with an empty origin.
    const Expect expected[] = {
        {"Cust_id", "MONEY", 0, false, true, "Cust_id"}, {"Name", "VARCHAR", 60, false, false, "Cust_name"},
        {"Debits", "MONEY", 0, true, false, "Debits"},   {"Is_active", "BIT", 0, true, false, "Is_active"},
        {"Age", "SMALLINT", 0, true, false, "Age"},      {"Notes", "TEXT", 0, true, false, "Notes"},
        {"Age + 1", "INT", 0, true, false, ""},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(r.columns[i].name, QString(expected[i].name));
        EXPECT_EQ(r.columns[i].declaredType, QString(expected[i].type));
        EXPECT_EQ(r.columns[i].size, expected[i].size);
        EXPECT_EQ(r.columns[i].nullable, expected[i].nullable);
        EXPECT_EQ(r.columns[i].primaryKey, expected[i].pk);
        EXPECT_EQ(r.columns[i].originColumn, QString(expected[i].origin));
        // An empty origin string starts with its terminating zero, so the dereferenced character
        // is false and an empty table name is expected. For the real columns the table is
        // Customers, not the alias c used in the query.
        EXPECT_EQ(r.columns[i].originTable, QString(*expected[i].origin ? "Customers" : ""));
    }
    ASSERT_EQ(r.rows.size(), 1);
    const auto &row = r.rows[0];
    // The values must arrive in typed form as well: Money as Currency, Bit as a bool, and Smallint
    // as a 64-bit integer. Notes was left out of the insert and has no default, so it comes back
    // as an invalid QVariant, and Age + 1 gives 30 + 1 = 31.
    EXPECT_EQ(row[0].value<Currency>(), Currency(1));
    EXPECT_EQ(row[1].toString(), "Ali");
    EXPECT_EQ(row[2].value<Currency>(), *Currency::parse(u"12.5"));
    EXPECT_EQ(row[3].metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(row[3].toBool());
    EXPECT_EQ(row[4].metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(row[4].toLongLong(), 30);
    EXPECT_FALSE(row[5].isValid()); // NULL
    EXPECT_EQ(row[6].toLongLong(), 31);
}

TEST_F(SqlConnectionTest, ParametersBindPositionallyAndUnknownMarkersAreRefused)
{
    // Both marker forms take their values by position: the first value goes to the first ? or to
    // :P1, the second to the next, and so on. The 0.1 is passed as a Currency and must come back
    // as exactly that amount.
    run("Insert Into Customers (Cust_id, Cust_name) Values (?, ?)", {1, QString("Ali")});
    run("Insert Into Customers (Cust_id, Cust_name, Debits) Values (:P1, :P2, :P3)",
        {2, QString("Omar"), QVariant::fromValue(*Currency::parse(u"0.1"))});
    const SqlResult r = run("Select Cust_name, Debits From Customers Where Cust_id = ?", {2});
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), "Omar");
    EXPECT_EQ(r.rows[0][1].value<Currency>(), *Currency::parse(u"0.1"));

    struct Case
    {
        const char *sql;
        QVariantList params;
    };
    // The first three texts hold one marker and get one value, so the counts agree and the refusal
    // has to come from the form of the marker. The last two use the accepted ? with too few and
    // too many values.
    const Case refused[] = {
        {"Select * From Customers Where Cust_id = @id", {1}},
        {"Select * From Customers Where Cust_id = $id", {1}},
        {"Select * From Customers Where Cust_id = ?1", {1}},
        {"Select * From Customers Where Cust_id = ?", {}}, // missing value is no NULL
        {"Select * From Customers Where Cust_id = ?", {1, 2}}, // extra value
    };
    for (const Case &c : refused) {
        const SqlResult bad = db->execute(c.sql, c.params);
        EXPECT_FALSE(bad.ok) << c.sql;
        EXPECT_FALSE(bad.error.isEmpty());
    }
}

// A semicolon ends a statement only outside quotes, and a doubled quote must not be taken for the
// end of the text: 'it''s; fine' is a single value, stored as it's; fine.
TEST_F(SqlConnectionTest, BatchSplitsOutsideQuotesAndStopsAtTheFirstError)
{
    const SqlResult ok = db->executeBatch("Insert Into Customers (Cust_id, Cust_name) Values (1, 'a;b');\n"
                                          "Insert Into Customers (Cust_id, Cust_name) Values (2, 'it''s; fine');");
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    const SqlResult names = run("Select Cust_name From Customers Order By Cust_id");
    ASSERT_EQ(names.rows.size(), 2);
    EXPECT_EQ(names.rows[0][0].toString(), "a;b");
    EXPECT_EQ(names.rows[1][0].toString(), "it's; fine");

    // Two rows exist at this point. The batch adds row 3, fails at the unknown table and must not
    // reach row 4, so the count is 3. A count of 2 would mean that the first insert was undone,
    // and 4 that the batch went on after the error.
    const SqlResult bad =
        db->executeBatch("Insert Into Customers (Cust_id, Cust_name) Values (3, 'x'); Insert Into Nowhere Values (1); "
                         "Insert Into Customers (Cust_id, Cust_name) Values (4, 'y')");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.contains("Nowhere")) << bad.error.toStdString();
    EXPECT_EQ(run("Select Count(*) From Customers").rows[0][0].toLongLong(), 3); // before the error stays
}

TEST_F(SqlConnectionTest, ATextRunAgainIsSplitAsItWasTheFirstTime)
{
    // Each text runs three times: the second and third runs take what the
    // first found of its statements. Counts are of the rows each run adds.
    struct Case
    {
        const char *text;
        int added;
    };
    // The 2100 characters stand mostly in a trailing comment; only the first 50 go into Cust_name,
    // which holds 60. The text is thus very long while the row it adds is still valid.
    const QString longName = QString(2100, u'n'); // past the texts remembered
    const QString longText =
        "Insert Into Customers (Cust_id, Cust_name) Values ((Select Coalesce(Max(Cust_id), 0) + 1 From Customers), '"
        + longName.left(50) + "') -- " + longName;
    // Each insert works out its own id as the largest one plus 1, with Coalesce giving 0 + 1 = 1
    // on an empty table. The same text can so run again without breaking the primary key. The
    // cases cover one statement, a quoted semicolon, two statements parted by a semicolon or by a
    // GO line, and spaces around the text.
    const Case cases[] = {
        {"Insert Into Customers (Cust_id, Cust_name) Values ((Select Coalesce(Max(Cust_id), 0) + 1 From Customers), 'one')",
         1},
        {"Insert Into Customers (Cust_id, Cust_name) Values ((Select Coalesce(Max(Cust_id), 0) + 1 From Customers), 'semi;colon');",
         1},
        {"Insert Into Customers (Cust_id, Cust_name) Values ((Select Coalesce(Max(Cust_id), 0) + 1 From Customers), 'a');\n"
         "Insert Into Customers (Cust_id, Cust_name) Values ((Select Coalesce(Max(Cust_id), 0) + 1 From Customers), 'b')",
         2},
        {"Insert Into Customers (Cust_id, Cust_name) Values ((Select Coalesce(Max(Cust_id), 0) + 1 From Customers), 'c')\nGO\n"
         "Insert Into Customers (Cust_id, Cust_name) Values ((Select Coalesce(Max(Cust_id), 0) + 1 From Customers), 'd')",
         2},
        {"  Insert Into Customers (Cust_id, Cust_name) Values ((Select Coalesce(Max(Cust_id), 0) + 1 From Customers), 'spaced')  ",
         1},
    };
    const auto count = [this] { return run("Select Count(*) From Customers").rows[0][0].toInt(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The difference in row count is compared, not the total, because rows from the earlier
        // rounds and cases stay in the table. A second statement lost on a repeated run would show
        // as 1 instead of 2.
        for (int round = 0; round < 3; ++round) {
            const int before = count();
            ASSERT_TRUE(db->execute(QString::fromUtf8(c.text)).ok);
            EXPECT_EQ(count() - before, c.added);
        }
    }
    for (int round = 0; round < 3; ++round) {
        const int before = count();
        const SqlResult r = db->execute(longText);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(count() - before, 1);
    }
}

TEST_F(SqlConnectionTest, AStatementFailingAtItsFirstStepKeepsItsOwnErrorText)
{
    // The columns have a table behind them, whose description asks SQLite
    // again after the failed step.
    run("Insert Into Customers (Cust_id, Cust_name) Values (1, 'Ali')");
    // The subtraction gives the smallest 64-bit integer, which has no positive counterpart, so Abs
    // fails with an overflow. That happens while the statement runs, not while it is prepared, so
    // the columns are already known when the error comes up.
    const SqlResult r = db->execute("Select Cust_id, Cust_name From Customers Where Abs(-9223372036854775807 - 1) > 0");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("integer overflow")) << r.error.toStdString();
    // The text kept by the connection has to be the same one the result carries; a later question
    // to the engine must not replace it.
    EXPECT_EQ(db->lastError(), r.error);
}

TEST_F(SqlConnectionTest, TransactionGuardRollsBackUnlessCommitted)
{
    {
        SqlTransaction tx(*db);
        ASSERT_TRUE(tx.ok());
        run("Insert Into Customers (Cust_id, Cust_name) Values (1, 'gone')");
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(run("Select Count(*) From Customers").rows[0][0].toLongLong(), 0);
    {
        // Id 1 can be inserted again only because the first row was rolled back. This time the
        // commit comes before the guard is destroyed, so the destructor must leave the row in
        // place.
        SqlTransaction tx(*db);
        run("Insert Into Customers (Cust_id, Cust_name) Values (1, 'kept')");
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(run("Select Count(*) From Customers").rows[0][0].toLongLong(), 1);
    // The second begin must report false and leave the first transaction open, which the rollback
    // then ends.
    EXPECT_TRUE(db->beginTransaction());
    EXPECT_FALSE(db->beginTransaction()); // no nesting
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(SqlConnectionTest, SessionConnectionRefusesAttachPragmasAndVacuumInto)
{
    // These statements reach for other files, change settings of the engine or load code from
    // outside. Each one must come back as a failed result with an error text.
    const char *refused[] = {
        "ATTACH DATABASE '/tmp/x' AS x", "DETACH DATABASE main",         "VACUUM INTO '/tmp/copy.db'",
        "PRAGMA writable_schema = 1",    "PRAGMA journal_mode = DELETE", "Select load_extension('/tmp/evil.so')",
    };
    for (const char *sql : refused) {
        const SqlResult r = db->execute(sql);
        EXPECT_FALSE(r.ok) << sql;
        EXPECT_FALSE(r.error.isEmpty()) << sql;
    }
    const SqlResult attach = db->execute("ATTACH DATABASE '/tmp/x' AS x");
    EXPECT_TRUE(attach.error.contains("ATTACH")) << attach.error.toStdString();
    // The same refusals hold below the dialect layer.
    const char *native[] = {"ATTACH DATABASE '/tmp/x' AS x", "VACUUM INTO '/tmp/copy.db'",
                            "PRAGMA writable_schema = 1"};
    for (const char *sql : native)
        EXPECT_FALSE(db->executeNative(sql).ok) << sql;
    EXPECT_FALSE(QFile::exists("/tmp/copy.db"));
    EXPECT_TRUE(db->executeNative("PRAGMA table_info(Customers)").ok);
}

} // namespace

namespace {

TEST_F(SqlConnectionTest, LiteralInsertsKeepTheirValuesWhateverTheirShape)
{
    struct Case
    {
        const char *insert;
        const char *expected;
    };
    // The expected text lists id, name, Debits and Age. Money is rounded to four decimals, so
    // 12.34567 becomes 12.3457, and 3.9 put into the Smallint Age is cut to 3. A + between texts
    // joins them, '0012' keeps its zeros, and a Debits left out shows its default of 0.
    const Case cases[] = {
        {"Insert Into Customers (Cust_id, Cust_name, Debits, Age) Values (1, '0012', 12.34567, -3)",
         "1|0012|12.3457|-3"},
        {"Insert Into Customers Values (2, N'it''s; ok', -0.5, 0, 7, 'n')", "2|it's; ok|-0.5|7"},
        {"Insert Into Customers (Cust_id, Cust_name, Debits, Age) Values (3, 'a' + 'b', 1 + 1, 3.9)", "3|ab|2|3"},
        {"Insert Into Customers (Cust_id, Cust_name, Age) Values (4, 'x', NULL), (5, 'y', 5)", "4|x|0|NULL\n5|y|0|5"},
        // Quotes inside the texts and names the shape keeps as written.
        {"Insert Into [Customers] ([Cust_id], \"Cust_name\", Age) Values (6, 'it''s' + '''', 2)", "6|it's'|0|2"},
        // Comments and spaces between the items, a sign apart from its number, a closing ";".
        {"Insert Into Customers (Cust_id, Cust_name, Age) Values (7, /* a note, ) */ 'q' -- (why\n, - 4);", "7|q|0|-4"},
        // A hex number is the engine's to read; an exponent is a number.
        {"Insert Into Customers (Cust_id, Cust_name, Age) Values (0x8, 'h', 1e1)", "8|h|0|10"},
    };
    // The select reads from this id upwards, so it returns just the rows of the current case. It
    // moves on by the number of rows read: the fourth case adds ids 4 and 5 and takes it from 4 to
    // 6. New cases must therefore continue the ids without a gap.
    int first = 1;
    for (const Case &c : cases) {
        run(c.insert);
        const SqlResult r =
            run("Select Cust_id, Cust_name, Debits, Age From Customers Where Cust_id >= ? Order By Cust_id", {first});
        QStringList lines;
        for (const auto &row : r.rows) {
            QStringList cells;
            // NULL is written out so that it can't be mistaken for an empty text, and Currency is
            // recognised by its type and printed as a plain number without trailing zeros, as in
            // 12.3457 or 2.
            for (const QVariant &v : row)
                cells << (!v.isValid()                                      ? QString("NULL")
                          : v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toPlainString()
                                                                            : v.toString());
            lines << cells.join('|');
        }
        EXPECT_EQ(lines.join('\n').toStdString(), std::string(c.expected)) << c.insert;
        first += int(r.rows.size());
    }
    // 61 characters are one more than Cust_name holds. The insert must fail and name the column,
    // not store a shortened text. The next insert fails because the first case already took id 1.
    const SqlResult tooLong =
        db->execute("Insert Into Customers (Cust_id, Cust_name) Values (9, '" + QString(61, 'x') + "')");
    EXPECT_FALSE(tooLong.ok);
    EXPECT_TRUE(tooLong.error.contains("Cust_name")) << tooLong.error.toStdString();
    const SqlResult duplicate = db->execute("Insert Into Customers (Cust_id, Cust_name) Values (1, 'again')");
    EXPECT_FALSE(duplicate.ok);
}

TEST_F(SqlConnectionTest, ReusedStatementsFollowSchemaChanges)
{
    run("Create Table [T] ([A] Integer)");
    run("Insert Into T Values (1)");
    // This first run gives the connection a one-column form of the text. When the same text runs
    // after the table is made again, it must report two columns.
    EXPECT_EQ(run("Select * From T").columns.size(), 1);
    run("Drop Table T"); // no statement left holding the table
    run("Create Table [T] ([A] Integer, [B] VarChar(5))");
    run("Insert Into T Values (1, 'b')");
    const SqlResult r = run("Select * From T");
    ASSERT_EQ(r.columns.size(), 2);
    EXPECT_EQ(r.columns[1].declaredType, "VARCHAR");
    // value() gives a default-constructed item when the index is out of range, so a missing row
    // fails the comparison instead of stopping the program.
    EXPECT_EQ(r.rows.value(0).value(1).toString(), "b");
}

TEST_F(SqlConnectionTest, AReusedStatementIsDescribedAgainWhenAnotherSessionRemakesItsTable)
{
    // The same text, same column count: only the types, sizes and nullability
    // change, which the statement kept ready for reuse must not carry over.
    run("Create Table [T] ([A] Money Not Null, [B] VarChar(5))");
    run("Insert Into T Values (1.5, 'b')");
    const QString sql = "Select A, B From T";
    // The first round prepares the statement and the second runs the same text again, so both a
    // new and a repeated run must give the same description before the table changes.
    for (int round = 0; round < 2; ++round) {
        const SqlResult r = run(sql);
        ASSERT_EQ(r.columns.size(), 2);
        EXPECT_EQ(r.columns[0].declaredType, "MONEY");
        EXPECT_FALSE(r.columns[0].nullable);
        EXPECT_EQ(r.columns[1].size, 5);
        EXPECT_EQ(r.rows.value(0).value(0).value<Currency>(), *Currency::parse(u"1.5"));
    }
    QString error;
    auto other = SqlConnection::open(db->fileName(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    // The change is made through the other connection, so db executes nothing that would tell it
    // of the new table. A goes from a Not Null Money to a nullable VarChar(8), and B from
    // VarChar(5) to a Not Null Money.
    for (const char *change :
         {"Drop Table T", "Create Table [T] ([A] VarChar(8), [B] Money Not Null)", "Insert Into T Values ('x', 2.25)"})
        ASSERT_TRUE(other->execute(change).ok) << change;
    const SqlResult r = run(sql);
    ASSERT_EQ(r.columns.size(), 2);
    EXPECT_EQ(r.columns[0].declaredType, "VARCHAR");
    EXPECT_EQ(r.columns[0].size, 8);
    EXPECT_TRUE(r.columns[0].nullable);
    EXPECT_EQ(r.columns[1].declaredType, "MONEY");
    EXPECT_EQ(r.columns[1].scale, 4);
    EXPECT_FALSE(r.columns[1].nullable);
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), "x");
    EXPECT_EQ(r.rows[0][1].value<Currency>(), *Currency::parse(u"2.25"));
}

} // namespace

namespace {

TEST_F(SqlConnectionTest, SessionsKeepTheirTransactionsApartAndSeeEachOthersSchemaChanges)
{
    QString error;
    auto other = SqlConnection::open(db->fileName(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    // The other session sees the six columns before the change, so the eight it reports later
    // can't come from a first look at the table.
    EXPECT_EQ(other->execute("Select * From Customers").columns.size(), 6);

    ASSERT_TRUE(db->beginTransaction());
    run("Insert Into Customers (Cust_id, Cust_name) Values (1, 'pending')");
    // The row is inserted but not committed: the other session must be able to read meanwhile and
    // still count 0. After the commit it counts 1.
    EXPECT_EQ(other->execute("Select Count(*) From Customers").rows[0][0].toInt(), 0);
    ASSERT_TRUE(db->commit());
    EXPECT_EQ(other->execute("Select Count(*) From Customers").rows[0][0].toInt(), 1);

    // A column added by one session shows in the other's next result.
    run("Alter Table Customers Add Phone VarChar(15), Rate Money");
    const SqlResult r = other->execute("Select * From Customers");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.columns.size(), 8);
    EXPECT_EQ(r.columns[7].declaredType, "MONEY");
    // The other session has to know that the new Rate column is Money to round 1.23456 to 1.2346.
    // The value is read back through db, so it is the stored one that is checked.
    const SqlResult typed = other->execute("Update Customers Set Rate = 1.23456, Phone = '123'");
    ASSERT_TRUE(typed.ok) << typed.error.toStdString();
    EXPECT_EQ(typed.rowsAffected, 1);
    EXPECT_EQ(run("Select Rate From Customers").rows[0][0].value<Currency>(), *Currency::parse(u"1.2346"));
}

} // namespace

namespace {

TEST_F(SqlConnectionTest, TheTimeLimitNeverStopsTheReadOfTheTablesTheTranslationNeeds)
{
    // Enough tables that reading their columns takes the engine many steps.
    for (int i = 0; i < 40; ++i)
        run(QStringLiteral("Create Table [T%1] ([A] Money, [B] Money, [C] VarChar(10), [D] Integer, [E] Bit)").arg(i));
    run("Insert Into Customers (Cust_id, Cust_name, Debits) Values (1, 'a', 0.3)");
    // A session connection whose time limit has long passed since its last
    // statement (it has run none) still knows the money columns at its first.
    QString error;
    auto session = SqlConnection::open(db->fileName(), &error);
    ASSERT_TRUE(session) << error.toStdString();
    session->setStatementTimeLimit(60000);
    // The translation is asked for before this session has executed anything. The round( in the
    // text shows that Debits is already known as a Money column.
    const QString text = session->translated("Select Cust_id From Customers Where Debits - 0.1 - 0.2 > 0", &error);
    EXPECT_TRUE(text.contains("round(")) << text.toStdString() << error.toStdString();
    const SqlResult r = session->execute("Select Cust_id From Customers Where Debits - 0.1 - 0.2 > 0");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.rows.isEmpty()) << "0.3 - 0.1 - 0.2 is exactly nothing";
}

} // namespace

namespace {

// A connection asked about the schema before it reads its catalog (the
// server's start) answers as the catalog would, from the file's schema as it
// is at the question; before the catalog or after it, a table another
// connection makes meanwhile is seen.
TEST_F(SqlConnectionTest, SchemaQuestionsBeforeTheCatalogAnswerFromTheFileAsItIs)
{
    QString error;
    auto fresh = SqlConnection::open(db->fileName(), &error);
    ASSERT_TRUE(fresh) << error.toStdString();
    const QStringList columns = {"Cust_id", "Cust_name", "Debits", "Is_active", "Age", "Notes"};
    // The same questions are put to a connection before and after it has read its catalog, and the
    // answers must be equal. They hold only while Customers is the sole table in the file.
    const auto ask = [&](SqlConnection &c, const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(c.tableNames(), QStringList{"Customers"});
        EXPECT_EQ(c.fieldNames("customers"), columns);
        EXPECT_TRUE(c.fieldNames(" Customers ").isEmpty()) << "the name is taken as given";
        EXPECT_TRUE(c.fieldNames("Nothing").isEmpty());
        struct Case
        {
            const char *table;
            const char *field; // nullptr: the table's existence
            bool exists;
        };
        // Table and field questions ignore case and outer spaces, unlike fieldNames above, which
        // ignores only case. A mere part of a name, such as "Customer", doesn't match, and the
        // engine's own sqlite_master doesn't count as a table.
        const Case cases[] = {
            {" customers ", nullptr, true},     {"CUSTOMERS", nullptr, true},       {"Customer", nullptr, false},
            {"sqlite_master", nullptr, false},  {"Customers", " cust_NAME ", true}, {"customers", "Notes", true},
            {"Customers", "Company_id", false}, {"Nothing", "Cust_id", false},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.table) + "." + (k.field ? k.field : ""));
            EXPECT_EQ(k.field ? c.fieldExists(k.table, k.field) : c.tableExists(k.table), k.exists);
        }
    };
    // This must come before any statement is executed on fresh, or the questions would no longer
    // be asked ahead of the catalog.
    ask(*fresh, "before the catalog");
    run("Create Table [Visits] ([Visit_id] Integer Not Null, [Cust_id] Money)");
    EXPECT_TRUE(fresh->tableExists("visits")) << "made by another connection after the first question";
    EXPECT_EQ(fresh->fieldNames("Visits"), (QStringList{"Visit_id", "Cust_id"}));
    EXPECT_EQ(fresh->tableNames(), (QStringList{"Customers", "Visits"}));
    // ask() expects Customers alone in the list of tables, so Visits has to go before the second
    // round of questions.
    run("Drop Table [Visits]");
    auto reader = SqlConnection::open(db->fileName(), &error);
    ASSERT_TRUE(reader) << error.toStdString();
    ASSERT_TRUE(reader->execute("Select Count(*) From Customers").ok) << "a translated statement reads the catalog";
    ask(*reader, "from the catalog");
    run("Create Table [Later] ([Later_id] Integer)");
    EXPECT_TRUE(reader->tableExists("Later")) << "made by another connection after the catalog was read";
    EXPECT_EQ(reader->fieldNames("later"), QStringList{"Later_id"});
}

} // namespace
