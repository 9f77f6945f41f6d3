// The T-SQL the system sends, run on a database made from its own scripts:
// each case seeds rows, runs the system's statement and checks the rows that
// result, not only that the text was accepted.
#include "SchemaDatabase.h"
#include "platform/base/Currency.h"

#include <gtest/gtest.h>

using namespace sql;

namespace {

// Gives a value the text that the expected strings use. Null must be told apart from an empty
// string, so it becomes the word NULL, as in "6|9|0|0|NULL".
QString cell(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return "NULL";
    // Money goes through its own plain text, so a comparison sees the exact decimal, such as 69.75
    // or 0.3, and not a rendering of a binary float.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toPlainString();
    // QVariant would turn a Bool into "true" or "false", while the expected rows write bit columns
    // as 1 and 0.
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? "1" : "0";
    return v.toString();
}

// Joins cells with '|' and rows with a line break, without a trailing one, so two rows read
// "8\n7". No rows give an empty string, which is what the case for invoices still owing expects.
// Row order counts, so a query with several rows needs an Order By to be compared reliably.
QString rowsText(const SqlResult &r)
{
    QStringList lines;
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << cell(v);
        lines << cells.join('|');
    }
    return lines.join('\n');
}

using DialectTest = sqltest::SchemaTest;

TEST_F(DialectTest, TheSchemaScriptsMakeEveryTableAndIndex)
{
    // The count depends on the schema scripts. A table added to or removed from them changes it
    // here and in the failed ALTER COLUMN test further down, which expects the same 85.
    EXPECT_EQ(db->tableNames().size(), 85);
    // SQLite stores no SQL text for the indexes it makes itself for primary keys and unique
    // constraints, so this condition counts only those created by a Create Index.
    EXPECT_EQ(run("Select Count(*) From sqlite_master Where type = 'index' And sql Is Not Null").rows[0][0].toInt(),
              125);
    EXPECT_EQ(run("Select Count(*) From Wait_Status").rows[0][0].toInt(), 9); // the key clause without its comma
    const QStringList indexes = db->indexNames("secUsers");
    EXPECT_TRUE(indexes.contains("secUsers_K1")) << indexes.join(',').toStdString();
    // Spaces around the name and a difference in case must not matter to the lookup; the field
    // check below ignores case as well.
    EXPECT_TRUE(db->tableExists(" customers "));
    EXPECT_TRUE(db->fieldExists("Customers", "cust_name"));
    EXPECT_FALSE(db->fieldExists("Customers", "Company_id"));
}

// One row of the table-driven test. The seed prepares the data, the statement is what is under
// test, and the check reads the effect back. An empty seed or check is skipped by looking at its
// first character, so an unused field must be "" and never a null pointer.
struct StatementCase
{
    const char *what;
    const char *seed; // batch run first
    const char *statement; // the system's text
    const char *check; // query whose rows are compared ("" = the statement's own rows)
    const char *expected; // rows as "a|b" lines
};

// Gives patient 5 two invoices. The first nets 0.3 - 0.1 - 0.2 = 0 with nothing paid. The second
// nets 10 - 1 - 0.5 = 8.5, and the Update brings its Amount to 3.25 + 1.75 - 0.5 = 4.5, so 4
// remains due. The first must come out as exactly zero: in binary floating point the subtraction
// leaves a tiny negative rest, and the invoice would wrongly count as below its Amount.
#define SEED_DUES                                                                                                                                                       \
    "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Total_cost, Co_disc, Pat_disc, Amount) Values (1, 1, 20261201, 900, 5, 0.3, 0.1, 0.2, 0);" \
    "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Total_cost, Co_disc, Pat_disc, Amount) Values (1, 2, 20261202, 900, 5, 10, 1, 0.5, 3.25);" \
    "Update Bills_a Set Amount = Amount + 1.75 - 0.5 Where (Bill_type=1) And (Bill_id=2)"
// Ends inside the Where clause with a space, so that a case can append its own "And (…)" by
// placing a literal after it. The tabs belong to the text and show that any white space may
// separate words.
#define DUES_QUERY                                                                                                     \
    "Select Bills_a.Bill_type, Bills_a.Bill_id, Bills_a.Bill_date, (Total_cost - Co_disc - Pat_disc - Amount) As Dues, BillTypes.Name_a As BillTypeNameA, BillTypes.Name_e As BillTypeNameE From\tBills_a Inner Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id Where (Cust_id = 5) And\t(Deleted = 0) "

