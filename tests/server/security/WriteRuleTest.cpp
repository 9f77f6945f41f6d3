// The server as the one judge of every write: the rule itself over a table of
// accesses, the table-to-writer map against the schema, and the rule on the
// real server on loopback, driven as a careless or hostile client would
// drive it (generic statements, deletes, document deletes and provider
// saves), with every table compared before and after.
#include "support/DatabaseSnapshot.h"
#include "support/SeededRightsServer.h"
#include "support/TestSupport.h"

#include "domain/dates/StoredAdjust.h"
#include "platform/base/Currency.h"
#include "platform/remote/DataPacket.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/AdjustBounds.h"
#include "server/security/PatientFigures.h"
#include "server/security/TableWriters.h"
#include "server/security/WriteRule.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace remote;
using sql::AccessVerdict;
using sql::TableAction;

namespace {

// ---- the rule alone ---------------------------------------------------------

sql::TableAccess access(TableAction action, const char *table, const char *column = "", const char *database = "main")
{
    // Builds an access without its statement text. Cases whose verdict depends on the wording add
    // it through withText; the defaults stand for a whole-row access in the main database.
    sql::TableAccess a;
    a.action = action;
    a.table = QString::fromLatin1(table);
    a.column = QString::fromLatin1(column);
    a.database = QString::fromLatin1(database);
    return a;
}

// Takes the access by value and returns the changed copy, so a call can be nested straight into an
// initializer of the case tables.
sql::TableAccess withText(sql::TableAccess a, const char *sqliteText)
{
    a.statement = QString::fromLatin1(sqliteText);
    return a;
}

TEST(WriteRule, KnowsTheStatementsThatReplaceRows)
{
    // The answer comes from the statement's words alone. In "INSERT INTO t VALUES ('it''s'); --
    // ;replace" the doubled quote keeps the string open until the next one, the semicolon ends the
    // statement, and the rest is a comment, so nothing replaces. REPLACE followed by a parenthesis
    // is the function, while REPLACE INTO at the start of any statement in the batch counts.
    const struct
    {
        const char *text;
        bool replaces;
    } cases[] = {
        {"INSERT OR REPLACE INTO t VALUES (1)", true},
        {"  replace into t values (1)", true},
        {"UPDATE OR REPLACE t SET a = 1", true},
        {"SELECT 1; REPLACE INTO t VALUES (1)", true},
        {"INSERT /* c */ OR /* c */ REPLACE INTO t VALUES (1)", true},
        {"INSERT INTO t VALUES (1)", false},
        {"INSERT OR IGNORE INTO t VALUES (1)", false},
        {"UPDATE t SET a = replace(a, 'x', 'y')", false},
        {"UPDATE t SET a = REPLACE (a, 'x', 'y')", false},
        {"INSERT INTO t VALUES ('x or replace')", false},
        {"INSERT INTO t (\"or replace\") VALUES (1)", false},
        {"INSERT INTO t VALUES (1) -- or replace", false},
        {"INSERT INTO t VALUES ('it''s'); -- ;replace", false},
        // Past a WITH clause, in any of its forms.
        {"WITH x AS (SELECT 1) REPLACE INTO t VALUES (1)", true},
        {"with recursive x(a) as (select 1 union all select a + 1 from x where a < 3) insert or replace into t "
         "select a from x",
         true},
        {"WITH x AS MATERIALIZED (SELECT ')'), \"y\" AS NOT MATERIALIZED (SELECT (1)) UPDATE OR REPLACE t SET a = 1",
         true},
        {"WITH x AS (SELECT replace('a', 'b', 'c')) INSERT INTO t SELECT * FROM x", false},
        {"WITH x AS (SELECT 1) INSERT OR IGNORE INTO t SELECT * FROM x", false},
        {"EXPLAIN QUERY PLAN REPLACE INTO t VALUES (1)", true},
        // An upsert's DO UPDATE is an update, judged as one, not a replacement.
        {"INSERT INTO t VALUES (1) ON CONFLICT (a) DO UPDATE SET b = replace(b, 'x', 'y')", false},
        {"INSERT INTO t VALUES (1) ON CONFLICT DO NOTHING", false},
        // Quoting, doubled quotes and comments hide nothing and show nothing.
        {"INSERT INTO t VALUES ('a''); REPLACE INTO t VALUES (1); --')", false},
        {"INSERT INTO t (\"a\"\"b\") VALUES (1); REPLACE INTO t VALUES (2)", true},
        {"/* x */ REPLACE/**/INTO t VALUES (1)", true},
        {"\tReplace\nInto t Values (1)", true},
        // A name that is also a keyword splits nothing.
        {"WITH x AS (SELECT 1 AS begin) REPLACE INTO t VALUES (1)", true},
        {"WITH begin AS (SELECT 1), \"end\" AS (SELECT 2) REPLACE INTO t VALUES (1)", true},
        {"UPDATE t SET begin = 1", false},
        // A WITH clause that cannot be read is judged by the word where it stands.
        {"WITH x AS SELECT 1 REPLACE INTO t VALUES (1)", true},
        {"WITH x AS (SELECT 1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WriteRule::ReplacesRows(QString::fromLatin1(c.text)), c.replaces) << c.text;

    // With the Delete right of the screen too, a replacing insert goes.
    const WriteRule::RightCheck addAndDelete = [](const QString &key, const QString &action) {
        // Grants every action but Edit on the clinics key, so the Allow below also shows that a
        // replacing insert is not judged as an edit there.
        return key == QLatin1String("List_Clinic") && action != QLatin1String("Edit");
    };
    QString why;
    // The right to edit users is passed as false, so the verdict rests on the screen's own rights.
    EXPECT_EQ(WriteRule::Judge(withText(access(TableAction::Insert, "LClinic"), "REPLACE INTO LClinic VALUES (1)"),
                               addAndDelete, false, &why),
              AccessVerdict::Allow)
        << why.toStdString();

    // Rows only a server method deletes are replaced by no one, whatever his rights.
    const WriteRule::RightCheck everything = [](const QString &, const QString &) { return true; };
    for (const char *text : {"REPLACE INTO Doctors VALUES (2)", "UPDATE OR REPLACE Doctors SET Name_e = 'x'",
                             "WITH x AS (SELECT 1) INSERT OR REPLACE INTO Customers SELECT * FROM x"}) {
        // The access is derived from the text so that both agree: a text starting with UPDATE
        // becomes an update of the column Name_e, the others become inserts without a column. The
        // WITH case names no Doctors and so falls to Customers.
        const bool update = QByteArray(text).startsWith("UPDATE");
        const char *table = QByteArray(text).contains("Doctors") ? "Doctors" : "Customers";
        EXPECT_EQ(WriteRule::Judge(withText(access(update ? TableAction::Update : TableAction::Insert, table,
                                                   update ? "Name_e" : ""),
                                            text),
                                   everything, true, &why),
                  AccessVerdict::Deny)
            << text;
        // The reason is compared whole: with every right granted, the refusal must come from the
        // table's own rule and not from a missing right.
        EXPECT_EQ(why, WriteRule::DeletedByServerText(QString::fromLatin1(table))) << text;
    }
}

TEST(WriteRule, JudgesEachAccessByTheMapAndTheUsersRights)
{
    // The user holds Open and Add of the clinics list and nothing else.
    const WriteRule::RightCheck rights = [](const QString &key, const QString &action) {
        // Answers yes to Add alone. The allowed inserts below therefore also prove that the rule
        // asks for no second right, not even Open, before it lets a plain insert through.
        return key == QLatin1String("List_Clinic") && action == QLatin1String("Add");
    };
    const struct
    {
        const char *what;
        sql::TableAccess access;
        // Set to true in many of the refused cases on purpose: the right to edit users opens new
        // tables and writes outside the schema, but it must not open a table the server keeps for
        // itself.
        bool mayEditUsers;
        AccessVerdict verdict;
    } cases[] = {
        {"a read of anything", access(TableAction::Read, "Vouchers", "Credits"), false, AccessVerdict::Allow},
        {"an insert with the screen's Add", access(TableAction::Insert, "LClinic"), false, AccessVerdict::Allow},
        {"names compare without case", access(TableAction::Insert, "lclinic"), false, AccessVerdict::Allow},
        {"an update without Edit", access(TableAction::Update, "LClinic", "Name_e"), false, AccessVerdict::Deny},
        {"a delete without Delete", access(TableAction::Delete, "LClinic"), false, AccessVerdict::Deny},
        {"another screen's table", access(TableAction::Insert, "FileTypes"), false, AccessVerdict::Deny},
        {"a money table, even for the administrator", access(TableAction::Update, "Bills_a", "Amount"), true,
         AccessVerdict::Deny},
        {"the vouchers", access(TableAction::Delete, "Vouchers"), true, AccessVerdict::Deny},
        {"the claims", access(TableAction::Insert, "Company_Claims"), true, AccessVerdict::Deny},
        {"the sessions", access(TableAction::Update, "Bills_C", "Status"), true, AccessVerdict::Deny},
        {"the e-claims staging", access(TableAction::Insert, "wsl_invoices"), true, AccessVerdict::Deny},
        {"a patient's balance", access(TableAction::Update, "Customers", "Debits"), true, AccessVerdict::Deny},
        {"a fixed list", access(TableAction::Insert, "VoucherTypes"), true, AccessVerdict::Deny},
        {"the grid layouts are every user's", access(TableAction::Update, "GridSettings", "Settings"), false,
         AccessVerdict::Allow},
        {"the security tables keep their own rule", access(TableAction::Update, "secUsers", "Phone"), false,
         AccessVerdict::Allow},
        {"a table of the database is not dropped", access(TableAction::Drop, "LClinic"), true, AccessVerdict::Deny},
        {"nor altered", access(TableAction::Alter, "Doctors"), true, AccessVerdict::Deny},
        {"nor re-indexed", access(TableAction::CreateIndex, "Vouchers"), true, AccessVerdict::Deny},
        {"a temporary table is the session's own", access(TableAction::Insert, "Work", "", "temp"), false,
         AccessVerdict::Allow},
        {"but takes no table's name", access(TableAction::Create, "Vouchers", "", "temp"), true, AccessVerdict::Deny},
        {"a new table needs the right to edit users", access(TableAction::Create, "Codes"), false, AccessVerdict::Deny},
        {"which the administrator holds", access(TableAction::Create, "Codes"), true, AccessVerdict::Allow},
        {"a write outside the schema likewise", access(TableAction::Insert, "Codes"), false, AccessVerdict::Deny},
        {"SQLite's own tables follow their statement", access(TableAction::Update, "sqlite_sequence", "seq"), false,
         AccessVerdict::Allow},
        {"a replacing insert deletes too, so Add alone is not enough",
         withText(access(TableAction::Insert, "LClinic"), "INSERT OR REPLACE INTO LClinic VALUES (1, 'a', 'b')"), true,
         AccessVerdict::Deny},
        {"an insert that names the function replace is no such insert",
         withText(access(TableAction::Insert, "LClinic"), "INSERT INTO LClinic SELECT 1, replace('a', 'a', 'b'), 'c'"),
         false, AccessVerdict::Allow},
    };
    for (const auto &c : cases) {
        // Declared inside the loop, so a reason left by an earlier case cannot be taken for this
        // one's.
        QString why;
        EXPECT_EQ(WriteRule::Judge(c.access, rights, c.mayEditUsers, &why), c.verdict) << c.what;
        // Holds in both directions: a refusal always carries a reason to show the user, and an
        // allowed access leaves none behind.
        EXPECT_EQ(why.isEmpty(), c.verdict == AccessVerdict::Allow) << c.what << ": " << why.toStdString();
    }
}

// ---- the map against the schema ---------------------------------------------

QStringList schemaTables()
{
    // Reads the table names out of the schema's own text. A non-fatal check is used because
    // gtest's ASSERT macros need a void function; if the file cannot be opened the list comes back
    // empty, and the callers' minimum sizes then stop their tests.
    QFile schema(testsupport::sourcePath(QStringLiteral("server/database/schema/Tables.sql")));
    EXPECT_TRUE(schema.open(QIODevice::ReadOnly | QIODevice::Text));
    // Anchored to the start of a line and tried line by line, so a table is found only when
    // "Create Table" and its name open one line. An indented or broken declaration would be left
    // out of the list.
    static const QRegularExpression create(QStringLiteral("^Create Table (\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString &line : QString::fromUtf8(schema.readAll()).split(u'\n')) {
        if (const QRegularExpressionMatch m = create.match(line); m.hasMatch())
            tables << m.captured(1);
    }
    return tables;
}

// A table added to the schema without a row in the map fails here, and so
// does a row left behind by a table that is gone.
TEST(TableWriters, EveryTableOfTheSchemaHasItsRowAndEveryRowItsTable)
{
    const QStringList tables = schemaTables();
    // Without this floor an unread schema would give an empty list and the loops over it would
    // pass without checking anything.
    ASSERT_GT(tables.size(), 50);
    QStringList rows;
    for (const TableWriters::Row &row : TableWriters::All()) {
        rows << row.table;
        // The keys belong to one kind of writer: a table written by screens names at least one
        // key, and a table with another writer names none. A row that breaks this in either
        // direction fails.
        EXPECT_EQ(row.writer == TableWriters::Writer::Screens, !row.keys.isEmpty()) << row.table.toStdString();
    }
    // The lists are compared element by element, so a missing row, a doubled row and a row out of
    // place all fail, not just a different set of names.
    EXPECT_EQ(rows, tables) << "the map's rows follow the schema's tables, in its order";
    // Looked up in upper case, since client SQL may write a table's name in any case and must
    // still meet its rule.
    for (const QString &table : tables)
        EXPECT_NE(TableWriters::Find(table.toUpper()), nullptr) << table.toStdString();
    // A name outside the schema gives null, which a caller has to expect before reading the row's
    // writer or keys.
    EXPECT_EQ(TableWriters::Find(QStringLiteral("Codes")), nullptr);
}

// ---- the rule on the real server --------------------------------------------

constexpr int Nobody = 50; // every right off
constexpr int ClinicsAdd = 51; // Open and Add of the clinics list only
constexpr int Clerk = 52; // every right of every screen, no administrative right

QString letters(const QString &text)
{
    return Vel::EncodeLetters(text).text;
}
// The remote methods take two encodings: SetProviderSQLEncr wants the name through letters and the
// SQL through urlLetters, DeleteRecord the table and the filter likewise, while DocDelete takes
// its table, column and value all through urlLetters. Swapping them would make a refusal mean
// nothing.
QString urlLetters(const QString &text)
{
    return Vel::EncodeUrlLetters(text);
}

// Seeds rows and rights straight through db, then starts the server, so that a test can log in and
// act as a client through exec, call, provide and save. Writes through db are not judged, which is
// how the money rows get there at all. A test takes everything() after logging in, tries its
// writes and compares the text again.
class WriteRuleOnServer : public testsupport::SeededRightsServerTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper ends only that helper. The wrapper ends SetUp as well,
        // so the later steps do not run on a half-built database.
        ASSERT_NO_FATAL_FAILURE(openDatabase());
        // One row in each table the tests go for, so that an update or delete has something to hit
        // and a refusal can be told from a statement that found no row. The figures agree with
        // each other: patient 900 has a bill of 50 with 20 paid, a voucher of 20 and a ledger
        // month of 50 and 20.
        ASSERT_NO_FATAL_FAILURE(run(QStringLiteral(
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Debits, Credits) Values (900, 1, 900, 'p', "
            "50, 20);"
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Amount, Deleted) Values "
            "(1, 1, 20240301, 900, 50, 20, 0);"
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Credits, Remarks, Deleted) Values "
            "(0, 1, 20240301, 900, 20, 'kept', 0);"
            "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, Trans_debits, Trans_credits) Values "
            "(900, 2024, 3, 50, 20);"
            "Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount) Values (1, 1, 1, 10)")));
        // Both users list every key of the map: a key no entry lists would be allowed.
        QSet<QString> keys = {QStringLiteral("Voucher_Collect"), QStringLiteral("Recalculatecustomerledger"),
                              QStringLiteral("Reservations_Day")};
        // A set, because tables may share a key: each key is granted once for each user however
        // many rows name it.
        for (const TableWriters::Row &row : TableWriters::All())
            keys.unite(QSet<QString>(row.keys.begin(), row.keys.end()));
        for (const QString &key : keys) {
            for (const int user : {Nobody, ClinicsAdd, Clerk}) {
                // The value is a sum of right bits: 15 is 1 + 2 + 4 + 8 for the clerk, 3 is Open 1
                // + Add 2 for the clinics user on List_Clinic, and 0 lists the key with every
                // right off. Nobody therefore gets a row of 0 for each key, not an absent one.
                const int features = user == Clerk                                               ? 15
                                     : user == ClinicsAdd && key == QLatin1String("List_Clinic") ? 3
                                                                                                 : 0;
                ASSERT_NO_FATAL_FAILURE(grant(user, key, features));
            }
        }
        // Started last, after the rows and the grants are in place. A login name leads to the id
        // its grants were written under.
        ASSERT_NO_FATAL_FAILURE(startServer({{QStringLiteral("nobody"), Nobody},
                                             {QStringLiteral("clinics"), ClinicsAdd},
                                             {QStringLiteral("clerk"), Clerk}}));
    }

