// Exact money through SQL, the ARABIC_CI_AI collation and the T-SQL LIKE, the
// built-in routines and the database commands on the data folder.
#include "SchemaDatabase.h"
#include "platform/base/Currency.h"
#include "platform/sql/ArabicFold.h"
#include "platform/sql/SqlRoutines.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace sql;

namespace {

// Checks the SQL engine by sending it SQL text and comparing the rows and typed values that come
// back, with direct calls to the comparing, matching and date functions beside it. GoogleTest
// builds a new fixture for each test, so home and db are new each time and a test inserts the rows
// it counts. Statements that must succeed go through run, which reports the SQL text with the
// error; those expected to fail call db->execute themselves, as run would count the refusal as a
// test failure. The Routines test needs no database and stands outside the fixture.
class EngineTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use db without
    // checking it for null.
    void SetUp() override
    {
        QString error;
        db = sqltest::openSchemaDatabase(home, &error);
        ASSERT_TRUE(db) << error.toStdString();
    }
    // The check is an EXPECT because an ASSERT can't stand in a function that returns a value; a
    // failed result still goes back to the caller.
    SqlResult run(const QString &tsql, const QVariantList &params = {})
    {
        SqlResult r = db->execute(tsql, params);
        EXPECT_TRUE(r.ok) << tsql.toStdString() << " -> " << r.error.toStdString();
        return r;
    }
    // The one id fills both File_id and Cust_id, so callers keep it distinct among the rows
    // present.
    void addCustomer(int id, const QString &name)
    {
        run("Insert Into Customers (File_type, File_id, Cust_id, Cust_name) Values (1, ?, ?, ?)", {id, id, name});
    }
    // Declared before db: members are destroyed in reverse order, so the connection is closed
    // before its home goes.
    testsupport::TempHome home;
    std::unique_ptr<SqlConnection> db;
};

TEST_F(EngineTest, MoneyArithmeticComparesAfterRounding)
{
    run("Insert Into Bills_a (Bill_type, Bill_id, Total_cost, Co_disc, Pat_disc, Amount) Values (1, 1, 0.3, 0.1, 0.2, 0)");
    // In binary doubles 0.3 - 0.1 - 0.2 leaves about -2.8e-17, which is less than 0 and would
    // count this row; exact money gives 0, so none is counted.
    const SqlResult r = run("Select Count(*) From Bills_a Where (Total_cost - Co_disc - Pat_disc < Amount)");
    EXPECT_EQ(r.rows[0][0].toInt(), 0);
    // The same leftover would make this equality false and the count 0.
    const SqlResult eq = run("Select Count(*) From Bills_a Where Total_cost - Co_disc - Pat_disc = 0");
    EXPECT_EQ(eq.rows[0][0].toInt(), 1);
}

TEST_F(EngineTest, MoneySumIsExactAndTypedAsMoney)
{
    const char *amounts[] = {"0.1", "0.2", "-0.3"};
    int id = 0;
    for (const char *a : amounts)
        run("Insert Into Vouchers (Trans_type, Trans_id, Credits) Values (0, ?, ?)",
            {++id, QVariant::fromValue(*Currency::parse(QString(a)))});
    const SqlResult r = run("Select Sum(Credits) As The_Sum_Amount From Vouchers");
    ASSERT_EQ(r.columns.size(), 1);
    // SQLite itself declares no type for an expression such as a Sum, so the engine has to supply
    // MONEY for the result to be read as Currency.
    EXPECT_EQ(r.columns[0].declaredType, "MONEY");
    EXPECT_EQ(r.rows[0][0].value<Currency>(), Currency(0));
    EXPECT_EQ(r.rows[0][0].value<Currency>().raw(), 0);
    // No rows: SUM is NULL, as the lookups expect.
    EXPECT_FALSE(run("Select Sum(Credits) From Vouchers Where Trans_id > 99").rows[0][0].isValid());
    // A sum of many tenths stays exact.
    for (int i = 0; i < 1000; ++i)
        run("Insert Into Vouchers (Trans_type, Trans_id, Debits) Values (1, ?, 0.1)", {i});
    // Adding the double 0.1 a thousand times gives about 99.9999999999986, not 100. Trans_type 1
    // keeps these rows apart from the three credits above.
    EXPECT_EQ(run("Select Sum(Debits) From Vouchers Where Trans_type = 1").rows[0][0].value<Currency>(), Currency(100));
}