const StatementCase statementCases[] = {
    {"lookup with Count(*) and Min (…)",
     "Delete From Proc_b;"
     "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost) Values (7, 1, 'x', 'X-ray', 50);"
     "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost) Values (9, 1, 'y', 'Yoga', 20)",
     "Select Count(*) As The_Total_Count, Min (Cost) As The_Min_Value, Max(Proc_id) As The_Max_Value From Proc_b Where (Group_id=1)",
     "", "2|20|9"},
    {"brought-forward balance with TOP 1 and a computed order",
     "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) Values (5, 2026, 10, 80, 10);"
     "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) Values (5, 2026, 11, 100, 30.25);"
     "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) Values (5, 2026, 12, 150, 20)",
     "Select Top 1 End_debits - End_credits From Cust_ledger  Where (Cust_id = 5)  And (Year_id * 100 + Month_id < 202612) Order By Year_id Desc, Month_id Desc;",
     "", "69.75"},
    {"patient totals: UPDATE … FROM with the target named again in the join",
     "Insert Into Customers (File_type, File_id, Cust_id, Cust_name) Values (1, 5, 5, 'a');Insert Into Customers (File_type, File_id, Cust_id, Cust_name) Values (1, 6, 6, 'b');"
     "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) Values (5, 2026, 11, 100, 30);"
     "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) Values (5, 2026, 12, 150, 20);"
     "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) Values (6, 2026, 12, 9, 9)",
     "Update Customers Set Debits = End_debits, Credits = End_credits  From Customers Inner Join Cust_ledger On Customers.Cust_id = Cust_ledger.Cust_id Where (Customers.Cust_id = 5) And (Year_id * 100 + Month_id = 202612)",
     "Select Cust_id, Debits, Credits From Customers Order By Cust_id", "5|150|20\n6|0|0"},
    {"UPDATE … FROM: target by alias, in a comma list, alone, and second in the join",
     "Insert Into Customers (File_type, File_id, Cust_id, Cust_name) Values (1, 5, 5, 'a');"
     "Insert Into Customers (File_type, File_id, Cust_id, Cust_name) Values (1, 6, 6, 'b');"
     "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) Values (5, 2026, 12, 150, 20)",
     "Update c Set c.Debits = l.End_debits From Customers c Inner Join Cust_ledger l On c.Cust_id = l.Cust_id Where l.Month_id = 12;"
     "Update Customers Set Credits = End_credits From Customers, Cust_ledger Where Customers.Cust_id = Cust_ledger.Cust_id And Month_id = 12;"
     "Update Customers Set File_id = 9 From Customers Where Cust_id = 6;"
     "Update l Set l.End_credits = c.File_id From Customers As c Inner Join Cust_ledger As l On c.Cust_id = l.Cust_id",
     "Select c.Cust_id, c.File_id, c.Debits, c.Credits, l.End_credits From Customers c Left Join Cust_ledger l On l.Cust_id = c.Cust_id Order By c.Cust_id",
     "5|5|150|20|5\n6|9|0|0|NULL"},
    {"vouchers take the invoice's doctor: qualified SET columns, target second in the join",
     "Insert Into Bills_a (Bill_type, Bill_id, Doctor_id, Clinic_id) Values (1, 10, 4, 2);"
     "Insert Into Vouchers (Trans_type, Trans_id, Bill_type, Bill_id) Values (0, 1, 1, 10);"
     "Insert Into Vouchers (Trans_type, Trans_id, Bill_type, Bill_id) Values (0, 2, 1, 11)",
     "Update vouchers   Set vouchers.Doctor_ID = Bills_a.Doctor_ID , [Vouchers].[Clinic_id]= [Bills_a].[Clinic_id]  From bills_a  inner join vouchers \ton ( (Bills_a.Bill_type=vouchers.Bill_type)   and ( Bills_a.Bill_id=vouchers.Bill_id)) ",
     "Select Trans_id, Doctor_id, Clinic_id From Vouchers Order By Trans_id", "1|4|2\n2|0|0"},
    {"invoice total of a day: Sum over money",
     "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost) Values (1, 1, 20261205, 5, 0.1);"
     "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost) Values (1, 2, 20261205, 5, 0.2);"
     "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Deleted) Values (1, 3, 20261205, 5, 7, 1)",
     "SELECT sum ( Total_Cost) FROM Bills_a  where (Bill_date=20261205  ) and  (Deleted=0) and  (Cust_id=5)", "",
     "0.3"},
    {"voucher due amounts, invoices paid beyond their net (mode 1)", SEED_DUES,
     DUES_QUERY
     "And (Total_cost - Co_disc - Pat_disc  > Amount) Order By Bills_a.Bill_date DESC, Bills_a.Bill_time DESC; ",
     "", "1|2|20261202|4|\u0645\u0631\u064a\u0636 \u0639\u0627\u062f\u0649|Normal patient"},
    {"voucher due amounts, invoices still owing (mode 0): 0.3 - 0.1 - 0.2 is not below 0", SEED_DUES,
     DUES_QUERY
     "And (Total_cost - Co_disc - Pat_disc  < Amount) Order By Bills_a.Bill_date DESC, Bills_a.Bill_time DESC; ",
     "", ""},
    {"contracted patient: nested parenthesised outer joins",
     "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, Contract_Card_id) Values (5, 3, 2, 'C-1');"
     "Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, Responsible_Name_a, Responsible_Name_e) Values (3, 1, 'ع', 'Gold', 'r', 'R')",
     "Select c2.Contract_id, c2.Contract_Card_id,c2.Contract_Class_id, c3.Contract_Name_e, c3.Is_active, c1.Name_e, c1.Must_pay , c3.Company_id From ((Customer_Contracts AS c2 Left outer Join company_Contracts AS c3       On (c2.Contract_id = c3.Contract_id))Left outer Join Contract_Classes AS c1           On ((c2.Contract_id = c1.Contract_id)and(c2.Contract_Class_id=c1.Class_id)))  where (c2.Cust_Id =5)",
     "", "3|C-1|2|Gold|1|NULL|NULL|1"},
    {"class costs: INSERT … SELECT, then Not(Exists(…)) removes the orphans",
     "Delete From Proc_b; Delete From Classes_cost;"
     "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (7, 1, 'x', 'X');"
     "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (8, 1, 'y', 'Y');"
     "Insert Into Classes_cost (Class_id, Proc_id, Group_id) Values (1, 99, 1)",
     "Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_Disc, Co_disc) Select 1, Proc_id, Group_id, 2.5, 0 From Proc_b Where Group_id = 1;"
     "Delete From Classes_cost Where Not(Exists (Select * From Proc_b Where Proc_b.Proc_id=Classes_cost.Proc_id) )",
     "Select Class_id, Proc_id, Pat_disc From Classes_cost Order By Proc_id", "1|7|2.5\n1|8|2.5"},
    {"report group-by with a money sum and a day-name routine",
     "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Total_Cost) Values (1, 1, 20261205, 1, 10.1);"
     "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Total_Cost) Values (1, 2, 20261205, 1, 0.2);"
     "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Total_Cost) Values (1, 3, 20261206, 2, 5)",
     "Select Doctor_id, dbo.DateDayName(Bill_date, 0, 0) As DayN, Count(*) As N, Sum(Total_Cost) As Total From Bills_a Group By Doctor_id, Bill_date Order By Doctor_id",
     "", "1|Saturday|2|10.3\n2|Sunday|1|5"},
    {"clinic income report: group by with HAVING over an exact money sum, year and month by left/right",
     "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Clinic_id, Credits, Debits) Values (0, 1, 20261205, 1, 0.1, 0);"
     "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Clinic_id, Credits, Debits) Values (0, 2, 20261206, 1, 0.2, 0.3);"
     "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Clinic_id, Credits, Debits) Values (1, 3, 20261107, 2, 5, 0)",
     "Select LClinic.Item_id, left(Vouchers.trans_date,4), right(left(Vouchers.trans_date,6),2), Sum([Credits]-[Debits]) As Total "
     "From Vouchers Inner Join LClinic On Vouchers.Clinic_id = LClinic.Item_id Where (Vouchers.Clinic_id In (1,2)) And "
     "(Vouchers.Trans_type In (0,1))and(Vouchers.Deleted = 0 ) GROUP BY LClinic.Item_id, LClinic.Name_a, LClinic.Name_e, "
     "left(Vouchers.trans_date,4) ,right(left(Vouchers.trans_date,6),2) HAVING Sum([Credits]-[Debits]) > 0",
     "", "2|2026|11|5"},
    {"UNION ALL of two lookups",
     "Delete From Proc_b; Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (7, 1, 'x', 'X')",
     "Select Name_e From Proc_b Where Proc_id = 7 Union All Select Name_e From FileTypes Where Item_id = -1", "", "X"},
    {"TOP in each branch of a UNION limits that branch",
     "Delete From Proc_b; Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (7, 1, 'x', 'X');"
     "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (8, 1, 'y', 'Y')",
     "Select Top 1 Proc_id From Proc_b Order By Proc_id Desc Union All Select Top 1 Proc_id From Proc_b Order By Proc_id",
     "", "8\n7"},
    {"string + between text columns and literals, isnull, left and right",
     "Insert Into Customers (File_type, File_id, Cust_id, Cust_name, Cust_name_e, Debits) Values (1, 5, 5, 'Ali', 'Omar', 12)",
     "Select Cust_name + ' ' + Cust_name_e, left(Cust_name_e, 2) + right(Cust_name, 1), isnull(Credits, 0) + Debits, [Cust_id] + 1 From [dbo].[Customers]",
     "", "Ali Omar|Omi|12|6"},
    {"stored routines with and without dbo.", "",
     "Select dbo.sp_IntToTimeStr(930, 0, 0), sp_IntToTimeStr(1345, 1, 0), dbo.sp_MinIndexToTimeStr(570, 0, 0), "
     "IntToDateStr(20261205, 0), dbo.IntToDateStr(20261205, 1), DayName(1, 0), dbo.DateDayNo(20261205, 0)",
     "", "09:30|01:45p|09:30|05/12/2026|2026/12/05|Saturday|1"},
    {"multi-column ALTER TABLE … ADD", "",
     "alter table Classes add Title VarChar(5),Insurance_id VarChar(20) ,Postal_Code Integer ,Parent_id Money",
     "Select Count(*) From pragma_table_info('Classes') Where name In ('Title', 'Insurance_id', 'Postal_Code', 'Parent_id')",
     "4"},
    {"ALTER COLUMN rebuilds the table and keeps its rows and indexes",
     "Insert Into Customers (File_type, File_id, Cust_id, Cust_name, Id_No) Values (1, 5, 5, 'a', '12345')",
     "Alter Table Customers ALTER COLUMN Id_No VARCHAR(20) ;",
     "Select Cust_id, Id_No, (Select Count(*) From sqlite_master Where tbl_name = 'Customers' And type = 'index') > 0 From Customers",
     "5|12345|1"},
    {"DROP COLUMN", "", "Alter Table Classes drop  COLUMN Max_cost ;",
     "Select Count(*) From pragma_table_info('Classes') Where name = 'Max_cost'", "0"},
};