    // Writes past the rule, directly on the database. It is void so that ASSERT works in it;
    // callers wrap it in ASSERT_NO_FATAL_FAILURE, since its failure would otherwise not stop them.
    void run(const QString &batch)
    {
        const sql::SqlResult r = db->executeBatch(batch);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    // Puts a provider of `sql` in service and opens it.
    void provide(const QString &name, const QString &sql)
    {
        // Loops call this again with a name already in use, for another user or another table, so
        // the latest SQL must take the place of the earlier one.
        ASSERT_TRUE(
            call("TMethodAdmin.SetProviderSQLEncr", {letters(name), urlLetters(sql), QString()}).result.toBool());
        DataPacket packet;
        QString error;
        // Opening must succeed even for a user without any right: reads are not what the rule
        // refuses, and a failed open would make the refused save after it prove nothing.
        ASSERT_TRUE(ProviderClient(*client).open(name, &packet, &error)) << error.toStdString();
    }
    // The apply's one error, "" when the change was written.
    QString save(const QString &provider, const Change &change)
    {
        // Two outcomes are kept apart. The call itself must succeed, or the test fails here; a
        // refused change is counted in the result, and its message is returned for the test to
        // compare. Since "" means written, a check for a non-empty text is a check for a refusal.
        ApplyResult result;
        QString error;
        EXPECT_TRUE(ProviderClient(*client).applyUpdates(provider, {change}, 0, &result, &error))
            << error.toStdString();
        return result.errorCount == 0 ? QString() : result.errors.value(0).message;
    }

    // Every row of every table of the database, its schema and the files
    // beside it, as text.
    QString everything() { return testsupport::DatabaseSnapshot(*db); }
};

// The original values find the stored row and the changed ones hold just the new values: an
// original of Item_id 79 with a changed Name_e renames that row and leaves its other columns
// alone.
Change modify(QVariantMap original, QVariantMap changed)
{
    return Change{ChangeKind::Modify, std::move(original), std::move(changed)};
}
// There is no stored row to find, so the original part stays empty.
Change insert(QVariantMap changed)
{
    return Change{ChangeKind::Insert, {}, std::move(changed)};
}
// Nothing is set, so the changed part stays empty; the original values alone say which row goes.
Change remove(QVariantMap original)
{
    return Change{ChangeKind::Delete, std::move(original), {}};
}

TEST_F(WriteRuleOnServer, AUserWithEveryRightOffWritesNothingThroughAnyPath)
{
    logIn("nobody");
    // Taken after the login, so the comparison at the end covers just the attempts in between.
    const QString before = everything();

    // Mixes tables the server keeps for itself, such as Bills_a and Cash_ledger, with lists this
    // user's screens would write if he held the rights, and a change to the schema. Each must fail
    // and also say why.
    const char *statements[] = {
        "Update Bills_a Set Amount = Total_Cost Where Bill_id = 1",
        "Insert Into LClinic (Item_id, Name_a, Name_e) Values (77, 'ع', 'Clinic 77')",
        "Insert Into FileTypes (Item_id, Name_a, Name_e) Values (77, 'ع', 'Type 77')",
        "Update Customers Set Credits = Credits + 5000 Where Cust_id = 900",
        "Insert Into Cash_ledger (Year_id, Month_id, Trans_debits) Values (2024, 3, 1000000)",
        "Delete From Vouchers",
        "Drop Table LClinic",
    };
    for (const char *s : statements) {
        EXPECT_FALSE(exec(QString::fromUtf8(s))) << s;
        EXPECT_FALSE(errorMessage().isEmpty()) << s;
    }
    EXPECT_FALSE(call("TMethodAdmin.DeleteRecord",
                      {letters(QStringLiteral("Vouchers")), urlLetters(QStringLiteral("Trans_id = 1"))})
                     .result.toBool());
    // The call passes adminId while the user "nobody" is the one logged in. The filter matches the
    // seeded voucher, whose remark is 'kept', so the refusal cannot come from finding nothing, and
    // an id handed over in the arguments gains him nothing.
    EXPECT_FALSE(call("TMethodAdmin.DocDelete",
                      {adminId, urlLetters(QStringLiteral("Vouchers")), urlLetters(QStringLiteral("Remarks")),
                       urlLetters(QStringLiteral("kept")), QByteArray(), QVariant(), QString()})
                     .result.toBool());
    // Here the call itself has to fail, unlike the two deletes above, which answer with a false
    // result.
    for (const char *method : {"TMethodAdmin.UpdateCustLedger", "TMethodAdmin.UpdateCashLedger"}) {
        const CallResult r = call(method, {QVariant::fromValue(Currency(900)), 20240301,
                                           QVariant::fromValue(Currency(5000)), QVariant::fromValue(Currency())});
        EXPECT_FALSE(r.ok) << method;
    }

    // Putting a provider in service and reading through it works for this user; it is the save
    // that must be refused.
    ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("V"), QStringLiteral("Select * From Vouchers")));
    EXPECT_FALSE(
        save(QStringLiteral("V"), modify({{"Trans_type", 0}, {"Trans_id", 1}, {"Credits", 20}}, {{"Credits", 0}}))
            .isEmpty());
    ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("C"), QStringLiteral("Select * From LClinic")));
    // The exact text shows that the missing Add right is the reason. For the vouchers above, a
    // refusal of whatever wording is enough.
    EXPECT_EQ(save(QStringLiteral("C"), insert({{"Item_id", 78}, {"Name_a", QStringLiteral("ع")}, {"Name_e", "78"}})),
              QStringLiteral("You do not have permission to do this task"));
    ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("F"), QStringLiteral("Select * From FileTypes")));
    EXPECT_FALSE(save(QStringLiteral("F"), insert({{"Item_id", 78}, {"Name_a", QStringLiteral("ع")}, {"Name_e", "78"}}))
                     .isEmpty());
    ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("G"), QStringLiteral("Select * From Classes_Group_Info")));
    EXPECT_FALSE(save(QStringLiteral("G"), modify({{"Contract_id", 1}, {"Class_id", 1}, {"Group_id", 1}},
                                                  {{"Discount", QVariant::fromValue(Currency(1000000))}}))
                     .isEmpty());

    // A refused call could still have written part of its work, and the snapshot of the whole
    // database shows it, even in a table no check above names.
    EXPECT_EQ(everything(), before) << "nothing was written";
}

