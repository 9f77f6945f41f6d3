// The SQL texts of the diagnostics' prints.
#include "client/diagnostics/DiagnosticsPrintQueries.h"

using diagnostics::DiagnosticKind;

namespace RadiologyPrint {

// Builds the select statements behind the diagnostics' prints, grouped by print; it returns text
// and runs nothing. The selects start from the main record and use left joins, so a missing
// patient, doctor or catalogue entry leaves empty columns instead of losing the record; RowsSql is
// the exception, with an inner join. Rep431b is split into a header, its tests and their result
// rows, which are matched by Test_ID.
QString Sql(DiagnosticKind kind, int number)
{
    const QString table = diagnostics::RadiologyTable(kind);
    // The first arg() replaces every %1 with the table name and the second then fills %2, so the
    // order of the two calls matters. Doctors is joined twice under different aliases because the
    // referring and the radiology doctor are separate links.
    return QStringLiteral(
               "Select %1.*, Customers.Cust_name, Customers.Cust_name_e, Customers.Birth_date, Customers.Female, "
               "RefDoc.Name_a As RefDocNameA, RefDoc.Name_e As RefDocNameE, RadDoc.Name_a As RadDocNameA, "
               "RadDoc.Name_e As RadDocNameE\r\n"
               "From ((%1 Left Join Customers On %1.Cust_ID = Customers.Cust_id)"
               " Left Join Doctors As RefDoc On %1.Ref_Doctor_ID = RefDoc.Doctor_id)"
               " Left Join Doctors As RadDoc On %1.Rad_Doctor_Id = RadDoc.Doctor_id\r\n"
               "Where %1.Trans_Id = %2")
        .arg(table)
        .arg(number);
}

} // namespace RadiologyPrint

namespace Rep425 {

QString Sql()
{
    // The left joins keep laboratories without tests and tests without items: a laboratory with
    // two tests, one with three items and one with none, gives 3 + 1 = 4 rows. Items are matched
    // on laboratory and test together, since a test number alone could match another laboratory's
    // items. The sort keeps the rows of a laboratory, and of a test within it, next to each other.
    return QStringLiteral(
        "Select Labs.Lab_Id, Labs.NameA As LabNameA, Labs.NameE As LabNameE, Lab_Tests.Test_ID, "
        "Lab_Tests.NameA As TestNameA, Lab_Tests.NameE As TestNameE, Lab_Tests.Price, Test_Items.Item_ID, "
        "Test_Items.NameA As ItemNameA, Test_Items.NameE As ItemNameE, Test_Items.Normal, "
        "Test_Item_Type.NameA As TypeNameA, Test_Item_Type.NameE As TypeNameE\r\n"
        "From ((Labs Left Join Lab_Tests On Labs.Lab_Id = Lab_Tests.Lab_ID)"
        " Left Join Test_Items On (Lab_Tests.Lab_ID = Test_Items.Lab_ID) And (Lab_Tests.Test_ID = Test_Items.Test_ID))"
        " Left Join Test_Item_Type On Test_Items.Item_Type = Test_Item_Type.Type_Id\r\n"
        "Order By Labs.Lab_Id, Lab_Tests.Test_ID, Test_Items.Item_ID");
}

} // namespace Rep425

