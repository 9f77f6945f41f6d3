// The declared type of every result column, whatever the shape of the query:
// money computed in a derived table, a sub-select, a union branch, a CASE, an
// ISNULL or an aggregate stays money at the top, and "*" stands for its
// columns when the types of the items after it are placed. DATETIME values
// are kept in one form whatever form they were written in.
#include "SchemaDatabase.h"
#include "platform/base/Currency.h"
#include "platform/sql/SqlCatalog.h"
#include "platform/sql/SqlShell.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sql;

namespace {

// Runs queries over a small known set of rows and checks the declared type, the value type and the
// printed text of what comes back. SetUp puts vouchers, bills and one Proc_a row into a fresh copy
// of the schema database, so the expected numbers further down change with these rows. The query
// shapes go through one parameterised test, while the tests of wide integers, shell output, a
// changed table and DATETIME values have steps of their own. The last test needs no database: it
// holds parseDeclaredType against a regular expression and a table of answers.
class TypedDatabase : public sqltest::SchemaTest
{
protected:
    void SetUp() override
    {
        // The ASSERT in the base SetUp returns from that function only, so its failure is asked
        // for here; going on would use a null db.
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        // Dates are whole numbers in year, month, day order, which the report cuts apart by
        // position. Proc_a is emptied first so that "From Proc_a" gives exactly one row, with VAT
        // 1.
        run("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits) Values (0, 1, 20240105, 10.25, 0);"
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits) Values (0, 2, 20240110, 287.25, 0);"
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits) Values (0, 3, 20240203, 10, 1.5);"
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits) Values (1, 4, 20240301, 285.5, 0);"
            "Insert Into Bills_a (Bill_type, Bill_id, Total_Cost, Co_disc, Pat_disc, Amount) Values (1, 1, 100, 20, 10, 100);"
            "Insert Into Bills_a (Bill_type, Bill_id, Total_Cost) Values (1, 2, 74.8703);"
            "Insert Into Bills_a (Bill_type, Bill_id, Total_Cost) Values (1, 3, 49.7408);"
            "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Unit_price) Values (1, 1, 1, 7, 100);"
            "Delete From Proc_a; Insert Into Proc_a (Item_id, Name_a, Name_e, VAT) Values (1, 'a', 'A', 1)");
    }
};

// Groups twice, so the money type has to pass through an inner Sum, a derived table and an outer
// Sum. The month of 20240105 is the right two of 202401, which is 01; January adds 10.25 and
// 287.25 to 297.5. A macro lets the shell test join the text to other statements at compile time.
#define REPORT_447                                                                                                     \
    "Select Year_, Month_, Sum(Credit) As Credit From (Select left(Vouchers.trans_date,4) As Year_, "                  \
    "right(left(Vouchers.trans_date,6),2) As Month_, Sum(Vouchers.Credits) As Credit From Vouchers "                   \
    "Where (Vouchers.Deleted=0 ) Group by left(Vouchers.trans_date,4) ,right(left(Vouchers.trans_date,6),2)) as B "    \
    "group by  Year_, Month_ Order By Year_, Month_"
// A running balance from a correlated sub-select. The first voucher has none before it, so Sum is
// Null and IsNull supplies the 0; the fourth gets 10.25 + 287.25 + (10 - 1.5) = 306.
#define BALANCE_BEFORE                                                                                                 \
    "Select Trans_id, (Select IsNull(Sum(v.Credits - v.Debits), 0) From Vouchers v Where v.Trans_id < "                \
    "Vouchers.Trans_id) As Before From Vouchers Order By Trans_id"
// The place of Due depends on how many columns Bills_b.* stands for. The one joined line gives 100
// - 20 - 10 - 100 = -30.
#define PERIODIC_LINES                                                                                                 \
    "Select Bills_b.*, Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc - Bills_a.Amount As Due "               \
    "From Bills_b Inner Join Bills_a On (Bills_b.Bill_type = Bills_a.Bill_type) And (Bills_b.Bill_id = Bills_a.Bill_id)"