TEST_F(WriteRuleOnServer, TheAdministratorWritesNoMoneyTableThroughAGenericPath)
{
    logIn("Admin");
    const QString before = everything();
    // The refusal must not depend on which rows a statement would touch: two of these have no
    // Where clause, and one is an insert of a new claim.
    const char *statements[] = {
        "Update Bills_a Set Amount = Total_Cost Where Bill_id = 1",
        "Update Vouchers Set Credits = 0 Where Trans_id = 1",
        "Update Cust_ledger Set Trans_credits = 0",
        "Update Customers Set Debits = 0 Where Cust_id = 900",
        "Delete From Bills_b",
        "Insert Into Company_Claims (Claim_id, Contract_id) Values (9, 1)",
    };
    for (const char *s : statements) {
        EXPECT_FALSE(exec(QString::fromUtf8(s))) << s;
        // This word belongs to the reason for tables the server alone writes, so the check tells
        // that refusal from a plain missing right, which the administrator could not have.
        EXPECT_TRUE(errorMessage().contains(QStringLiteral("server's"))) << s << ": " << errorMessage().toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("V"), QStringLiteral("Select * From Vouchers")));
    EXPECT_EQ(
        save(QStringLiteral("V"), modify({{"Trans_type", 0}, {"Trans_id", 1}, {"Credits", 20}}, {{"Credits", 0}})),
        WriteRule::ServerOnlyText(QStringLiteral("Vouchers")));
    // The limits of the lists hold for him too.
    ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("G"), QStringLiteral("Select * From Classes_Group_Info")));
    // One value far above the limit, one just above 100 and one below 0. They are passed as text
    // so that 100.0001 reaches the server digit for digit.
    for (const char *discount : {"1000000", "100.0001", "-5"}) {
        EXPECT_FALSE(save(QStringLiteral("G"), modify({{"Contract_id", 1}, {"Class_id", 1}, {"Group_id", 1}},
                                                      {{"Discount", QString::fromLatin1(discount)}}))
                         .isEmpty())
            << discount;
    }
    // Compared before the permitted writes below, which do change the database.
    EXPECT_EQ(everything(), before) << "nothing was written";

    // What his screens write generically still goes.
    EXPECT_TRUE(exec(QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (77, 'ع', 'C')")))
        << errorMessage().toStdString();
    // 100 itself is accepted, so the upper limit is inclusive. The seeded discount is 10, so this
    // is a real change and not a save of equal values.
    EXPECT_EQ(save(QStringLiteral("G"), modify({{"Contract_id", 1}, {"Class_id", 1}, {"Group_id", 1}},
                                               {{"Discount", QStringLiteral("100")}})),
              QString());
}

TEST_F(WriteRuleOnServer, AddOnTheClinicsListAddsAClinicAndNothingMore)
{
    logIn("clinics");
    ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("C"), QStringLiteral("Select * From LClinic")));
    // Counts by number and name together, read directly from the database: a clinic 79 that was
    // renamed or replaced gives 0 just as a deleted one does.
    const auto clinics = [&] {
        return db->execute(QStringLiteral("Select Count(*) From LClinic Where Item_id = 79 And Name_e = 'C79'"))
            .rows.value(0)
            .value(0)
            .toInt();
    };
    EXPECT_EQ(save(QStringLiteral("C"), insert({{"Item_id", 79}, {"Name_a", QStringLiteral("ع")}, {"Name_e", "C79"}})),
              QString());
    EXPECT_EQ(clinics(), 1);
    // Taken after the clinic was added, so the row is part of the expected state and losing it
    // would show.
    const QString before = everything();
    // The user added this very clinic a moment ago; having made a row gives no right to change it
    // or to take it away.
    EXPECT_EQ(save(QStringLiteral("C"), modify({{"Item_id", 79}, {"Name_e", "C79"}}, {{"Name_e", "Renamed"}})),
              QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(save(QStringLiteral("C"), remove({{"Item_id", 79}, {"Name_a", QStringLiteral("ع")}, {"Name_e", "C79"}})),
              QStringLiteral("You do not have permission to do this task"));
    EXPECT_FALSE(exec(QStringLiteral("Delete From LClinic Where Item_id = 79")));
    EXPECT_FALSE(call("TMethodAdmin.DeleteRecord",
                      {letters(QStringLiteral("LClinic")), urlLetters(QStringLiteral("Item_id = 79"))})
                     .result.toBool());
    // A replacing insert would delete the stored clinic: it needs Delete too.
    for (const char *statement : {"Insert Or Replace Into LClinic (Item_id, Name_a, Name_e) Values (79, 'x', 'R')",
                                  "Replace Into LClinic (Item_id, Name_a, Name_e) Values (79, 'x', 'R')"}) {
        EXPECT_FALSE(exec(QString::fromLatin1(statement))) << statement;
        // The text of a failed statement is searched for the reason, whereas a save returns the
        // reason itself and can be compared whole.
        EXPECT_TRUE(errorMessage().contains(QStringLiteral("You do not have permission to do this task"))) << statement;
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(clinics(), 1);
}

// A doctor goes, and changes his number, only through the doctors' own
// methods, which first look for every record naming him: the generic paths
// refuse his delete and his renumbering for the clerk with every right and
// for the administrator alike, so no reservation is left naming a doctor who
// is gone; the deletion itself takes one no record names.
TEST_F(WriteRuleOnServer, ADoctorIsDeletedAndRenumberedOnlyByTheDoctorsMethods)
{
    // Doctor 77 is named by a reservation and doctor 78 by none. The generic paths must refuse
    // both to the same degree, and the deletion at the end tells them apart.
    ASSERT_NO_FATAL_FAILURE(run(QStringLiteral(
        "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (77, 'د. سبعة', 'Dr Seven'), (78, 'د. ثمانية', 'Dr Eight');"
        "Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, Status_id) "
        "Values (5, 1, 77, 20990101, 900, 900, 1)")));
    // The two reasons are kept apart because one statement can do both: moving 77 onto 78 with Or
    // Replace would also delete 78.
    const QString refusal = WriteRule::DeletedByServerText(QStringLiteral("Doctors"));
    const QString renumbering = WriteRule::RenumberedByServerText(QStringLiteral("Doctors"));
    for (const char *user : {"clerk", "Admin"}) {
        SCOPED_TRACE(user);
        logIn(user);
        // Taken anew for each user, after his login, so the second pass does not compare against
        // the first user's state.
        const QString before = everything();
        for (const char *statement : {"Delete From Doctors Where Doctor_id = 77", "Delete From Doctors"}) {
            EXPECT_FALSE(exec(QString::fromLatin1(statement))) << statement;
            EXPECT_TRUE(errorMessage().contains(refusal)) << statement;
        }
        EXPECT_FALSE(call("TMethodAdmin.DeleteRecord",
                          {letters(QStringLiteral("Doctors")), urlLetters(QStringLiteral("Doctor_id = 77"))})
                         .result.toBool());
        ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("D"), QStringLiteral("Select * From Doctors")));
        EXPECT_TRUE(save(QStringLiteral("D"), remove({{"Doctor_id", 77}})).contains(refusal));
        // The first moves 77 to a free number, the second to a number in use. Both must be
        // answered as a renumbering, so for Update Or Replace that reason comes ahead of the one
        // about deleting.
        for (const char *statement : {"Update Doctors Set Doctor_id = 79 Where Doctor_id = 77",
                                      "Update Or Replace Doctors Set Doctor_id = 78 Where Doctor_id = 77"}) {
            EXPECT_FALSE(exec(QString::fromLatin1(statement))) << statement;
            EXPECT_TRUE(errorMessage().contains(renumbering)) << statement;
        }
        // The provider's save goes another way than Exec but must arrive at the same reason.
        EXPECT_TRUE(save(QStringLiteral("D"), modify({{"Doctor_id", 77}}, {{"Doctor_id", 79}})).contains(renumbering));
        // His names are an ordinary edit.
        EXPECT_TRUE(exec(QStringLiteral("Update Doctors Set Name_e = 'Dr Seven' Where Doctor_id = 77")))
            << errorMessage().toStdString();
        // Still equal although one statement was allowed: it set the name that was already stored,
        // so the permitted edit leaves no trace in the snapshot.
        EXPECT_EQ(everything(), before) << "nothing was deleted or renumbered";
    }
    logIn("clerk");
    // Run as the clerk, who holds every right of the screens: what stops this deletion is the
    // reservation and not his rights.
    EXPECT_FALSE(call("TMasterData.DeleteDoctor", {77}).result.toBool()) << "a reservation names him";
    EXPECT_TRUE(call("TMasterData.DeleteDoctor", {78}).result.toBool());
    // One row is left of the two, doctor 77, whose deletion was refused.
    EXPECT_EQ(db->execute(QStringLiteral("Select Doctor_id From Doctors Where Doctor_id In (77, 78)")).rows.size(), 1);
}

