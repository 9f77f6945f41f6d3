// The patient pickers' SQL texts and conditions.
#include "client/patients/PatientSearch.h"

#include "client/core/CommonClient.h"
#include "common/PatientSearch.h"
#include "domain/dates/DaySql.h"

// Builds the SQL texts of the patient picker, the find list and the last visit; nothing is run
// here. Search boxes become partial conditions, AppendCondition joins them, and the result is set
// into a query text. The picker's query calls Customers by the alias a while the find query uses
// the table's own name, so a condition made for one does not fit the other. Names come back as an
// Arabic and an English column, for the caller to choose by language.
QString PatientSearch::PickerQuery()
{
    // The outer joins keep a patient whose file type, nationality or class has no matching row;
    // those names are then null. The text ends before any Where, so callers can add their own.
    return QStringLiteral("Select a.*, FileTypes.Name_e As TypeName_e, FileTypes.Name_a As TypeName_a, "
                          "LNational.Name_e As NatName_e, LNational.Name_a As NatName_a, "
                          "Classes.Name_e As ClassName_e, Classes.Name_a As ClassName_a "
                          "From ((Customers a Left Outer Join FileTypes On a.File_Type = FileTypes.Item_id) "
                          "Left Outer Join LNational On a.National_id = LNational.Item_id) "
                          "Left Outer Join Classes On a.Class_id = Classes.Class_id");
}

QString PatientSearch::PickerFirstLoadSql()
{
    return PickerQuery() + QStringLiteral(" Where (a.Is_Active=1) Order by a.Cust_name");
}

QString PatientSearch::PickerCondition(const PickerSearch &boxes, bool rightToLeft)
{
    // Starting from this test means the condition is never empty, which lets PickerSearchSql write
    // its where without checking. A null Is_Active does not match.
    QString condition = QStringLiteral("(a.Is_Active<>0)");
    AppendCondition(PatientNameCondition(boxes.name, boxes.family, rightToLeft, QStringLiteral("A.")), condition, true);
    AppendCondition(PhoneCondition(boxes.phone, true), condition, true);
    AppendCondition(FileNumberCondition(boxes.fileNumber, QStringLiteral("A.File_id")), condition, true);
    // This tests whether a class was given, not its value, so class 0 filters too.
    if (boxes.classId)
        AppendCondition(QStringLiteral("a.Class_id=") + QString::number(*boxes.classId), condition, true);
    return condition;
}

QString PatientSearch::PickerSearchSql(const PickerSearch &boxes, bool rightToLeft)
{
    return PickerQuery() + QStringLiteral(" where ") + PickerCondition(boxes, rightToLeft)
           + QStringLiteral(" Order by a.Cust_name");
}

QString PatientSearch::FindCondition(const FindSearch &boxes, bool rightToLeft)
{
    // Unlike the picker's, this condition starts empty and has no Is_Active test, so inactive
    // patients are found as well.
    QString condition;
    AppendCondition(PatientNameCondition(boxes.name, u"", rightToLeft), condition, true);
    AppendCondition(PhoneCondition(boxes.phone, false), condition, true);
    AppendCondition(FileNumberCondition(boxes.fileNumber, QStringLiteral("Customers.File_id")), condition, true);
    return condition;
}

QString PatientSearch::FindResultSql(const QString &condition)
{
    // The inner join leaves out a patient whose File_type has no row in FileTypes, whereas a
    // missing class or nationality only gives null names.
    QString sql =
        QStringLiteral("Select Customers.Cust_id, FileTypes.Name_a AS FileTypeA, FileTypes.Name_e AS FileTypeE, "
                       "Customers.File_id, Customers.Cust_name, Customers.Cust_name_e, Customers.Reg_date, "
                       "LNational.Name_a AS NationalityA, LNational.Name_e AS NationalityE, Customers.Birth_date, "
                       "Classes.Name_a AS ClassNameA, Classes.Name_e AS ClassNameE "
                       "From ((Customers Left Join Classes On Customers.Class_id = Classes.Class_id) "
                       "Inner Join FileTypes On Customers.File_type = FileTypes.Item_id) "
                       "Left Join LNational On Customers.National_id = LNational.Item_id");
    // A blank condition lists all the joined patients; a where with nothing after it would be
    // invalid SQL.
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + condition;
    return sql + QStringLiteral(" order by Cust_name ");
}