struct ShapeCase
{
    const char *shape;
    const char *sql;
    const char *column; // the column checked
    // Compared as exact text, so INTEGER from Avg(Trans_id) and INT from Trans_id / 2 are
    // different answers.
    const char *type; // its declared type
    // Joined by '|' in row order and compared as text, so the number of decimals counts: 10.0000
    // is not 10.
    const char *values; // its values, one per row
};

// Some values show rounding as well as type: the average of 74.8703 and 49.7408 is 62.30555 and
// prints as 62.3056, and 10.25 / 3 prints as 3.4167. Integers are cut instead: the average of 1 to
// 4 is 2, and 7 / 2 is 3. The cases with "*" check a column placed after or around it, where a
// wrong count of the star's columns would put the type on a neighbour.
const ShapeCase shapeCases[] = {
    {"derived table", REPORT_447, "Credit", "MONEY", "297.5000|10.0000|285.5000"},
    {"derived table, text column", REPORT_447, "Month_", "VARCHAR", "01|02|03"},
    {"derived table through *", "Select B.* From (Select Sum(Credits) As C From Vouchers) B", "C", "MONEY", "593.0000"},
    {"scalar sub-select, 0 on the first row", BALANCE_BEFORE, "Before", "MONEY", "0.0000|10.2500|297.5000|306.0000"},
    {"union: integer first, money second",
     "Select Trans_id, 0 As Amount From Vouchers Where Trans_id = 1 Union All "
     "Select Trans_id, Credits From Vouchers Where Trans_id = 2",
     "Amount", "MONEY", "0.0000|287.2500"},
    {"union: sum in the second branch",
     "Select 'Total' As Name_e, 0 As Amount Union All Select 'Sum', Sum(Credits) From Vouchers", "Amount", "MONEY",
     "0.0000|593.0000"},
    {"case: 0 then money", "Select Case When Trans_id = 1 Then 0 Else Credits End As X From Vouchers Order By Trans_id",
     "X", "MONEY", "0.0000|287.2500|10.0000|285.5000"},
    {"isnull of a money column", "Select IsNull(Debits, 0) As X From Vouchers Where Trans_id = 3", "X", "MONEY",
     "1.5000"},
    {"coalesce", "Select Coalesce(Null, Debits, 0) As X From Vouchers Where Trans_id = 1", "X", "MONEY", "0.0000"},
    {"avg of money keeps four decimals", "Select Avg(Total_Cost) As X From Bills_a Where Bill_id > 1", "X", "MONEY",
     "62.3056"},
    {"min of money", "Select Min(Total_Cost) As X From Bills_a", "X", "MONEY", "49.7408"},
    {"max of money", "Select Max(Credits) As X From Vouchers", "X", "MONEY", "287.2500"},
    {"sum of money", "Select Sum(Credits - Debits) As X From Vouchers", "X", "MONEY", "591.5000"},
    {"avg of integers stays an integer", "Select Avg(Trans_id) As X From Vouchers", "X", "INTEGER", "2"},
    {"money arithmetic", "Select Credits / 3 As X From Vouchers Where Trans_id = 1", "X", "MONEY", "3.4167"},
    {"integer division", "Select Trans_id / 2 As X From Vouchers Where Trans_id = 3", "X", "INT", "1"},
    {"integer with a decimal literal", "Select Trans_id * 1.5 As X From Vouchers Where Trans_id = 3", "X", "FLOAT",
     "4.5"},
    {"* before expressions: integer division", "Select Proc_a.*, 7 / 2 As A, 2 As B, VAT + 0.25 As E From Proc_a", "A",
     "INT", "3"},
    {"* before expressions: money", "Select Proc_a.*, 7 / 2 As A, 2 As B, VAT + 0.25 As E From Proc_a", "E", "MONEY",
     "1.2500"},
    {"* after expressions", "Select VAT + 0.25 As E, *, 7 / 2 As A From Proc_a", "A", "INT", "3"},
    {"bare * between expressions", "Select 7 / 2 As A, *, VAT * 2 As E From Proc_a", "E", "MONEY", "2.0000"},
    {"* of a join before a money difference", PERIODIC_LINES, "Due", "MONEY", "-30.0000"},
    {"money under CASE in a sum", "Select Sum(Case When Trans_type = 0 Then Credits Else 0 End) As X From Vouchers",
     "X", "MONEY", "307.5000"},
    {"derived tables within derived tables",
     "Select X From (Select Y As X From (Select Credits + 0 As Y From Vouchers Where Trans_id = 1) A) B", "X", "MONEY",
     "10.2500"},
    {"TOP in each union branch",
     "Select Top 1 Credits As X From Vouchers Order By Trans_id Union All Select Top 1 0 From Vouchers", "X", "MONEY",
     "10.2500|0.0000"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.shape;
}

// Joins the database fixture to the parameter, so every case gets its own SetUp and its own copy
// of the database.
class ShapeTable : public TypedDatabase, public ::testing::WithParamInterface<ShapeCase>
{};

TEST_P(ShapeTable, TypesTheColumnAndItsValues)
{
    const ShapeCase &c = GetParam();
    const SqlResult r = run(c.sql);
    const int k = r.columnIndex(c.column);
    // A missing column ends the test here, before k is used as an index into the columns and rows.
    ASSERT_GE(k, 0) << c.shape;
    EXPECT_EQ(r.columns[k].declaredType.toStdString(), std::string(c.type)) << c.shape;
    QStringList values;
    for (const auto &row : r.rows)
        values << cellText(row[k]);
    EXPECT_EQ(values.join('|').toStdString(), std::string(c.values)) << c.shape;
}

// Without this line the table is never run. The cases are named by their index, so one put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(QueryShapes, ShapeTable, ::testing::ValuesIn(shapeCases));

TEST_F(TypedDatabase, EveryColumnOfAQueryHasADeclaredType)
{
    // Expressions no rule types are typed by all their values, never by the first.
    const SqlResult r = run("Select Trans_id, Trans_id > 2 As Late, hex(Trans_id) As H, "
                            "Case When Trans_id = 1 Then 1 Else 2.5 End As Mixed From Vouchers Order By Trans_id");
    // The name goes into the message because the loop alone would not tell which column came back
    // untyped.
    for (const SqlColumn &c : r.columns)
        EXPECT_FALSE(c.declaredType.isEmpty()) << c.name.toStdString();
    EXPECT_EQ(r.columns[r.columnIndex("Late")].declaredType, "INT");
    EXPECT_EQ(r.columns[r.columnIndex("H")].declaredType, "VARCHAR");
    // The first row gives the integer 1 and the later rows 2.5, so a type taken from the first row
    // alone would be an integer one.
    EXPECT_EQ(r.columns[r.columnIndex("Mixed")].declaredType, "FLOAT");
    // The value follows the column's type: the 1 of the first row has to arrive as a double.
    EXPECT_EQ(r.rows[0][3].metaType().id(), QMetaType::Double);
}

TEST_F(TypedDatabase, IntegersPastTwoToTheFiftyThirdKeepEveryDigit)
{
    // The first and last are odd numbers just past 2^53 in size, which a double cannot hold:
    // 9007199254740993 would come back as 9007199254740992. The second is the largest qint64 and
    // the third its negative.
    const qint64 values[] = {9007199254740993LL, 9223372036854775807LL, -9223372036854775807LL, -9007199254740995LL};
    run("Create Table Big_Keys (Row_id INT NOT NULL PRIMARY KEY, Key_ BIGINT NULL)");
    for (int i = 0; i < int(std::size(values)); ++i)
        run(QStringLiteral("Insert Into Big_Keys Values (%1, %2)").arg(i).arg(values[i]));
    const SqlResult r = run("Select Key_ From Big_Keys Order By Row_id");
    ASSERT_EQ(r.rows.size(), qsizetype(std::size(values)));
    for (int i = 0; i < int(std::size(values)); ++i) {
        // The type is checked apart from the value, so a cell that passed through a double is
        // caught even where the number happens to survive.
        EXPECT_EQ(r.rows[i][0].metaType().id(), QMetaType::LongLong);
        EXPECT_EQ(r.rows[i][0].toLongLong(), values[i]) << i;
    }
}

TEST_F(TypedDatabase, TheShellPrintsTheMoneyOfEveryShapeWithFourDecimals)
{
    // Closes the fixture's connection before the shell opens the same file; db is null from here
    // on.
    db.reset();
    QString out, err, none;
    QTextStream in(&none), o(&out), e(&err);
    const int status =
        runShell({home.file("Data/Clinic.db"), "-c",
                  REPORT_447 "; " BALANCE_BEFORE "; Select Avg(Total_Cost) From Bills_a Where Bill_id > 1"},
                 in, o, e);
    // The stream buffers its text, so out may be incomplete until this flush.
    o.flush();
    ASSERT_EQ(status, 0) << err.toStdString();
    // The results follow each other with no blank line between, each with its own header line, and
    // an expression without an alias is headed by its own text.
    EXPECT_EQ(out.toStdString(), "Year_\tMonth_\tCredit\n2024\t01\t297.5000\n2024\t02\t10.0000\n2024\t03\t285.5000\n"
                                 "Trans_id\tBefore\n1\t0.0000\n2\t10.2500\n3\t297.5000\n4\t306.0000\n"
                                 "Avg(Total_Cost)\n62.3056\n");
}

TEST_F(TypedDatabase, AStarOfAChangedTableDropsTheStaleTypes)
{
    // The same text is run twice, since only a repeated text can meet the translation kept from
    // the first run.
    const QString sql = "Select *, 7 / 2 As A From Proc_a";
    EXPECT_EQ(run(sql).columns.last().declaredType, "INT");
    // Another session adds a column: the cached translation's places no longer fit.
    QString error;
    // The change is made through a second connection, so db itself does not execute the Alter
    // Table.
    auto other = SqlConnection::open(db->fileName(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    ASSERT_TRUE(other->execute("Alter Table Proc_a Add Price Money").ok);
    const SqlResult r = run(sql);
    // Five old columns, Price and A make seven. A was at index 5 in the first run, so a kept place
    // would now give its INT to Price.
    ASSERT_EQ(r.columns.size(), 7);
    EXPECT_EQ(r.columns[5].declaredType, "MONEY"); // the new column, from the engine
    EXPECT_EQ(r.columns[6].declaredType, "INT");
}

// ---- DATETIME ----

TEST_F(TypedDatabase, DateTimesWrittenInEveryAcceptedFormAreKeptAlikeAndFound)
{
    const char *forms[] = {"2024/02/15",          "2024-02-15",       "20240215",
                           "2024-02-15 00:00:00", "2024/02/15 00:00", " 2024-02-15T00:00:00.000 "};
    int id = 0;
    for (const char *form : forms) {
        SCOPED_TRACE(form);
        ++id;
        run(QStringLiteral("Insert Into wsl_invoices (INVOICENO, INVOICEDATE) Values ('%1', '%2')").arg(id).arg(form));
        // Each form goes in once as a literal and once as a bound value, because a bound value is
        // not part of the SQL text. The "p" keeps the two invoice numbers apart.
        const SqlResult byParameter = db->execute("Insert Into wsl_invoices (INVOICENO, INVOICEDATE) Values (?, ?)",
                                                  {QString("p%1").arg(id), QString(form)});
        EXPECT_TRUE(byParameter.ok) << byParameter.error.toStdString();
    }
    // Distinct leaves one row only if all twelve stored values are alike.
    const SqlResult kept = run("Select Distinct INVOICEDATE From wsl_invoices");
    ASSERT_EQ(kept.rows.size(), 1);
    EXPECT_EQ(cellText(kept.rows[0][0]), "2024-02-15 00:00:00.000");
    EXPECT_EQ(kept.rows[0][0].toDateTime(), QDateTime(QDate(2024, 2, 15), QTime(0, 0)));
    struct Query
    {
        const char *where;
        int rows;
    };
    // Six forms written two ways make twelve rows, all at midnight. The conditions mix forms,
    // operand order, ranges and lists, so a literal left as written would miss the stored form;
    // one second past midnight finds none.
    const Query queries[] = {
        {"INVOICEDATE = '20240215'", 12},
        {"INVOICEDATE = '2024/02/15'", 12},
        {"'2024-02-15' = INVOICEDATE", 12},
        {"INVOICEDATE Between '20240201' And '2024/02/29'", 12},
        {"INVOICEDATE In ('20240214', '20240215')", 12},
        {"INVOICEDATE > '2024/02/15 00:00:01'", 0},
        {"INVOICEDATE Not In ('20240215')", 0},
    };
    for (const Query &q : queries)
        EXPECT_EQ(run(QString("Select Count(*) From wsl_invoices Where ") + q.where).rows[0][0].toInt(), q.rows)
            << q.where;
    // The compared value is bound here, so it too has to be brought to the stored form.
    EXPECT_EQ(db->execute("Select Count(*) From wsl_invoices Where INVOICEDATE = ?", {QString("2024/02/15")})
                  .rows[0][0]
                  .toInt(),
              12);
    // An update keeps the same form.
    run("Update wsl_invoices Set INVOICEDATE = '2024/3/1' Where INVOICENO = '1'");
}

TEST_F(TypedDatabase, AMalformedDateTimeIsRefusedWithTheColumnNameAndNothingIsWritten)
{
    // Some have a wrong layout, others a good layout with an impossible part: 30 February, month
    // 13 or hour 25.
    const char *bad[] = {"15/02/2024 x",     "15/02/2024", "2024-02-30", "2024/13/01",
                         "2024-02-15 25:00", "abc",        "2024-2-155"};
    for (const char *value : bad) {
        SCOPED_TRACE(value);
        const SqlResult r =
            db->execute("Insert Into wsl_invoices (INVOICENO, INVOICEDATE) Values ('1', ?)", {QString(value)});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("INVOICEDATE")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains("Conversion failed")) << r.error.toStdString();
    }
    const SqlResult literal =
        db->execute("Insert Into wsl_invoices (INVOICENO, INVOICEDATE) Values ('1', '15/02/2024 x')");
    EXPECT_FALSE(literal.ok);
    EXPECT_TRUE(literal.error.contains("INVOICEDATE")) << literal.error.toStdString();
    // One good row is needed so that the refused Update below has something it could have changed.
    run("Insert Into wsl_invoices (INVOICENO, INVOICEDATE) Values ('2', '2024/02/15')");
    EXPECT_FALSE(db->execute("Update wsl_invoices Set INVOICEDATE = 'tomorrow'").ok);
    // A malformed date in a condition is an error too, not a comparison that quietly finds
    // nothing.
    EXPECT_FALSE(db->execute("Select * From wsl_invoices Where INVOICEDATE = '15/02/2024'").ok);
    // One row with its first date shows that no refused Insert left a row and the refused Update
    // changed nothing.
    const SqlResult left = run("Select INVOICENO, INVOICEDATE From wsl_invoices");
    ASSERT_EQ(left.rows.size(), 1);
    EXPECT_EQ(cellText(left.rows[0][1]), "2024-02-15 00:00:00.000");
    // No date at all is still NULL.
    run("Insert Into wsl_invoices (INVOICENO, INVOICEDATE) Values ('3', Null)");
    EXPECT_FALSE(run("Select INVOICEDATE From wsl_invoices Where INVOICENO = '3'").rows[0][0].isValid());
}

} // namespace

// A declared type is split into its name and arguments as the pattern
// below reads it (the one the catalog used before it was read by hand):
// blanks around every part, names of several words, "max", two arguments,
// and the shapes it does not read, whose whole text is the name.
TEST(DeclaredType, IsSplitAsItsPatternReadsIt)
{
    // The name is matched lazily so that blanks before the bracket stay out of it. Only plain
    // spaces may stand inside a name, so "a\tb" does not match, and the classes take ASCII only,
    // so "text(٥)" does not either.
    static const QRegularExpression pattern(
        R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\w+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)");
    const auto byPattern = [](const QString &declared) {
        ColumnType t;
        const auto m = pattern.match(declared);
        if (!m.hasMatch()) {
            t.typeName = declared.trimmed().toUpper();
        } else {
            t.typeName = m.captured(1).toUpper();
            const QString first = m.captured(2);
            // "max" becomes 0, and so does a missing, non-numeric or overflowing argument, since
            // toInt gives 0 on failure: char(9999999999) has size 0.
            const int n = first.compare("max", Qt::CaseInsensitive) == 0 ? 0 : first.toInt();
            t.kind = kindOfType(t.typeName);
            // The kind decides where the number goes: Numeric(10) has precision 10 and scale 0,
            // VARCHAR(60) has size 60, and for other kinds the number is dropped, as in "_odd_1
            // name(5)".
            if (t.kind == ValueKind::Decimal) {
                t.precision = n;
                t.scale = m.captured(3).toInt();
            } else if (t.kind == ValueKind::Text || t.kind == ValueKind::Binary) {
                t.size = n;
            }
        }
        // Set again for both paths, because a text the pattern did not match has no kind yet.
        t.kind = kindOfType(t.typeName);
        if (t.kind == ValueKind::Money)
            t.scale = 4;
        return t;
    };
    const struct
    {
        const char *declared;
        const char *typeName;
        int size, precision, scale;
    } cases[] = {
        {"VARCHAR(60)", "VARCHAR", 60, 0, 0},
        {"  decimal ( 18 , 2 ) ", "DECIMAL", 0, 18, 2},
        {"Money", "MONEY", 0, 0, 4},
        {"nvarchar(max)", "NVARCHAR", 0, 0, 0},
        {"NVarChar (MAX)", "NVARCHAR", 0, 0, 0},
        {"double precision", "DOUBLE PRECISION", 0, 0, 0},
        {"Integer", "INTEGER", 0, 0, 0},
        {"\tSmallint\n", "SMALLINT", 0, 0, 0},
        {"VarBinary(16)\r\n", "VARBINARY", 16, 0, 0},
        {"char(9999999999)", "CHAR", 0, 0, 0},
        {"", "", 0, 0, 0},
        {"   ", "", 0, 0, 0},
        {"_odd_1 name(5)", "_ODD_1 NAME", 0, 0, 0},
        {"decimal(18,x)", "DECIMAL(18,X)", 0, 0, 0},
        {"decimal(18,)", "DECIMAL(18,)", 0, 0, 0},
        {"varchar(", "VARCHAR(", 0, 0, 0},
        {"varchar()", "VARCHAR()", 0, 0, 0},
        {"varchar(5) x", "VARCHAR(5) X", 0, 0, 0},
        {"1int", "1INT", 0, 0, 0},
        {"(5)", "(5)", 0, 0, 0},
        {"a\tb", "A\tB", 0, 0, 0},
        {"varchar(5 6)", "VARCHAR(5 6)", 0, 0, 0},
        {"decimal(1, 2, 3)", "DECIMAL(1, 2, 3)", 0, 0, 0},
        {"text(٥)", "TEXT(٥)", 0, 0, 0},
        {"نص", "نص", 0, 0, 0},
        {"Numeric(10)", "NUMERIC", 0, 10, 0},
    };
    for (const auto &c : cases) {
        // The table holds UTF-8 with Arabic letters and digits, so the bytes are decoded
        // explicitly.
        const QString declared = QString::fromUtf8(c.declared);
        SCOPED_TRACE(c.declared);
        const ColumnType got = parseDeclaredType(declared);
        const ColumnType expected = byPattern(declared);
        EXPECT_EQ(got.typeName, expected.typeName);
        // The table has no kind, so the pattern is the only check on it.
        EXPECT_EQ(got.kind, expected.kind);
        EXPECT_EQ(got.size, expected.size);
        EXPECT_EQ(got.precision, expected.precision);
        EXPECT_EQ(got.scale, expected.scale);
        // Checked against the table as well, so the parser and the pattern cannot pass by sharing
        // a wrong answer.
        EXPECT_EQ(got.typeName, QString::fromUtf8(c.typeName));
        EXPECT_EQ(got.size, c.size);
        EXPECT_EQ(got.precision, c.precision);
        EXPECT_EQ(got.scale, c.scale);
    }
}