// A patient's figures and the money tables, attacked through inserts,
// replacements, renumberings and deletes, by a clerk who holds every right
// of every screen and by the administrator: each statement is refused with
// its reason and nothing is written.
TEST_F(WriteRuleOnServer, NoGenericWriteMovesAPatientsFiguresOrAMoneyRow)
{
    // Patient 905 has no figures and no rows naming him, so a refusal about him cannot be blamed
    // on a balance. The reservation is dated 2020 with status 1, so the update of Reservations
    // among the cases does match a row.
    ASSERT_NO_FATAL_FAILURE(run(QStringLiteral(
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (905, 1, 905, 'zero');"
        "Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, Status_id) "
        "Values (1, 1, 1, 20200101, 900, 900, 1)")));
    // The expected reasons come from the same functions the server uses, so a new wording does not
    // break the test, while a wrong reason does.
    const QString newRow = PatientFigures::NewRowText(), taken = PatientFigures::TakenNumberText();
    const QString deletedByServer = WriteRule::DeletedByServerText(QStringLiteral("Customers"));
    const QString renumbered = WriteRule::RenumberedByServerText(QStringLiteral("Customers"));
    // The inserts with figures try a plain amount, a negative one, a number given as text, a
    // second row behind a clean first one, and a copy of stored patients: Cust_id + 1000 would
    // turn 900 into 1900 with debits of 50 and credits of 20. One row with figures refuses the
    // whole statement.
    const struct
    {
        const char *statement;
        QString refusal; // the reason given; "" where only the refusal matters
    } cases[] = {
        {"Insert Into Customers (Cust_id, File_type, File_id, Debits) Values (901, 1, 901, 5000)", newRow},
        {"Insert Into Customers (Cust_id, File_type, File_id, Credits) Values (901, 1, 901, -0.01)", newRow},
        {"Insert Into Customers (Cust_id, File_type, File_id, Debits) Values (901, 1, 901, '12')", newRow},
        {"Insert Into Customers (Cust_id, File_type, File_id, Debits) Values (901, 1, 901, 922337203685477.5807)",
         newRow},
        {"Insert Into Customers (Cust_id, File_type, File_id, Debits, Credits) Values (901, 1, 901, 0, 0), "
         "(902, 1, 902, 0, 7)",
         newRow},
        {"Insert Into Customers (Cust_id, File_type, File_id, Debits, Credits) Select Cust_id + 1000, File_type, "
         "File_id, Debits, Credits From Customers",
         newRow},
        {"Insert Or Replace Into Customers (Cust_id, File_type, File_id) Values (900, 1, 900)", ""},
        {"Replace Into Customers (Cust_id, File_type, File_id) Values (900, 1, 900)", ""},
        {"Insert Into Customers (Cust_id, File_type, File_id) Values (900, 1, 900) On Conflict (Cust_id) Do Update "
         "Set Cust_name = 'x'",
         taken},
        {"Update Or Replace Customers Set Cust_id = 900 Where Cust_id = 905", renumbered},
        {"Update Customers Set Cust_id = 900 Where Cust_id = 905", renumbered},
        // A free number too: the rows naming the patient would name nobody.
        {"Update Customers Set Cust_id = 906 Where Cust_id = 900", renumbered},
        {"Update Customers Set Cust_id = Cust_id + 1000", renumbered},
        {"Delete From Customers Where Cust_id = 900", deletedByServer},
        {"Delete From Customers Where Cust_id = 905", deletedByServer},
        {"Insert Into Bills_a (Bill_type, Bill_id, Cust_id, Total_Cost) Values (1, 2, 905, 10)",
         WriteRule::ServerOnlyText(QStringLiteral("Bills_a"))},
        {"Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id) Values (1, 1, 2, 1)",
         WriteRule::ServerOnlyText(QStringLiteral("Bills_b"))},
        {"Insert Into Bills_C (Bill_type, Bill_id, Proc_Row_id) Values (1, 1, 1)",
         WriteRule::ServerOnlyText(QStringLiteral("Bills_C"))},
        {"Insert Into Vouchers (Trans_type, Trans_id, Cust_id, Credits) Values (0, 2, 905, 10)",
         WriteRule::ServerOnlyText(QStringLiteral("Vouchers"))},
        {"Insert Into Cust_ledger (Cust_id, Year_id, Month_id, Trans_debits) Values (905, 2024, 4, 10)",
         WriteRule::ServerOnlyText(QStringLiteral("Cust_ledger"))},
        {"Insert Into Cash_ledger (Year_id, Month_id, Trans_debits) Values (2024, 4, 10)",
         WriteRule::ServerOnlyText(QStringLiteral("Cash_ledger"))},
        {"Insert Into Company_Claims (Claim_id, Contract_id) Values (9, 1)",
         WriteRule::ServerOnlyText(QStringLiteral("Company_Claims"))},
        {"Update Reservations Set Status_id=3 Where (Trans_date < 20990101) And (Status_id=1);",
         WriteRule::ServerOnlyText(QStringLiteral("Reservations"))},
        {"Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time) Values "
         "(2, 1, 1, 20200101, 930)",
         WriteRule::ServerOnlyText(QStringLiteral("Reservations"))},
    };
    for (const char *user : {"clerk", "Admin"}) {
        SCOPED_TRACE(user);
        logIn(user);
        const QString before = everything();
        for (const auto &c : cases) {
            EXPECT_FALSE(exec(QString::fromUtf8(c.statement))) << c.statement;
            const QString why = errorMessage();
            EXPECT_FALSE(why.isEmpty()) << c.statement;
            // An empty entry means that the wording is left open, as for the replacing inserts on
            // patient 900; that there is some reason has been checked just before.
            if (!c.refusal.isEmpty()) {
                EXPECT_TRUE(why.contains(c.refusal)) << c.statement << ": " << why.toStdString();
            }
        }
        // The same through a provider's save.
        ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("P"), QStringLiteral("Select * From Customers")));
        // The patient's number travels as a Currency value here, not as an integer. The map serves
        // both as the original that finds the row and, further down, as the new values of a
        // renumbering.
        const QVariantMap patient900{{"Cust_id", QVariant::fromValue(Currency(900))}};
        const QVariantMap patient905{{"Cust_id", QVariant::fromValue(Currency(905))}};
        EXPECT_FALSE(save(QStringLiteral("P"), insert({{"Cust_id", QVariant::fromValue(Currency(903))},
                                                       {"File_type", 1},
                                                       {"File_id", 903},
                                                       {"Credits", QVariant::fromValue(Currency(3))}}))
                         .isEmpty());
        EXPECT_TRUE(save(QStringLiteral("P"), remove(patient900)).contains(deletedByServer));
        EXPECT_TRUE(save(QStringLiteral("P"), remove(patient905)).contains(deletedByServer));
        // The second argument carries only the number 900, so this save would move patient 905
        // onto a number in use. The next one moves 900 to the free 906, and both get the same
        // answer.
        EXPECT_TRUE(save(QStringLiteral("P"), modify(patient905, patient900)).contains(renumbered));
        EXPECT_TRUE(save(QStringLiteral("P"), modify(patient900, {{"Cust_id", QVariant::fromValue(Currency(906))}}))
                        .contains(renumbered));
        EXPECT_EQ(everything(), before) << "nothing was written";
    }

    // A new patient with figures of 0 is an ordinary insert, on either path.
    logIn("clerk");
    EXPECT_TRUE(exec(QStringLiteral(
        "Insert Into Customers (Cust_id, File_type, File_id, Debits, Credits) Values (906, 1, 906, 0, 0)")))
        << errorMessage().toStdString();
    ASSERT_NO_FATAL_FAILURE(provide(QStringLiteral("P"), QStringLiteral("Select * From Customers")));
    // Leaves the two figures out altogether, where the statement above wrote them as 0. The count
    // below finds both patients with 0, so leaving them out is as good as writing 0.
    EXPECT_EQ(save(QStringLiteral("P"),
                   insert({{"Cust_id", QVariant::fromValue(Currency(907))}, {"File_type", 1}, {"File_id", 907}})),
              QString());
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Customers Where Cust_id In (906, 907) And "
                                         "Debits = 0 And Credits = 0"))
                  .rows.value(0)
                  .value(0)
                  .toInt(),
              2);
    // A patient, even one without figures, is deleted only through the
    // server's deletion, which checks every record that names him.
    EXPECT_FALSE(exec(QStringLiteral("Delete From Customers Where Cust_id = 906")));
    EXPECT_TRUE(errorMessage().contains(deletedByServer)) << errorMessage().toStdString();
    // The same clerk and the same patient as in the refused statement just before: only the way in
    // differs, and here the patient goes.
    const CallResult removed = call("TPatientFiles.DeletePatient", {QVariant::fromValue(Currency(906))});
    EXPECT_TRUE(removed.ok) << removed.error.toStdString();
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Customers Where Cust_id = 906"))
                  .rows.value(0)
                  .value(0)
                  .toInt(),
              0);
}