// Combines the schema fixture, which supplies run and db, with the parameter interface that
// supplies GetParam, so each case runs as a test of its own.
class StatementTable : public DialectTest, public ::testing::WithParamInterface<StatementCase>
{};

TEST_P(StatementTable, GivesTheExpectedRows)
{
    const StatementCase &c = GetParam();
    // Tests the first character and not the pointer: an empty seed means the case works on what
    // the schema scripts put in.
    if (*c.seed)
        run(c.seed);
    const SqlResult r = run(c.statement);
    // With a check query, the rows compared are those it reads after the statement has run.
    // Without one, they are the rows the statement itself returned, which suits plain queries.
    const SqlResult checked = *c.check ? run(c.check) : r;
    // Both sides are turned into std::string, which makes the comparison one of text and not of
    // pointers and prints readably. The description is added because the generated test name
    // carries only an index.
    EXPECT_EQ(rowsText(checked).toStdString(), std::string(c.expected)) << c.what;
}

// Makes one test for each entry, so a new case needs only a new row in statementCases.
INSTANTIATE_TEST_SUITE_P(SystemTexts, StatementTable, ::testing::ValuesIn(statementCases));

TEST_F(DialectTest, ColumnNamesAreThoseTheSystemReadsBack)
{
    // One row is enough, since the names of the result's columns are compared and not its values.
    run("Insert Into GridSettings (User_ID, Form_name, Grid_name, Col_Index, Col_Width) Values (1, 'F', 'G1', 0, 10)");
    struct Case
    {
        const char *sql;
        QStringList names;
    };
    // The names follow four rules. A column in brackets after Distinct keeps its plain name, and a
    // qualified column loses its table. An alias wins with or without As. An expression without an
    // alias is named by its text as sent, so "left(Grid_name, 1) + 'x'" must come back in the
    // caller's spelling and not in the translated one.
    const Case cases[] = {
        {"Select Distinct(Grid_name) From GridSettings Where (User_ID = 1) And (Form_name = 'F') Order By Grid_name;",
         {"Grid_name"}},
        {"Select Count(*) As The_Total_Count, Sum(Col_Width), Max(Col_Width) M, GridSettings.Col_Index From GridSettings",
         {"The_Total_Count", "Sum(Col_Width)", "M", "Col_Index"}},
        {"Select Top 1 left(Grid_name, 1) + 'x' From GridSettings", {"left(Grid_name, 1) + 'x'"}},
    };
    for (const Case &c : cases) {
        const SqlResult r = run(c.sql);
        QStringList names;
        for (const SqlColumn &col : r.columns)
            names << col.name;
        // Comparing whole lists checks the number and order of the columns along with their names.
        EXPECT_EQ(names, c.names) << c.sql;
    }
}