TEST_F(EngineTest, NamesDifferingInCaseDiacriticsTatweelOrHamzaAreEqual)
{
    struct Pair
    {
        const char16_t *a;
        const char16_t *b;
    };
    // The first text of a pair is stored and the second is searched for, so the plain spelling has
    // to find the marked one.
    const Pair same[] = {
        {u"Ahmad", u"AHMAD"},
        {u"José", u"jose"},
        {u"\u0623\u062D\u0645\u062F", u"\u0627\u062D\u0645\u062F"}, // alef with hamza above
        {u"\u0625\u064A\u0645\u0627\u0646", u"\u0627\u064A\u0645\u0627\u0646"}, // alef with hamza below
        {u"\u0622\u0645\u0646\u0629", u"\u0627\u0645\u0646\u0629"}, // alef with madda
        {u"\u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F", u"\u0645\u062D\u0645\u062F"}, // diacritics
        {u"\u0645\u062D\u0640\u0640\u0645\u062F", u"\u0645\u062D\u0645\u062F"}, // tatweel
    };
    int id = 0;
    for (const Pair &p : same) {
        const QString a = QString::fromUtf16(p.a), b = QString::fromUtf16(p.b);
        SCOPED_TRACE(a.toStdString());
        EXPECT_EQ(arabicCompare(a, b), 0);
        addCustomer(++id, a);
        // The comparison above calls the function directly; this one shows that the column's own
        // collation agrees with it.
        EXPECT_EQ(run("Select Count(*) From Customers Where Cust_name = ?", {b}).rows[0][0].toInt(), 1);
        // The last two pairs search for the same plain name: with the earlier row still there, the
        // last count would be 2. It also frees the ids used again below.
        run("Delete From Customers");
    }
    // Guards against folding so much that different names become equal: these two differ in their
    // first letter.
    EXPECT_NE(arabicCompare(u"\u0645\u062D\u0645\u062F", u"\u0627\u062D\u0645\u062F"), 0);
    // They sort together.
    addCustomer(1, QString::fromUtf16(u"\u0628\u0627\u0633\u0645"));
    addCustomer(2, QString::fromUtf16(u"\u0623\u062D\u0645\u062F"));
    addCustomer(3, QString::fromUtf16(u"\u0627\u062D\u0645\u062F"));
    addCustomer(4, QString::fromUtf16(u"\u0622\u062F\u0645"));
    // By bare code points the order would be 4,2,3,1, as alef with madda comes before alef with
    // hamza and plain alef. Folded, 2 and 3 are equal and fall back to Cust_id, 4 follows by its
    // second letter, and 1 starts with the next letter, beh.
    const SqlResult sorted = run("Select Cust_id From Customers Order By Cust_name, Cust_id");
    QStringList order;
    for (const auto &row : sorted.rows)
        order << row[0].value<Currency>().toPlainString();
    EXPECT_EQ(order.join(','), "2,3,4,1");
}

TEST_F(EngineTest, UniqueIndexOnTextCollidesOnFoldedNames)
{
    run("Insert Into secUsers (User_id, Parent_id, User_name) Values (1, 0, ?)",
        {QString::fromUtf16(u"\u0623\u062D\u0645\u062F")});
    // The name differs from the first by a missing hamza and an added tatweel, both folded away.
    // User_id is different, so it can't be what collides.
    const SqlResult dup = db->execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (2, 0, ?)",
                                      {QString::fromUtf16(u"\u0627\u062D\u0645\u0640\u062F")});
    EXPECT_FALSE(dup.ok);
    EXPECT_TRUE(dup.error.contains("UNIQUE")) << dup.error.toStdString();
}

TEST_F(EngineTest, LikeFoldsAndKnowsTsqlClasses)
{
    struct Case
    {
        const char16_t *pattern;
        const char16_t *text;
        bool match;
    };
    // An underscore takes exactly one character, so "ab_d" refuses "abd". Classes fold too: the B
    // of "Bob" lies in a-c, so "[^a-c]%" refuses it. A percent sign in brackets is literal, so
    // "100[%]" refuses "1000".
    const Case cases[] = {
        {u"\u0627\u062D\u0645\u062F%", u"\u0623\u062D\u0645\u062F \u0639\u0644\u064A", true},
        {u"%\u0645\u062D\u0645\u062F", u"\u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F", true},
        {u"ab_d", u"ABCD", true},
        {u"ab_d", u"abd", false},
        {u"[a-c]%", u"Bob", true},
        {u"[^a-c]%", u"Bob", false},
        {u"[xyz]1", u"y1", true},
        {u"100[%]", u"100%", true},
        {u"100[%]", u"1000", false},
        {u"%a%b%", u"xxaxxbxx", true},
        {u"%a%b%", u"xxbxxaxx", false},
        {u"", u"", true},
    };
    for (const Case &c : cases) {
        const QString p = QString::fromUtf16(c.pattern), t = QString::fromUtf16(c.text);
        EXPECT_EQ(tsqlLike(p, t), c.match) << p.toStdString() << " ~ " << t.toStdString();
    }
    addCustomer(1, QString::fromUtf16(u"\u0623\u062D\u0645\u062F"));
    addCustomer(2, "Omar");
    // The same folding through the SQL operator, with the pattern written in the statement: plain
    // alef finds the name stored with hamza.
    EXPECT_EQ(run(QString::fromUtf16(u"Select Cust_id From Customers Where Cust_name Like '\u0627\u062D\u0645\u062F%'"))
                  .rows.size(),
              1);
    EXPECT_EQ(run("Select Cust_id From Customers Where Cust_name Like 'OM%'").rows.size(), 1);
    EXPECT_EQ(run("Select Cust_id From Customers Where Cust_name Not Like 'OM%'").rows.size(), 1);
}