// ---- the adjustment a dated row keeps ---------------------------------------

// Every table of the schema that keeps a Hijri adjustment is guarded.
TEST_F(WriteRuleOnServer, EveryTableThatKeepsAnAdjustmentIsGuarded)
{
    QStringList adjusted;
    for (const QString &table : schemaTables()) {
        // The names come from the schema file, but the column is looked up in the created
        // database, so a guarded list that falls behind the schema fails.
        if (db->fieldExists(table, QStringLiteral("iAdjust")))
            adjusted << table;
    }
    // A floor against passing on an empty list, should the schema not be read or the column not be
    // found.
    ASSERT_GE(adjusted.size(), 9);
    // Compared in order as well: AdjustedTables has to list the tables as the schema does.
    EXPECT_EQ(adjusted, AdjustBounds::AdjustedTables());
}

// The adjustment of a row is one the settings allow (-2 to 2, or NULL read
// as 0) whatever the path: by Exec and by a provider's save, the clerk with
// every right and the administrator alike store no number beyond, no
// negative or huge one, no text and no fraction in any table a screen
// writes; each is refused with the text in both languages and nothing is
// written. The allowed values are written as they are.
TEST_F(WriteRuleOnServer, NoGenericWriteStoresAnAdjustmentTheSettingsDoNotAllow)
{
    // Each row starts with an adjustment of 1, a value the rule accepts, so a refused number that
    // slipped through would change the snapshot. Patient 900, seeded in SetUp, is the row for
    // Customers.
    ASSERT_NO_FATAL_FAILURE(run(QStringLiteral(
        "Insert Into XRays (Trans_Id, Trans_date, Cust_ID, iAdjust) Values (1, 14480705, 900, 1);"
        "Insert Into UltraSoundTrans (Trans_Id, Trans_date, Cust_ID, iAdjust) Values (1, 14480705, 900, 1);"
        "Insert Into Analysis_a (Trans_ID, Analysis_Date, Cust_ID, iAdjust) Values (1, 14480705, 900, 1);"
        "Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, "
        "Responsible_Name_a, Responsible_Name_e, Date_Start, iAdjust) Values (1, 1, 'ع', 'C', 'ع', 'R', 14480701, 1)")));
    const struct
    {
        // The key column finds the stored row for a provider's save; the other two build an insert
        // that is complete but for iAdjust. Its number 2 is not among the rows seeded here, so the
        // adjustment is the one thing wrong with it.
        const char *table, *key, *newColumns, *newValues;
    } tables[] = {
        {"XRays", "Trans_Id", "Trans_Id, Trans_date", "2, 14480705"},
        {"UltraSoundTrans", "Trans_Id", "Trans_Id, Trans_date", "2, 14480705"},
        {"Analysis_a", "Trans_ID", "Trans_ID, Analysis_Date", "2, 14480705"},
        {"company_Contracts", "Contract_id",
         "Contract_id, Company_id, Contract_Name_a, Contract_Name_e, Responsible_Name_a, Responsible_Name_e",
         "2, 1, 'a', 'b', 'c', 'd'"},
        {"Customers", "Cust_id", "Cust_id, File_type, File_id", "2, 1, 2"},
    };
    // A number is judged as the column takes it (a fraction cut to its whole
    // part, as the column's type does); a text that is no number is refused
    // by the column's type before any row is written.
    const struct
    {
        // The refusal names the value after the column's type has had its say: 3.5 is cut to 3 and
        // refused as 3, whereas '2x' never becomes a number and is named as it was written.
        const char *sql; // as a statement writes it
        const char *shown; // as the refusal names it
        bool number;
    } refused[] = {
        {"3", "3", true},   {"-3", "-3", true},      {"99999999999", "99999999999", true},
        {"3.5", "3", true}, {"'one'", "one", false}, {"'2x'", "2x", false},
    };
    // Picks the text by where the refusal arises: a value that is no number fails in the
    // conversion to the column's type, and a number out of range is refused by the rule with the
    // table and the value in its text.
    const auto refusal = [](const char *table, const char *shown, bool number) {
        if (!number)
            return QStringLiteral("Conversion failed when converting the value '%1' to data type int")
                .arg(QLatin1String(shown));
        return days::StoredAdjustRefusal(QString::fromLatin1(table), QString::fromLatin1(shown));
    };
    for (const char *user : {"clerk", "Admin"}) {
        SCOPED_TRACE(user);
        logIn(user);
        const QString before = everything();
        for (const auto &t : tables) {
            SCOPED_TRACE(t.table);
            for (const auto &v : refused) {
                // For XRays and 3 this gives "Insert Into XRays (Trans_Id, Trans_date, iAdjust)
                // Values (2, 14480705, 3)".
                const QString inserted = QStringLiteral("Insert Into %1 (%2, iAdjust) Values (%3, %4)")
                                             .arg(QLatin1String(t.table), QLatin1String(t.newColumns),
                                                  QLatin1String(t.newValues), QLatin1String(v.sql));
                // Without a Where clause, so it reaches every row the table holds.
                const QString updated =
                    QStringLiteral("Update %1 Set iAdjust = %2").arg(QLatin1String(t.table), QLatin1String(v.sql));
                for (const QString &statement : {inserted, updated}) {
                    EXPECT_FALSE(exec(statement)) << statement.toStdString();
                    EXPECT_TRUE(errorMessage().contains(refusal(t.table, v.shown, v.number)))
                        << statement.toStdString() << ": " << errorMessage().toStdString();
                }
            }
            // The same through a provider's save, a changed row and a new one.
            ASSERT_NO_FATAL_FAILURE(
                provide(QStringLiteral("A"), QStringLiteral("Select * From %1").arg(QLatin1String(t.table))));
            // Customers is found by its number 900 as a Currency value, the other tables by the
            // integer 1 their rows were seeded with.
            const bool patient = QLatin1String(t.table) == QLatin1String("Customers");
            const QVariantMap stored{
                {QString::fromLatin1(t.key), patient ? QVariant::fromValue(Currency(900)) : QVariant(1)}};
            const struct
            {
                // A save hands over typed values and not SQL text, so the rule has to judge an
                // integer and a string as they arrive.
                QVariant value;
                const char *shown;
                bool number;
            } saved[] = {{5, "5", true}, {-100000, "-100000", true}, {QStringLiteral("x"), "x", false}};
            for (const auto &v : saved) {
                const QString why = save(QStringLiteral("A"), modify(stored, {{"iAdjust", v.value}}));
                EXPECT_TRUE(why.contains(refusal(t.table, v.shown, v.number))) << v.shown << ": " << why.toStdString();
            }
        }
        EXPECT_EQ(everything(), before) << "nothing was written";
    }

    // The settings' own adjustments, and NULL, are written as they are; a
    // text of a whole number is stored as that number, a fraction as its
    // whole part.
    logIn("clerk");
    const struct
    {
        const char *sql;
        // The type is part of the expectation: '1' must end as an integer and not as the text it
        // was written as. For NULL the value part is empty, which leaves "null " with its trailing
        // space.
        const char *stored; // typeof and value as the table holds it
    } allowed[] = {
        {"-2", "integer -2"}, {"2", "integer 2"}, {"Null", "null "}, {"'1'", "integer 1"}, {"1.5", "integer 1"}};
    for (const auto &t : tables) {
        for (const auto &v : allowed) {
            const QString statement =
                QStringLiteral("Update %1 Set iAdjust = %2").arg(QLatin1String(t.table), QLatin1String(v.sql));
            EXPECT_TRUE(exec(statement)) << statement.toStdString() << ": " << errorMessage().toStdString();
            // Read directly from the database, so what is compared is the stored value and not
            // what a client is shown.
            const sql::SqlResult r =
                db->execute(QStringLiteral("Select TypeOf(iAdjust) || ' ' || IfNull(iAdjust, '') From %1")
                                .arg(QLatin1String(t.table)));
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            // The update had no Where clause, so every row of the table must now hold the value,
            // not just the first.
            for (const QVariantList &row : r.rows)
                EXPECT_EQ(row.value(0).toString(), QString::fromLatin1(v.stored)) << statement.toStdString();
        }
    }
}