TEST_F(DialectTest, AlterColumnKeepsTheNewLengthAndRefusesLongerValues)
{
    run("Insert Into Customers (File_type, File_id, Cust_id, Cust_name, Id_No) Values (1, 5, 5, 'a', '1')");
    // The stored '1' fits the new length of 3, so the change itself goes through and the limit is
    // then tried by a later write.
    run("Alter Table Customers ALTER COLUMN Id_No VARCHAR(3)");
    // Goes through db->execute because a failure is expected here and its error text is needed.
    // The value has 5 characters against the new limit of 3.
    const SqlResult r = db->execute("Update Customers Set Id_No = '12345' Where Cust_id = 5");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("Id_No")) << r.error.toStdString();
    // The refused value must not be stored in a shortened form either, so the old one is still
    // there.
    EXPECT_EQ(rowsText(run("Select Id_No From Customers")), "1");
}

TEST_F(DialectTest, AlterColumnConvertsTheValuesToTheNewType)
{
    // The number is stored as text at first, so the change of type has something to convert.
    run("Insert Into Customers (File_type, File_id, Cust_id, Cust_name, Id_No) Values (1, 5, 5, 'a', '12')");
    run("Alter Table Customers ALTER COLUMN Id_No Smallint");
    const SqlResult r = run("Select Id_No From Customers");
    // An assertion that stops the test, because the lines after it index the first row.
    ASSERT_EQ(r.rows.size(), 1);
    // The type is checked apart from the value: a '12' left as text would also give 12 from
    // toLongLong.
    EXPECT_EQ(r.rows[0][0].metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(r.rows[0][0].toLongLong(), 12);
    // The statement wrote Smallint, but the declared type is reported in capitals.
    EXPECT_EQ(r.columns[0].declaredType, "SMALLINT");

    run("Insert Into Customers (File_type, File_id, Cust_id, Cust_name, Cust_name_e) Values (1, 6, 6, 'b', 'not a number')");
    // This customer's text can't become an integer, so the whole change has to fail instead of
    // storing a null or a zero.
    const SqlResult bad = db->execute("Alter Table Customers ALTER COLUMN Cust_name_e Integer");
    EXPECT_FALSE(bad.ok);
    // The table is as it was.
    EXPECT_EQ(rowsText(run("Select Cust_name_e From Customers Where Cust_id = 6")), "not a number");
    EXPECT_TRUE(db->fieldExists("Customers", "Cust_name_e"));
    // ALTER COLUMN works by rebuilding the table. An unchanged count shows that the failed attempt
    // neither lost a table nor left an extra one behind.
    EXPECT_EQ(db->tableNames().size(), 85);
}

// An outer join that keeps the target would also update customers without a ledger row, setting
// their Debits to null. Updating just the matched rows would be a different result from the one
// asked for, so the statement is refused as a whole.
TEST_F(DialectTest, UpdateFromAnOuterJoinKeepingTheTargetIsRefusedNotHalfDone)
{
    run("Insert Into Customers (File_type, File_id, Cust_id, Cust_name, Debits) Values (1, 5, 5, 'a', 7)");
    // Both spellings keep every row of Customers: the target on the left of a Left Join, and the
    // target, by its alias, on the right of a Right Outer Join.
    const char *refused[] = {
        "Update Customers Set Debits = End_debits From Customers Left Join Cust_ledger On Customers.Cust_id = Cust_ledger.Cust_id",
        "Update c Set c.Debits = l.End_debits From Cust_ledger l Right Outer Join Customers c On c.Cust_id = l.Cust_id",
    };
    for (const char *sql : refused) {
        const SqlResult r = db->execute(sql);
        EXPECT_FALSE(r.ok) << sql;
        EXPECT_TRUE(r.error.contains("outer join")) << r.error.toStdString();
    }
    // Customer 5 has no ledger row yet, so a statement that had run after all could have turned
    // the 7 into a null.
    EXPECT_EQ(rowsText(run("Select Debits From Customers")), "7");
    // The target on the side that may go missing is an ordinary update of the matched rows.
    run("Insert Into Cust_ledger (Cust_id, Year_id, Month_id, End_debits) Values (5, 2026, 12, 9)");
    // Here the ledger is the side that is kept. A ledger row without a customer has nothing to
    // update, so only matched rows count, and customer 5 takes the 9.
    run("Update Customers Set Debits = End_debits From Cust_ledger Left Join Customers On Customers.Cust_id = Cust_ledger.Cust_id");
    EXPECT_EQ(rowsText(run("Select Debits From Customers")), "9");
}

// SQLite wants index names to be unique within a database, while T-SQL wants that only within a
// table. The same name on two tables therefore has to be accepted and still be reported as written
// for each of them.
TEST_F(DialectTest, IndexNamesArePerTable)
{
    run("Create Index Same_Name On Proc_b (Name_e); Create Index Same_Name On Proc_a (Name_e)");
    EXPECT_TRUE(db->indexNames("Proc_b").contains("Same_Name"));
    EXPECT_TRUE(db->indexNames("Proc_a").contains("Same_Name"));
    // The table before the dot decides which of the two indexes goes. Dropping by the bare name
    // could hit the wrong one, so the last line checks that the index on Proc_a remains.
    run("Drop Index Proc_b.Same_Name");
    EXPECT_FALSE(db->indexNames("Proc_b").contains("Same_Name"));
    EXPECT_TRUE(db->indexNames("Proc_a").contains("Same_Name"));
}

TEST_F(DialectTest, WritesAreNormalisedByTheTargetType)
{
    // Every value needs adjusting to its column. Money keeps four decimals, so 10.123456 becomes
    // 10.1235. A bit turns any non-zero number into 1, so 5 becomes 1. The integer cuts 3.9 to 3
    // without rounding, and the temperature rounds 37.26 to 37.3.
    run("Insert Into Bills_a (Bill_type, Bill_id, Total_Cost, Deleted, Doctor_id, TEMPERATURE) Values (1, 1, 10.123456, 5, 3.9, 37.26)");
    EXPECT_EQ(rowsText(run("Select Total_Cost, Deleted, Doctor_id, TEMPERATURE From Bills_a")), "10.1235|1|3|37.3");
    // The update starts from the stored 10.1235 and not from the value first sent: 10.1235 / 3 =
    // 3.3745.
    run("Update Bills_a Set Total_Cost = Total_Cost / 3, Deleted = 0 Where Bill_id = 1");
    EXPECT_EQ(rowsText(run("Select Total_Cost, Deleted From Bills_a")), "3.3745|0");
    // A name of 61 characters must be refused with an error and not cut to fit without a word.
    const SqlResult tooLong = db->execute(
        "Insert Into Customers (File_type, File_id, Cust_id, Cust_name) Values (1, 1, 1, '" + QString(61, 'x') + "')");
    EXPECT_FALSE(tooLong.ok);
    EXPECT_TRUE(tooLong.error.contains("truncated")) << tooLong.error.toStdString();
    // Text that is no number must fail for a money column, not be stored as it is or as zero.
    const SqlResult notMoney = db->execute("Update Bills_a Set Total_Cost = 'abc'");
    EXPECT_FALSE(notMoney.ok);
}

} // namespace

TEST_F(DialectTest, TopPercentAndTiesAreRefusedButTheWholeResultIsGiven)
{
    run("Insert Into Customers (File_type, File_id, Cust_id, Cust_name) Values (1, 1, 1, 'a')");
    run("Insert Into Customers (File_type, File_id, Cust_id, Cust_name) Values (1, 2, 2, 'b')");
    // All rows are wanted here, so the limit has no effect and the statement can run without it.
    EXPECT_EQ(rowsText(run("Select Top 100 Percent Cust_name From Customers Order By Cust_name")), "a\nb");
    // These two would need a count that depends on the data: half of the two rows, or however many
    // rows tie with the last. Ignoring the clause would return wrong rows unnoticed, so an error
    // is required.
    for (const char *sql : {"Select Top 50 Percent Cust_name From Customers Order By Cust_name",
                            "Select Top 1 With Ties Cust_name From Customers Order By Cust_name"}) {
        const SqlResult r = db->execute(sql);
        EXPECT_FALSE(r.ok) << sql;
        EXPECT_TRUE(r.error.contains("not supported")) << r.error.toStdString();
    }
}
