// The connection's lookups, scripts and settings against a real database file,
// with their answers for no row, Null, a closed connection and errors.
#include "toolkit/data/TvelAdoConnection.h"

#include "platform/base/Currency.h"
#include "platform/base/ProgramHome.h"
#include "tests/support/TestSupport.h"
#include "toolkit/data/AdoErrorLog.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Gives each test its own temporary home with a new database and the same starting rows, so tests
// may change data freely.
class AdoConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first, because the error log takes its folder and the start of its file name
        // from here. logText then reads this test's own file.
        ProgramHome::set(home.path(), QStringLiteral("TestProg"));
        ASSERT_TRUE(conn.Open(home.file(QStringLiteral("Data/Test.db")), true)) << conn.ErrorMessage().toStdString();
        // The three customers cover a plain name, a Null name and the text "0", and their debits
        // add up to exactly zero. Codes has a text key and a Bit field for GetNextID, and Settings
        // has a key of three fields, two of which default to 0.
        ASSERT_TRUE(conn.Exec(QStringLiteral(
            "Create Table Customers (Cust_id Money Not Null, Cust_name VarChar(60), Debits Money Default 0,"
            " Primary Key (Cust_id));"
            "Create Table Codes (Code VarChar(10) Not Null, Grp Integer, Flag Bit Default 0, Primary Key (Code));"
            "Create Table Nums (Id Integer Not Null, Grp Integer, Amount Money, Primary Key (Id));"
            "Create Table Settings (Setting_id Integer Not Null, Setting_name VarChar(50),"
            " Setting_value VarChar(128), Dept_ID Integer Default 0, User_ID Integer Default 0,"
            " Primary Key (Setting_id, Dept_ID, User_ID));"
            "Insert Into Customers (Cust_id, Cust_name, Debits) Values (1, 'Ahmad', 0.1);"
            "Insert Into Customers (Cust_id, Cust_name, Debits) Values (2, Null, 0.2);"
            "Insert Into Customers (Cust_id, Cust_name, Debits) Values (3, '0', -0.3);")))
            << conn.ErrorMessage().toStdString();
    }

    // Gives an empty string if nothing has been logged today.
    QString logText() const
    {
        QFile f(AdoErrorLogFile(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared before conn, so the connection is destroyed before the temporary folder that holds
    // its database.
    testsupport::TempHome home;
    TvelAdoConnection conn;
};

TEST_F(AdoConnectionTest, LookupAnswersForRowNullNoRowAndClosed)
{
    EXPECT_EQ(conn.DLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"), QStringLiteral("Cust_id = 1")),
              QVariant(QStringLiteral("Ahmad")));
    // No row and Null both give the integer 0, not Null and not "".
    for (const char *criteria : {"Cust_id = 0", "Cust_id = 2"}) {
        const QVariant v =
            conn.DLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"), QString::fromLatin1(criteria));
        EXPECT_TRUE(v.isValid()) << criteria;
        EXPECT_EQ(v.toInt(), 0) << criteria;
        // toInt() would also give 0 for a text, so the type check is what proves that the answer
        // is a number.
        EXPECT_NE(v.metaType().id(), QMetaType::QString) << criteria;
    }
    // The first row alone is made: a value the second row would fail on is
    // never made (the rows of a whole table are not held for one value).
    EXPECT_EQ(conn.DLookup(QStringLiteral("Customers"),
                           QStringLiteral("Case When Cust_id = 1 Then Cust_name Else json('no json') End"), QString()),
              QVariant(QStringLiteral("Ahmad")))
        << conn.ErrorMessage().toStdString();
    // json() fails on that text, so an empty message shows that the second row was not evaluated.
    EXPECT_TRUE(conn.ErrorMessage().isEmpty());
    // Bound parameters keep outside text out of the SQL.
    EXPECT_EQ(
        conn.DCount(QStringLiteral("Customers"), QStringLiteral("Cust_name = ?"), {QStringLiteral("x' Or 1=1 Or 'x")}),
        0);
    // The same criteria with the real name finds one row, so the 0 above comes from the value and
    // not from a parameter that failed to bind.
    EXPECT_EQ(conn.DCount(QStringLiteral("Customers"), QStringLiteral("Cust_name = ?"), {QStringLiteral("Ahmad")}), 1);

    // On a closed connection the lookups and GetNextID give an invalid QVariant, unlike the valid
    // 0 for a missing row. DCount still gives 0 and DSum the text "0", so these two cannot tell a
    // closed connection from an empty table.
    conn.Close();
    EXPECT_FALSE(conn.DLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"), QString()).isValid());
    EXPECT_FALSE(conn.DMax(QStringLiteral("Nums"), QStringLiteral("Id"), QString()).isValid());
    EXPECT_EQ(conn.DCount(QStringLiteral("Customers"), QString()), 0);
    EXPECT_EQ(conn.DSum(QStringLiteral("Customers"), QStringLiteral("Debits"), QString()),
              QVariant(QStringLiteral("0")));
    EXPECT_FALSE(conn.GetNextID(QStringLiteral("Nums"), QStringLiteral("Id"), QString()).isValid());
    EXPECT_FALSE(conn.Exec(QStringLiteral("Delete From Nums")));
}

TEST_F(AdoConnectionTest, CountsSumsAndExtremes)
{
    // Criteria made only of blanks count as none, so all three customers are counted.
    EXPECT_EQ(conn.DCount(QStringLiteral("Customers"), QStringLiteral("   ")), 3);
    EXPECT_EQ(conn.DCount(QStringLiteral("Nums"), QString()), 0);
    // Nums has no rows yet, and the sum still reads as 0.
    EXPECT_EQ(conn.DSum(QStringLiteral("Nums"), QStringLiteral("Amount"), QString()).toInt(), 0);
    // Money sums are exact: 0.1 + 0.2 - 0.3 is 0, and 0.1 + 0.2 is 0.3.
    EXPECT_EQ(
        TvelAdoConnection::VariantText(conn.DSum(QStringLiteral("Customers"), QStringLiteral("Debits"), QString())),
        QStringLiteral("0"));
    // Added as binary doubles, 0.1 and 0.2 would give 0.30000000000000004. The first two customers
    // must give 0.3.
    const QVariant part =
        conn.DSum(QStringLiteral("Customers"), QStringLiteral("Debits"), QStringLiteral("Cust_id < 3"));
    EXPECT_EQ(TvelAdoConnection::VariantText(part), QStringLiteral("0.3"));
    // The Null name is left out, and "Ahmad" sorts after "0".
    EXPECT_EQ(conn.DMax(QStringLiteral("Customers"), QStringLiteral("Cust_name"), QString()),
              QVariant(QStringLiteral("Ahmad")));
    EXPECT_EQ(
        TvelAdoConnection::VariantText(conn.DMin(QStringLiteral("Customers"), QStringLiteral("Cust_id"), QString())),
        QStringLiteral("1"));
}

TEST_F(AdoConnectionTest, FailedLookupKeepsTheMessageAndLogsTheStatement)
{
    const QVariant v =
        conn.DLookup(QStringLiteral("Customers"), QStringLiteral("NoSuchField"), QStringLiteral(" Cust_id = 1 "));
    // A failed statement gives the same 0 as a missing row, so only ErrorMessage tells the two
    // apart.
    EXPECT_EQ(v, QVariant(0));
    EXPECT_FALSE(conn.ErrorMessage().isEmpty());
    // The criteria are pasted untrimmed inside the parentheses.
    EXPECT_TRUE(logText().contains(QStringLiteral(":Select Top 1 NoSuchField From Customers Where ( Cust_id = 1 )\n")))
        << logText().toStdString();
}

// The flag picks the field to read: the Arabic one when true, otherwise the last argument.
// Whatever goes wrong, the answer is an empty string.
TEST_F(AdoConnectionTest, NameLookup)
{
    struct Case
    {
        const char *criteria;
        bool rightToLeft;
        const char *arabic;
        const char *expected;
    };
    const Case cases[] = {
        {"Cust_id = 1", false, "Cust_name", "Ahmad"}, {"Cust_id = 1", true, "Cust_name", "Ahmad"},
        {"Cust_id = 3", false, "Cust_name", ""}, // stored "0" reads as nothing found
        {"Cust_id = 9", false, "Cust_name", ""}, // no row
        {"Cust_id = 1", true, "Name_a", ""}, // missing field: error, no box
    };
    for (const Case &c : cases) {
        EXPECT_EQ(conn.NameLookup(QStringLiteral("Customers"), QString::fromLatin1(c.criteria), c.rightToLeft,
                                  QString::fromLatin1(c.arabic), QStringLiteral("Cust_name")),
                  QString::fromLatin1(c.expected))
            << c.criteria << " " << c.arabic;
    }
    // This is the message of the last case, so the missing field has to stay at the end of the
    // table.
    EXPECT_TRUE(conn.ErrorMessage().contains(QStringLiteral("[Name_a]")));
}

TEST_F(AdoConnectionTest, NextIdentifiers)
{
    struct Case
    {
        const char *setup;
        const char *table;
        const char *field;
        const char *criteria;
        QVariant expected;
    };
    // The cases run in order on one database, and rows from earlier ones stay. The first two
    // therefore need empty tables, and the Grp criteria keep the later ones apart. For text keys
    // only the digits at the end are raised: B9 gives B10, C gives C1 and 99 gives 100. Number
    // keys come back as a double and text keys as text.
    const Case cases[] = {
        {"", "Nums", "Id", "", QVariant(1.0)},
        {"", "Codes", "Code", "", QVariant(QStringLiteral("1"))},
        {"Insert Into Codes (Code, Grp) Values ('B9', 1)", "Codes", "Code", "Grp = 1", QVariant(QStringLiteral("B10"))},
        {"Insert Into Codes (Code, Grp) Values ('C', 2)", "Codes", "Code", "Grp = 2", QVariant(QStringLiteral("C1"))},
        {"Insert Into Codes (Code, Grp) Values ('A4', 3)", "Codes", "Code", "Grp = 3", QVariant(QStringLiteral("A5"))},
        {"Insert Into Codes (Code, Grp) Values ('A19', 4)", "Codes", "Code", "Grp = 4",
         QVariant(QStringLiteral("A20"))},
        {"Insert Into Codes (Code, Grp) Values ('99', 5)", "Codes", "Code", "Grp = 5", QVariant(QStringLiteral("100"))},
        {"Insert Into Nums (Id, Grp) Values (7, 1)", "Nums", "Id", "Grp = 1", QVariant(8.0)},
        {"Insert Into Nums (Id, Grp) Values (20, 2)", "Nums", "Id", "Grp = 1", QVariant(8.0)},
        {"", "Nums", "Id", "Grp = 9", QVariant(1.0)},
        {"", "Customers", "Cust_id", "", QVariant(4.0)},
    };
    for (const Case &c : cases) {
        if (*c.setup) {
            ASSERT_TRUE(conn.Exec(QString::fromLatin1(c.setup))) << conn.ErrorMessage().toStdString();
        }
        // The row with Id 20 belongs to group 2, so the next number for group 1 stays 8. A group
        // without rows starts at 1.
        EXPECT_EQ(
            conn.GetNextID(QString::fromLatin1(c.table), QString::fromLatin1(c.field), QString::fromLatin1(c.criteria)),
            c.expected)
            << c.table << "." << c.field << " where " << c.criteria;
    }
    // A Bit field is no key: the empty value and an error, no box.
    EXPECT_FALSE(conn.GetNextID(QStringLiteral("Codes"), QStringLiteral("Flag"), QString()).isValid());
    EXPECT_EQ(conn.ErrorMessage(), QStringLiteral("GetNextID error: Unsupported field data type."));
}

TEST_F(AdoConnectionTest, ExecRunsUntilTheFirstFailureWithoutTransaction)
{
    // The first insert runs, the empty statement is skipped and the update fails, so the last
    // insert is not reached. Nothing is rolled back, which leaves one row in Nums.
    EXPECT_FALSE(conn.Exec(QStringLiteral("Insert Into Nums (Id, Grp) Values (1, 1); ;"
                                          " Update NoSuchTable Set X = 1; Insert Into Nums (Id) Values (2)")));
    EXPECT_EQ(conn.DCount(QStringLiteral("Nums"), QString()), 1);
    EXPECT_TRUE(conn.ErrorMessage().contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive))
        << conn.ErrorMessage().toStdString();
    // The statement is logged without the blank that stood before it in the script.
    EXPECT_TRUE(logText().contains(QStringLiteral(":Update NoSuchTable Set X = 1")));
    // A value holding ";" stays in its statement.
    EXPECT_TRUE(
        conn.Exec(QStringLiteral("Insert Into Codes (Code) Values ('a;b'); Insert Into Codes (Code) Values ('c')")));
    EXPECT_EQ(conn.DCount(QStringLiteral("Codes"), QStringLiteral("Code = 'a;b'")), 1);
}

TEST_F(AdoConnectionTest, SettingsReadWriteAndUpsert)
{
    // A missing row is written with an empty name and the default.
    EXPECT_EQ(conn.ReadSetting(99, 5).toInt(), 5);
    EXPECT_EQ(
        conn.DLookup(QStringLiteral("Settings"), QStringLiteral("Setting_value"), QStringLiteral("Setting_id = 99")),
        QVariant(QStringLiteral("5")));
    EXPECT_EQ(conn.DCount(QStringLiteral("Settings"), QStringLiteral("Setting_id = 99 And Setting_name = ''")), 1);

    // Saving fills an empty name and keeps a stored one.
    QString error;
    // The row made by the read above has an empty name, so "Answer" is filled in. The second save
    // changes the value to 43 but does not overwrite that name with "Other".
    ASSERT_TRUE(conn.SaveSetting(99, QStringLiteral("Answer"), 42, &error)) << error.toStdString();
    ASSERT_TRUE(conn.SaveSetting(99, QStringLiteral("Other"), QStringLiteral("43"), &error));
    EXPECT_EQ(conn.ReadSetting(99, 0), QVariant(QStringLiteral("43")));
    EXPECT_EQ(
        conn.DLookup(QStringLiteral("Settings"), QStringLiteral("Setting_name"), QStringLiteral("Setting_id = 99")),
        QVariant(QStringLiteral("Answer")));
    // Still one row after a read and two saves, so saving updates an existing setting and does not
    // add another.
    EXPECT_EQ(conn.DCount(QStringLiteral("Settings"), QString()), 1);

    // An empty value reads as the default; Booleans are stored as True/False.
    ASSERT_TRUE(conn.SaveSetting(3, QStringLiteral("DoBackup"), QString()));
    EXPECT_EQ(conn.ReadSetting(3, QStringLiteral("dflt")), QVariant(QStringLiteral("dflt")));
    ASSERT_TRUE(conn.SaveSetting(3, QStringLiteral("DoBackup"), false));
    // The value comes back as the text "False", not as a Boolean, even though the default passed
    // in is a Boolean.
    EXPECT_EQ(conn.ReadSetting(3, true), QVariant(QStringLiteral("False")));

    // Without a connection ReadSetting falls back on the default, while SaveSetting reports the
    // failure through its result and the error text.
    conn.Close();
    EXPECT_EQ(conn.ReadSetting(3, 7), QVariant(7));
    EXPECT_FALSE(conn.SaveSetting(3, QStringLiteral("DoBackup"), true, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AdoConnectionTest, RowLookupIntoAnArrayAndSchemaQuestions)
{
    // The caller sizes the list beforehand, and the row must have enough fields for it: three
    // places for two fields fail.
    QVariantList two(2);
    EXPECT_TRUE(conn.DLookup(QStringLiteral("Select Cust_id, Cust_name From Customers Where Cust_id = 1"), two));
    EXPECT_EQ(two.at(1), QVariant(QStringLiteral("Ahmad")));
    QVariantList three(3);
    EXPECT_FALSE(conn.DLookup(QStringLiteral("Select Cust_id, Cust_name From Customers"), three));
    EXPECT_FALSE(conn.DLookup(QStringLiteral("Select Cust_id, Cust_name From Customers Where Cust_id = 0"), two));
    // The list still held the first customer. A lookup without a row clears the values but keeps
    // the length, so old data cannot pass for a result.
    EXPECT_FALSE(two.at(0).isValid());

    EXPECT_TRUE(conn.TableExists(QStringLiteral("customers")));
    EXPECT_FALSE(conn.TableExists(QStringLiteral("Nothing")));
    // The whole text is taken as one table name, and no table is called that.
    EXPECT_FALSE(conn.TableExists(QStringLiteral("Customers] ; Drop Table Nums; --")));
    EXPECT_TRUE(conn.FieldExists(QStringLiteral("CUSTOMERS"), QStringLiteral("cust_NAME")));
    EXPECT_FALSE(conn.FieldExists(QStringLiteral("Customers"), QStringLiteral("Name_a")));

    // A failed query gives no record set at all, which differs from a record set without rows.
    const auto rows = conn.OpenRecordSet(QStringLiteral("Select * From Customers Order By Cust_id"));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->rows.size(), 3);
    EXPECT_FALSE(conn.OpenRecordSet(QStringLiteral("Select * From Nothing")).has_value());
    // The statement follows the database's own message on a line of its own.
    EXPECT_TRUE(conn.ErrorMessage().endsWith(QStringLiteral("\r\nSelect * From Nothing")));
}

// The file lies in the program's home and is named after the program, followed by year, month and
// day as eight digits.
TEST(AdoErrorLog, DailyFileNamedAfterTheProgramAndDate)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    EXPECT_EQ(AdoErrorLogFile(QDate(2026, 12, 12)), home.file(QStringLiteral("HalvoranSvr20261212.log")));
    WriteAdoErrorLog(QStringLiteral("first:Select 1"));
    WriteAdoErrorLog(QStringLiteral("second\r\nline:Select 2"));
    QFile f(AdoErrorLogFile(QDate::currentDate()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each call appends its text and one line feed. A line break inside the message is kept as it
    // is, so one entry can cover several lines.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("first:Select 1\nsecond\r\nline:Select 2\n"));
}

// The rewrite needs no open connection; it depends only on the database type that has been set.
TEST(AdoConnection, MySqlRewriteOnlyForMySql)
{
    TvelAdoConnection conn;
    const QString text = QStringLiteral("Select [Name], dbo.DayName(1,0), Count (*) From [Bills_a]");
    EXPECT_EQ(conn.FixMySQLStatement(text), text);
    conn.SetAppDBType(TvelAdoConnection::etMySQL_);
    // Brackets are dropped, the text is put in lower case and dbo.DayName becomes daynames. The
    // blank in "Count (" goes too, because by default MySQL wants the parenthesis directly after
    // the name of such a function.
    EXPECT_EQ(conn.FixMySQLStatement(text), QStringLiteral("select name, daynames(1,0), count(*) from bills_a"));
}

} // namespace