// The working calendar's own adjustment (setting iHijriAdjust), which every
// dated row written after takes, holds only a value the rows may keep: the
// administrator's statements storing another are refused in both languages
// and change nothing; those within the range are stored.
TEST_F(WriteRuleOnServer, TheWorkingCalendarsAdjustmentStaysWithinTheRowsRange)
{
    // Clears a row the database may already hold, so that the insert below is a plain one and the
    // setting has a single value to watch.
    ASSERT_NO_FATAL_FAILURE(run(QStringLiteral("Delete From Settings Where Setting_id = 147")));
    logIn("Admin");
    const QString stored = QStringLiteral("Select Setting_value From Settings Where Setting_id = 147 And User_ID = 0");
    // The placeholder takes a complete SQL literal, quotes included, so the same text can carry a
    // string, a number or Null.
    const QString row = QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, "
                                       "User_ID) Values (147, 'iHijriAdjust', %1, 0, 0)");
    ASSERT_TRUE(exec(row.arg(QStringLiteral("'1'")))) << errorMessage().toStdString();
    const struct
    {
        // Stricter than for the dated rows, where a fraction is cut to its whole part: here '1.5'
        // and 0.5 are refused although the whole part would be within the range. Values come both
        // as text and as numbers, since the setting may be written either way.
        const char *sql, *shown;
    } refused[] = {{"'3'", "3"}, {"'-3'", "-3"}, {"'99999999999'", "99999999999"}, {"'1.5'", "1.5"}, {"'one'", "one"},
                   {"7", "7"},   {"0.5", "0.5"}};
    for (const auto &v : refused) {
        const QString updated =
            QStringLiteral("Update Settings Set Setting_value = %1 Where Setting_id = 147").arg(QLatin1String(v.sql));
        // A replacement drops the stored row and writes a new one, so it must be judged by the
        // value it brings, just as the update is.
        const QString replaced = QStringLiteral("Replace Into Settings (Setting_id, Setting_name, Setting_value, "
                                                "Dept_ID, User_ID) Values (147, 'iHijriAdjust', %1, 0, 0)")
                                     .arg(QLatin1String(v.sql));
        for (const QString &statement : {updated, replaced}) {
            EXPECT_FALSE(exec(statement)) << statement.toStdString();
            // The third argument adds the setting's name to the refusal, because a table as
            // general as Settings would not tell the user which value was wrong.
            EXPECT_TRUE(errorMessage().contains(days::StoredAdjustRefusal(
                QStringLiteral("Settings"), QString::fromLatin1(v.shown), QStringLiteral("iHijriAdjust"))))
                << statement.toStdString() << ": " << errorMessage().toStdString();
            // Checked after each statement and not once at the end, so a failure points to the
            // statement that changed the value.
            EXPECT_EQ(db->execute(stored).rows.value(0).value(0).toString(), QStringLiteral("1"));
        }
    }
    // Covers the lower limit, a text with a leading space, a number that is not quoted, and Null,
    // which stands for no adjustment.
    for (const char *allowed : {"'-2'", "' 2'", "0", "Null"}) {
        const QString statement =
            QStringLiteral("Update Settings Set Setting_value = %1 Where Setting_id = 147").arg(QLatin1String(allowed));
        EXPECT_TRUE(exec(statement)) << statement.toStdString() << ": " << errorMessage().toStdString();
    }
}