namespace Rep431 {

QString Sql(int transId)
{
    // Gives one row for each result with the analysis's own columns repeated; an analysis without
    // results still gives one row, its result columns null. The catalogue's item type and order
    // set the sequence, and R.Item_ID settles ties.
    return QStringLiteral(
               "Select A.*, C.Cust_name, C.File_id, C.Cust_name_e, C.Birth_date, C.Female, C.Cust_Age, "
               "RD.Name_a As RefDocNameA, RD.Name_e As RefDocNameE, PD.Name_a As PathDocNameA, PD.Name_e As "
               "PathDocNameE, "
               "L.NameA As LabNameA, L.NameE As LabNameE, R.Test_ID, T.NameA As TestNameA, T.NameE As TestNameE, "
               "T.Price, "
               "R.Item_ID, I.NameA As ItemNameA, I.NameE As ItemNameE, I.Normal, R.Test_Result, Y.NameA As typeNameA, "
               "Y.NameE As TypeNameE, A.User_Id As TUserID\r\n"
               "From (((((((Analysis_a As A Left Join Customers As C On A.Cust_ID = C.Cust_id)"
               " Left Join Doctors As RD On A.Ref_Doctor_ID = RD.Doctor_id)"
               " Left Join Doctors As PD On A.Pathologist_ID = PD.Doctor_id)"
               " Left Join Labs As L On A.Lab_ID = L.Lab_Id)"
               " Left Join Analysis_Test_Items As R On R.Trans_Id = A.Trans_ID)"
               " Left Join Lab_Tests As T On (T.Test_ID = R.Test_ID) And (T.Lab_ID = R.Lab_ID))"
               " Left Join Test_Items As I On (I.Item_ID = R.Item_ID) And (I.Lab_ID = R.Lab_ID) And (I.Test_ID = "
               "R.Test_ID))"
               " Left Join Test_Item_Type As Y On Y.Type_Id = I.Item_Type\r\n"
               "Where A.Trans_ID = %1\r\n"
               "Order By I.Item_Type, I.Item_Order, R.Item_ID")
        .arg(transId);
}

} // namespace Rep431

namespace Rep431b {

QString HeaderSql(int transId)
{
    // Takes the analysis, patient, doctors and laboratory as Rep431::Sql does but leaves out the
    // results, so the header is not repeated for each of them.
    return QStringLiteral("Select A.*, C.Cust_name, C.File_id, C.Cust_name_e, C.Birth_date, C.Female, C.Cust_Age, "
                          "RD.Name_a As RefDocNameA, RD.Name_e As RefDocNameE, PD.Name_a As PathDocNameA, PD.Name_e As "
                          "PathDocNameE, "
                          "L.NameA As LabNameA, L.NameE As LabNameE\r\n"
                          "From (((Analysis_a As A Left Join Customers As C On A.Cust_ID = C.Cust_id)"
                          " Left Join Doctors As RD On A.Ref_Doctor_ID = RD.Doctor_id)"
                          " Left Join Doctors As PD On A.Pathologist_ID = PD.Doctor_id)"
                          " Left Join Labs As L On A.Lab_ID = L.Lab_Id\r\n"
                          "Where A.Trans_ID = %1")
        .arg(transId);
}

QString TestsSql(int transId)
{
    // Distinct folds the result rows into tests: a test with five result items appears once.
    return QStringLiteral("Select Distinct R.Trans_Id As Trans_ID, R.Lab_ID, R.Test_ID, T.NameE As TestName\r\n"
                          "From Analysis_Test_Items As R Left Join Lab_Tests As T On (T.Test_ID = R.Test_ID) And "
                          "(T.Lab_ID = R.Lab_ID)\r\n"
                          "Where R.Trans_Id = %1 Order By R.Test_ID")
        .arg(transId);
}

// arg() goes by marker number, not by place in the text, so transId fills %1 although %2 stands
// before it. The last call then fills %2 and %3 together: with sensitivity the rows show
// R.Test_Result where the flag is <> 0, without it R.Test_Result_Memo where the flag is = 0.
QString RowsSql(int transId, bool sensitivity)
{
    // IsNull turns an unset flag into 0, which puts such items in the part without sensitivity; a
    // bare comparison with null would drop them from both parts. The inner join leaves out results
    // whose item is not in the catalogue.
    return QStringLiteral("Select R.Test_ID, R.Item_ID, I.NameA As ItemNameA, I.NameE As ItemNameE, %2\r\n"
                          "From Analysis_Test_Items As R Inner Join Test_Items As I On (I.Item_ID = R.Item_ID) And "
                          "(I.Lab_ID = R.Lab_ID) And (I.Test_ID = R.Test_ID)\r\n"
                          "Where R.Trans_Id = %1 And IsNull(I.SenstivityItem, 0) %3 0\r\n"
                          "Order By R.Test_ID, I.Item_Order, R.Item_ID")
        .arg(transId)
        .arg(sensitivity ? QStringLiteral("R.Test_Result") : QStringLiteral("R.Test_Result_Memo"),
             sensitivity ? QStringLiteral("<>") : QStringLiteral("="));
}

} // namespace Rep431b