TEST(Routines, TimeAndDateTexts)
{
    struct Case
    {
        QVariant got;
        const char16_t *expected;
    };
    // Times are hours * 100 + minutes (930 is 09:30) or minutes since midnight (570 = 9 * 60 +
    // 30). A second argument of 1 gives the 12-hour form, with the suffix in the language of the
    // third. Day 1 is Saturday, so day 8 is out of range and gives an empty text.
    const Case cases[] = {
        {routines::intToTimeStr(930, 0, 0), u"09:30"},
        {routines::intToTimeStr(1345, 1, 0), u"01:45p"},
        {routines::intToTimeStr(1130, 1, 1), u"11:30\u0635"},
        {routines::intToTimeStr(0, 1, 0), u""},
        {routines::minIndexToTimeStr(570, 0, 0), u"09:30"},
        {routines::minIndexToTimeStr(780, 1, 0), u"01:00p"},
        {routines::intToDateStr(20261205, 0), u"05/12/2026"},
        {routines::intToDateStr(20261205, 1), u"2026/12/05"},
        {routines::intToDateStr(20261205, 2), u"20261205"},
        {routines::dayName(1, 1), u"\u0627\u0644\u0633\u0628\u062A"},
        {routines::dayName(8, 0), u""},
        {routines::dateDayName(20261205, 0, 0), u"Saturday"},
        {routines::dateDayName(14450901, 1, 0), u"Monday"}, // 1 Ramadan 1445 = 11 March 2024
    };
    // An invalid QVariant also turns into an empty text, so results that must be null are checked
    // with isValid below.
    for (const Case &c : cases)
        EXPECT_EQ(c.got.toString(), QString::fromUtf16(c.expected));
    EXPECT_FALSE(routines::intToTimeStr(1345, 1, 2).isValid()); // no suffix for that language
    EXPECT_FALSE(routines::dateDayNo(20260231, 0).isValid()); // no such date
    // This day number is 11 March 2024, the same day as the Ramadan row above.
    EXPECT_EQ(routines::hijriToJulianDay(1445, 9, 1), 2460381);
    EXPECT_EQ(routines::hijriToJulianDay(1445, 2, 30), 0); // even months have 29 days
}

TEST_F(EngineTest, DatabaseCommandsWorkOnTheDataFolder)
{
    const QString data = home.file("Data");
    db->setDataFolder(data);
    // The Windows path in Filename is not where the file goes: it is made in the data folder,
    // named after the database. Use takes effect inside the batch, so T is created in Branch.
    const SqlResult created = db->executeBatch(
        "Create Database [Branch] On Primary (Name=[Branch], Filename = 'C:\\x\\Branch.mdf')  COLLATE Arabic_CI_AI; "
        "Use [Branch]; Create Table T (A VarChar(10)); SET ANSI_NULLS ON;"
        "If EXists( select * from sys.objects  where type='fn' and name='DayName' ) drop Function DayName;"
        "CREATE FUNCTION DayName (@DayNo int, @RightLeft int) RETURNS varchar(10) AS BEGIN RETURN '' END");
    ASSERT_TRUE(created.ok) << created.error.toStdString();
    EXPECT_EQ(db->databaseName(), "Branch");
    EXPECT_TRUE(QFile::exists(data + "/Branch.db"));
    EXPECT_EQ(db->tableNames(), QStringList{"T"});
    const SqlResult dbs = run("sp_databases");
    ASSERT_EQ(dbs.columns.value(0).name, "DATABASE_NAME");
    QStringList names;
    for (const auto &row : dbs.rows)
        names << row[0].toString();
    EXPECT_EQ(names, QStringList({"Branch", "Clinic"}));
    EXPECT_FALSE(db->execute("Create Database [Branch]").ok); // exists already
    EXPECT_FALSE(db->execute("Use [Nowhere]").ok);
    // From the Data folder this name would lead to escape.db in home, which is where the next
    // check looks.
    EXPECT_FALSE(db->execute("Create Database [../escape]").ok); // stays in the data folder
    EXPECT_FALSE(QFile::exists(home.file("escape.db")));
    // The refused commands leave the connection on the database it had.
    EXPECT_EQ(db->databaseName(), "Branch");
    run("Use [Clinic]");
    // Shows the connection is back on the full schema and not on Branch with its single table. The
    // number has to follow the schema when a table is added or dropped.
    EXPECT_EQ(db->tableNames().size(), 85);
    const SqlResult backup = db->execute("BACKUP DATABASE [Clinic] TO DISK = 'x'");
    EXPECT_FALSE(backup.ok); // no backup hook on this connection
}

} // namespace