// ---- every conflict form, by its effect --------------------------------------

// Each statement that can delete or overwrite a row through a conflict clause,
// tried by users who hold one mix of rights each on the credit cards list (and
// nothing anywhere else), and by the administrator on the doctors, whose rows
// only their own method deletes. A refused statement leaves every table as it
// was; an allowed one does what it says.
class ConflictFormsOnServer : public WriteRuleOnServer
{
protected:
    // The bits of the Features column, so a mix can be granted by storing it as it is and compared
    // with a plain mask.
    enum Rights { Open = 1, Add = 2, Edit = 4, Delete = 8 };
    static constexpr int FirstUser = 600;
    // Open is left out because the grant adds it. Add | Delete is 10: that user has the id 610,
    // the name "mix10" and stored features of 11. The mixes separate Delete from Edit, so a form
    // that asked for the wrong one of the two would show.
    static constexpr int Mixes[] = {Add, Edit, Add | Delete, Edit | Delete, Add | Edit};

    static QString userName(int mix) { return QStringLiteral("mix%1").arg(mix); }

    // Takes the place of the base fixture's SetUp and does not call it: patient 900, his bill and
    // the users nobody, clinics and clerk do not exist in these tests.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDatabase());
        // The license numbers act as markers. The replacing inserts below leave License_id out, so
        // a doctor who was deleted and written again would have lost his.
        ASSERT_NO_FATAL_FAILURE(
            run(QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e, License_id) Values (2, 'د', 'Dr Two', "
                               "'LIC-2'), (3, 'د', 'Dr Three', 'LIC-3')")));
        QSet<QString> keys = {QStringLiteral("Settings_General")};
        for (const TableWriters::Row &row : TableWriters::All())
            keys.unite(QSet<QString>(row.keys.begin(), row.keys.end()));
        QMap<QString, int> users;
        for (const int mix : Mixes) {
            users.insert(userName(mix), FirstUser + mix);
            for (const QString &key : keys) {
                // The mix is given on two keys and 0 is listed for all others. The zeros are
                // needed because a key without an entry would be allowed.
                const bool held = key == QLatin1String("List_Credit_Card") || key == QLatin1String("Settings_General");
                ASSERT_NO_FATAL_FAILURE(grant(FirstUser + mix, key, held ? Open | mix : 0));
            }
        }
        ASSERT_NO_FATAL_FAILURE(startServer(users));
    }

    // Gives each case the same two cards, whatever an allowed form before it did: a replacement
    // can leave 501 alone with a new name and 502 gone. It works directly on the database and so
    // needs no rights.
    void resetCards()
    {
        ASSERT_NO_FATAL_FAILURE(run(QStringLiteral(
            "Delete From LCreditCard Where Item_id >= 500;"
            "Insert Into LCreditCard (Item_id, Name_a, Name_e) Values (501, 'أ', 'kept'), (502, 'ب', 'other')")));
    }
    QString card(int id)
    {
        const sql::SqlResult r = db->execute(QStringLiteral("Select Name_e From LCreditCard Where Item_id = ?"), {id});
        // A missing row gives "(none)", so a deleted card cannot be mistaken for one with an empty
        // name.
        return r.rows.isEmpty() ? QStringLiteral("(none)") : r.rows[0].value(0).toString();
    }
};

TEST_F(ConflictFormsOnServer, EachFormNeedsTheRightsOfItsEffect)
{
    const struct
    {
        const char *form;
        const char *statement; // on the credit cards list, over 501 'kept' and 502 'other'
        // Follows what the form can do to stored rows and not its first word. Update Or Replace
        // moves 502 onto 501, which deletes 501 and leaves 'other' there, so it takes Edit and
        // Delete. Do Nothing can just add, so Add is enough and 'kept' stays.
        int needs; // the rights its effect takes
        int changed; // the row it then changes, and
        const char *name; // the name it leaves there
    } cases[] = {
        {"replace into", "Replace Into LCreditCard (Item_id, Name_a, Name_e) Values (501, 'r', 'replaced')",
         Add | Delete, 501, "replaced"},
        {"insert or replace",
         "Insert Or Replace Into LCreditCard (Item_id, Name_a, Name_e) Values (501, 'r', 'replaced')", Add | Delete,
         501, "replaced"},
        {"with, replace into",
         "With x As (Select 1) Replace Into LCreditCard (Item_id, Name_a, Name_e) Values (501, 'with-repl', "
         "'with-repl')",
         Add | Delete, 501, "with-repl"},
        {"with recursive, insert or replace",
         "With Recursive x(n) As (Select 501) Insert Or Replace Into LCreditCard (Item_id, Name_a, Name_e) Select n, "
         "'r', 'recursive' From x",
         Add | Delete, 501, "recursive"},
        {"comments between the words",
         "Insert /* a */ Or -- b\n Replace Into LCreditCard (Item_id, Name_a, Name_e) Values (501, 'r', 'commented')",
         Add | Delete, 501, "commented"},
        {"update or replace", "Update Or Replace LCreditCard Set Item_id = 501 Where Item_id = 502", Edit | Delete, 501,
         "other"},
        {"with, update or replace",
         "With x As (Select 502 As i) Update Or Replace LCreditCard Set Item_id = 501 Where Item_id In (Select i "
         "From x)",
         Edit | Delete, 501, "other"},
        {"on conflict do update",
         "Insert Into LCreditCard (Item_id, Name_a, Name_e) Values (501, 'r', 'r') On Conflict (Item_id) Do Update "
         "Set Name_e = 'upserted'",
         Add | Edit, 501, "upserted"},
        {"on conflict do nothing",
         "Insert Into LCreditCard (Item_id, Name_a, Name_e) Values (501, 'r', 'r') On Conflict Do Nothing", Add, 501,
         "kept"},
    };
    for (const int mix : Mixes) {
        // The temporary byte array lives until the end of this full expression, so the pointer is
        // valid for the length of the call and must not be kept.
        logIn(userName(mix).toLatin1().constData());
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 by %2").arg(QString::fromLatin1(c.form), userName(mix)).toStdString());
            // Comes before the snapshot, or the reset itself would look like a write of the
            // refused statement.
            ASSERT_NO_FATAL_FAILURE(resetCards());
            const QString before = everything();
            // Every needed bit has to be held. For Replace Into, which needs 2 + 8 = 10, the mix
            // Add | Edit is 6, and 6 & 10 gives 2, so it is refused; Add | Delete gives 10 and
            // passes.
            const bool allowed = (mix & c.needs) == c.needs;
            EXPECT_EQ(exec(QString::fromUtf8(c.statement)), allowed) << errorMessage().toStdString();
            if (allowed) {
                // An allowed statement must also have had its effect, since an accepted call that
                // wrote nothing would otherwise pass.
                EXPECT_EQ(card(c.changed), QString::fromLatin1(c.name));
            } else {
                const QString why = errorMessage();
                EXPECT_TRUE(why.contains(QStringLiteral("You do not have permission to do this task")))
                    << why.toStdString();
                // Nothing may remain of a refused form, not even the deletion half of a
                // replacement.
                EXPECT_EQ(everything(), before) << "nothing was written";
            }
        }
    }
}