QString PatientSearch::LastVisitSql(const QString &where, const QString &order)
{
    // Both arguments go in unchecked and must not be empty: a blank order would leave the ORDER BY
    // starting with a comma. Top 1 keeps the first row of that order, with time and then Bill_id
    // deciding between equal days. NetCost is worked out in the query: a Total_cost of 200 with
    // Co_disc 20 and Pat_disc 30 gives 150, and a null in one of them gives null.
    return QStringLiteral(
               "SELECT Top 1 Bills_a.Bill_type, Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, "
               "BillTypes.Name_a AS BillTypeA, BillTypes.Name_e AS BillTypeE, Bills_a.Bill_id, Bills_a.Amount, "
               "Bills_a.Deleted, Customers.Cust_name, Customers.File_id, FileTypes.Name_a AS FileTypeA, "
               "FileTypes.Name_e AS FileTypeE, [Total_cost]-[Co_disc]-[Pat_disc] AS NetCost, "
               "Doctors.Name_a as DocNameA, Doctors.Name_e as DocNameE "
               "FROM (((Bills_a Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id) "
               "Left Join Customers On Bills_a.Cust_id = Customers.Cust_id) "
               "Left Join FileTypes On Customers.File_type = FileTypes.Item_id) "
               "Left Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id"
               " WHERE ")
           + where + QStringLiteral(" ORDER BY   ") + order
           + QStringLiteral(", Bills_a.Bill_time DESC, Bills_a.Bill_id DESC");
}

QString PatientSearch::LastVisitLinesSql(int billId, int billType)
{
    // A line without a matching Proc_b row is dropped, while one without a technical_b row stays
    // with null names. Row_ID fixes the order of the lines.
    return QStringLiteral("Select Bills_b.*,name_a, Name_e  , TechName_a,TechName_e  From ( Bills_b inner join "
                          "Proc_b on (Bills_b.Proc_id= Proc_b.Proc_id) )  left join technical_b on "
                          "(Bills_b.Tech_id =technical_b.Tech_id) Where Bill_id=%1  and Bill_type=%2 Order By  Row_ID ")
        .arg(billId)
        .arg(billType);
}

QString PatientSearch::PickerClassesSql()
{
    // Classes of every Company_id are listed, unlike in PatientRules::NormalClassNamesSql, which
    // takes only those with 0.
    return QStringLiteral("Select Class_id,Name_a As NameA, Name_e As NameE From Classes ");
}

QString PatientSearch::LastVisitOfPatientWhere(qint64 custId)
{
    // The test is on the joined Customers row, so an invoice whose patient row is missing does not
    // match.
    return QStringLiteral("Customers.Cust_id = ") + QString::number(custId) + QStringLiteral(" ");
}

// Gives only the leading sort key; LastVisitSql adds the time and number after it.
QString PatientSearch::LastVisitOrder()
{
    // The newest by the real day each invoice names, in either calendar.
    return QStringLiteral(" ")
           + days::RealDaySql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")})
           + QStringLiteral(" DESC");
}

QString PatientSearch::LastVisitOfInvoiceWhere(int billId, int billType)
{
    return QStringLiteral("(Bills_a.Bill_ID = %1) And (Bills_a.Bill_type = %2)").arg(billId).arg(billType);
}

QString PatientSearch::PatientRowCriteria(qint64 custId)
{
    // Cust_id stands without a table name, so this fits a query on one table. In LastVisitSql,
    // which joins two tables with that column, it would be ambiguous.
    return QStringLiteral("Cust_id=") + QString::number(custId);
}