// A table may replace rows on its own, its constraints declared On Conflict
// Replace, and a trigger may write where the statement does not: the
// created database holds neither, so a plain insert is only an insert.
// The rows of Settings are judged one by one as they are written; a replace
// drops the stored row unseen by the delete's judge, so the insert that
// finds its row there is judged as the edit it makes: Add and Edit of the
// settings screen.
TEST_F(ConflictFormsOnServer, ASettingReplacedTakesTheRightToEditIt)
{
    // Reads the stored value directly, so the check does not rely on what the logged-in user may
    // see.
    const auto storage = [&] {
        return db->execute(QStringLiteral("Select Setting_value From Settings Where Setting_id = 2 And User_ID = 0"))
            .rows.value(0)
            .value(0)
            .toString();
    };
    ASSERT_NO_FATAL_FAILURE(
        run(QStringLiteral("Delete From Settings Where Setting_id = 2;"
                           "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, "
                           "User_ID) Values (2, 'Storage path', '/kept', 0, 0)")));
    for (const int mix : Mixes) {
        SCOPED_TRACE(userName(mix).toStdString());
        logIn(userName(mix).toLatin1().constData());
        // Of the five mixes only Add | Edit, 6, passes. Add | Delete, which is enough to replace a
        // credit card, is refused here, because this table's rows are judged by the edit they
        // undergo.
        const bool allowed = (mix & (Add | Edit)) == (Add | Edit);
        EXPECT_EQ(
            exec(QStringLiteral("Replace Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
                                "Values (2, 'Storage path', '/elsewhere', 0, 0)")),
            allowed);
        EXPECT_EQ(storage(), allowed ? QStringLiteral("/elsewhere") : QStringLiteral("/kept"));
        // Puts the value back for the next user. Without it the one allowed replacement would
        // leave '/elsewhere' behind for whoever comes after him.
        ASSERT_NO_FATAL_FAILURE(
            run(QStringLiteral("Update Settings Set Setting_value = '/kept' Where Setting_id = 2")));
    }
}

TEST_F(ConflictFormsOnServer, NoTableOfTheDatabaseReplacesRowsOnItsOwn)
{
    // Rows without SQL are the indexes SQLite makes by itself for keys and unique columns; they
    // have no text to search.
    const sql::SqlResult r =
        db->execute(QStringLiteral("Select type, name, sql From sqlite_master Where sql Is Not Null"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_GT(r.rows.size(), 50);
    // Allows any white space between the two words, since SQLite keeps a declaration's text as it
    // was written, line breaks included.
    static const QRegularExpression onConflict(QStringLiteral("\\bON\\s+CONFLICT\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QVariantList &row : r.rows) {
        // The judging of a replacement reads the client's own statement, and a trigger's or a
        // constraint's replacing would not appear in it. Adding either to the schema would take
        // away what the rule relies on.
        EXPECT_NE(row.value(0).toString(), QStringLiteral("trigger")) << row.value(1).toString().toStdString();
        EXPECT_FALSE(onConflict.match(row.value(2).toString()).hasMatch()) << row.value(1).toString().toStdString();
    }
}

TEST_F(ConflictFormsOnServer, NoFormReplacesARowOnlyItsOwnMethodDeletes)
{
    const QString refusal = WriteRule::DeletedByServerText(QStringLiteral("Doctors"));
    // The updates change a name and no key, yet are refused as deletions: with Or Replace any
    // uniqueness conflict would delete the other row, and the rule goes by the form and not by
    // whether a conflict exists.
    const char *statements[] = {
        "Replace Into Doctors (Doctor_id, Name_a, Name_e) Values (2, 'د', 'Dr Two')",
        "Insert Or Replace Into Doctors (Doctor_id, Name_a, Name_e) Values (2, 'د', 'Dr Two')",
        "With x As (Select 1) Replace Into Doctors (Doctor_id, Name_a, Name_e) Values (2, 'د', 'Dr Two')",
        "With x As (Select 2 As i) Insert Or Replace Into Doctors (Doctor_id, Name_a, Name_e) Select i, 'د', 'x' "
        "From x",
        "Update Or Replace Doctors Set Name_e = 'Dr Three' Where Doctor_id = 2",
        "With x As (Select 2 As i) Update Or Replace Doctors Set Name_e = 'x' Where Doctor_id In (Select i From x)",
    };
    // The administrator is used because no missing right can then explain a refusal.
    logIn("Admin");
    const QString before = everything();
    for (const char *statement : statements) {
        EXPECT_FALSE(exec(QString::fromUtf8(statement))) << statement;
        EXPECT_TRUE(errorMessage().contains(refusal)) << statement << ": " << errorMessage().toStdString();
    }
    // The services, their groups, the companies and their contracts likewise:
    // their own methods first look for the bills and contracts naming them.
    const struct
    {
        // The replacements take their values from the table's own rows, so they aim at stored keys
        // without the test having to know any.
        const char *table, *statement;
    } others[] = {
        {"Proc_b", "Replace Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Select Proc_id, Group_id, Name_a, 'x' "
                   "From Proc_b Limit 1"},
        {"Proc_b", "Delete From Proc_b"},
        {"Proc_a", "With g As (Select Item_id From Proc_a Limit 1) Insert Or Replace Into Proc_a (Item_id, Name_a, "
                   "Name_e) Select Item_id, 'x', 'x' From g"},
        {"Company", "Delete From Company"},
        {"company_Contracts", "Delete From company_Contracts"},
    };
    for (const auto &o : others) {
        EXPECT_FALSE(exec(QString::fromUtf8(o.statement))) << o.statement;
        // The reason has to name the table concerned, so it is built anew for each entry.
        EXPECT_TRUE(errorMessage().contains(WriteRule::DeletedByServerText(QString::fromLatin1(o.table))))
            << o.statement << ": " << errorMessage().toStdString();
    }
    // Nor through a trigger, whose body would run in another statement: no
    // client's SQL makes one.
    EXPECT_FALSE(exec(QStringLiteral("Create Temp Trigger t_replace After Insert On LNational Begin Replace Into "
                                     "Doctors (Doctor_id, Name_a, Name_e) Values (2, 'د', 'trigger'); End")));
    EXPECT_EQ(everything(), before) << "no doctor was replaced";
    // The marker is still there, so doctor 2 is the row first written and not one put back with
    // the same names.
    EXPECT_EQ(db->execute(QStringLiteral("Select License_id From Doctors Where Doctor_id = 2")).rows.value(0).value(0),
              QVariant(QStringLiteral("LIC-2")));
    // An upsert that edits his names is the edit his list makes.
    EXPECT_TRUE(exec(QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (2, 'د', 'x') On "
                                    "Conflict (Doctor_id) Do Update Set Name_e = 'Dr Second'")))
        << errorMessage().toStdString();
    // Both halves matter: the new name shows that the upsert took effect, and the license, which
    // the statement never mentions, shows that it edited the stored row and did not replace it.
    EXPECT_EQ(db->execute(QStringLiteral("Select Name_e || '/' || License_id From Doctors Where Doctor_id = 2"))
                  .rows.value(0)
                  .value(0),
              QVariant(QStringLiteral("Dr Second/LIC-2")));
}

} // namespace
