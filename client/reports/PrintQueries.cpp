// The SQL texts of the single-document prints and of the numbered reports
// printed at once.
#include "client/reports/PrintQueries.h"

#include "domain/dates/DaySql.h"
#include "domain/patients/ContractRules.h"

namespace Rep400 {

// Builds the SQL texts for the numbered reports and the voucher prints, without opening a dataset.
// Some texts are fixed; others take their numbers through arg or append a day condition from the
// shared date helpers, which are given a date column together with its adjustment column. Reports
// 419 and 420 select by the same due-bill condition, so a change to it affects both the bill list
// and the totals per doctor.
QString Sql()
{
    return QStringLiteral("Select Proc_b.*, Proc_a.Name_a As GroupNameA, Proc_a.Name_e As GroupNameE\r\n"
                          "From Proc_b Inner Join Proc_a On Proc_a.Item_id = Proc_b.Group_id\r\n"
                          "Order By Proc_b.Group_id, Proc_b.Proc_id");
}

} // namespace Rep400

namespace Rep401 {

// The strict comparison leaves out settled accounts, so Due is above zero in each row: debits 500
// and credits 200 give 300. The order text goes in as it stands after "order by", so it must hold
// at least one column name valid in this select.
QString Sql(const QString &order)
{
    return QStringLiteral(
               "SELECT Customers.Cust_name, FileTypes.Name_a AS FileTypeNameA, FileTypes.Name_e AS FileTypeNameE, "
               "Customers.File_id, [Debits]-[Credits] AS Due, Customers.Cust_id\r\n"
               "FROM Customers INNER JOIN FileTypes ON Customers.File_type = FileTypes.Item_id\r\n"
               "where (Debits > Credits) @1\r\norder by @2")
        .replace(QStringLiteral("@1"), QString())
        .replace(QStringLiteral("@2"), order);
}

} // namespace Rep401

namespace Rep404 {

// The left joins keep a voucher whose type, patient or file type is not found, with nulls in those
// columns. DateSql supplies the whole condition after Where, and the descending time puts the
// latest voucher first.
QString Sql(int date, int adjust)
{
    return QStringLiteral(
               "Select Vouchers.*, VoucherTypes.Name_a AS TransTypeA, VoucherTypes.Name_e AS TransTypeE, "
               "Customers.Cust_name, Customers.Cust_name_e, FileTypes.Name_a AS FileTypeA, FileTypes.Name_e AS FileTypeE, "
               "Customers.File_id\r\n"
               "From ((Vouchers Left Join VoucherTypes On Vouchers.Trans_type = VoucherTypes.Item_id)"
               " Left Join Customers On Vouchers.Cust_id = Customers.Cust_id)"
               " Left Join FileTypes On Customers.File_type = FileTypes.Item_id\r\n"
               "Where ")
           + days::DateSql({QStringLiteral("Vouchers.Trans_date"), QStringLiteral("Vouchers.iAdjust")}, date, adjust)
           + QStringLiteral("\r\nOrder By Vouchers.Trans_Time DESC");
}

} // namespace Rep404

namespace Rep419 {

// A bill is due while its cost after both discounts is above the amount. With Total_Cost 1000,
// Co_disc 600 and Pat_disc 100 the net is 300, so an Amount of 250 selects the bill and 300 does
// not. A null in one of these columns makes the comparison unknown, and the bill is left out. The
// outer parentheses let callers join the text to more conditions.
QString DueBillsWhere()
{
    return QStringLiteral(
        "(Bills_a.Deleted = 0) And (Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc > Bills_a.Amount)");
}

// Doctor comes first in the order so that one doctor's bills stay together. Within a doctor the
// sort uses the real day rather than the stored number, because Hijri and Gregorian numbers would
// not sort together. The inner joins drop a bill that lacks a matching type, doctor, patient or
// file type.
QString Sql()
{
    return QStringLiteral("Select Bills_a.Doctor_id, Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE, "
                          "Customers.Cust_name, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, "
                          "Customers.File_id, BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, "
                          "Bills_a.Bill_date, Bills_a.Bill_id, Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc, "
                          "Bills_a.Amount\r\n"
                          "From Bills_a Inner Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id\r\n"
                          "Inner Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id\r\n"
                          "Inner Join Customers On Bills_a.Cust_id = Customers.Cust_id\r\n"
                          "Inner Join FileTypes On Customers.File_type = FileTypes.Item_id\r\n"
                          "Where ")
           + DueBillsWhere() + QStringLiteral("\r\nOrder By Bills_a.Doctor_id, ")
           + days::RealDaySql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")})
           + QStringLiteral(", Bills_a.Bill_time");
}

} // namespace Rep419

namespace Rep420 {

// The condition is applied to each bill before the sums, so an overpaid bill cannot offset a due
// one, and TotalCost stays above TotalAmount for each doctor. Both name columns stand in Group By
// because they are selected without an aggregate.
QString Sql()
{
    return QStringLiteral("Select Bills_a.Doctor_id, Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE, "
                          "Sum(Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc) As TotalCost, "
                          "Sum(Bills_a.Amount) As TotalAmount\r\n"
                          "From Bills_a Inner Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id\r\n"
                          "Where ")
           + Rep419::DueBillsWhere()
           + QStringLiteral(
               "\r\nGroup By Bills_a.Doctor_id, Doctors.Name_a, Doctors.Name_e\r\nOrder By Bills_a.Doctor_id");
}

} // namespace Rep420

namespace Rep432 {

// The left join keeps a lab that has no tests: it gives one row whose test columns are null.
// Ordering by lab first keeps each lab's tests together.
QString Sql()
{
    return QStringLiteral("Select Labs.Lab_Id, Labs.NameA As LabNameA, Labs.NameE As LabNameE, Lab_Tests.Test_ID, "
                          "Lab_Tests.NameA As TestNameA, Lab_Tests.NameE As TestNameE, Lab_Tests.Price\r\n"
                          "From Labs Left Join Lab_Tests On Labs.Lab_Id = Lab_Tests.Lab_ID\r\n"
                          "Order By Labs.Lab_Id, Lab_Tests.Test_ID");
}

} // namespace Rep432

namespace Rep504 {

QString Sql(long long today, int warnDays)
{
    // The window starts tomorrow and reaches warnDays ahead: with today 45000 and warnDays 30 the
    // bounds are 45001 and 45030, so a contract ending today is outside it. With warnDays 0 the
    // upper bound falls below the lower one.
    const QString window = patients::ContractDateSql({}, QStringLiteral("Date_End"), {today + 1, today + warnDays});
    return QStringLiteral("SELECT *\r\nFROM  Company_Contracts \r\nwhere @1").replace(QStringLiteral("@1"), window);
}

QString CompaniesSql()
{
    return QStringLiteral("SELECT *\r\nFROM Company;\r\n");
}

} // namespace Rep504

namespace Rep507 {

// Both keys go into the condition, so a row number belonging to another patient finds nothing.
QString Sql(qint64 custId, int rowId)
{
    return QStringLiteral("Select * From Cust_Med_History where Cust_id= %1 and Row_id= %2").arg(custId).arg(rowId);
}

} // namespace Rep507

namespace Rep508 {

// A row whose clinic is not found is kept with null names, and ordering by clinic first keeps each
// clinic's rows together.
QString Sql()
{
    return QStringLiteral("Select technical_b.*, LClinic.Name_a, LClinic.Name_e\r\n"
                          "From technical_b Left Join LClinic On technical_b.Clinic_id = LClinic.Item_id\r\n"
                          "Order By technical_b.Clinic_id, technical_b.Tech_id");
}

} // namespace Rep508

namespace VoucherPrintQueries {

// Type and number together pick the voucher. The left joins are chained so that the voucher still
// comes back when its patient, file type, user or bill type is not found. The first arg call fills
// %1 and the second %2, so type has to stay before id.
QString WithPatientSql(int type, int id)
{
    return QStringLiteral(
               "Select Vouchers.*, Customers.Cust_name, FileTypes.Name_a AS FileTypeA, FileTypes.Name_e AS FileTypeE, "
               "Customers.File_id, secUsers.User_name, BillTypes.Name_a AS BillTypeA, BillTypes.Name_e AS BillTypeE\r\n"
               "From (((Vouchers Left Join Customers On Vouchers.Cust_id = Customers.Cust_id)"
               " Left Join FileTypes On Customers.File_type = FileTypes.Item_id)"
               " Left Join secUsers On Vouchers.User_id = secUsers.User_id)"
               " Left Join BillTypes On Vouchers.Bill_type = BillTypes.Item_id\r\n"
               "Where (Vouchers.Trans_type=%1) And (Vouchers.Trans_id=%2)")
        .arg(type)
        .arg(id);
}

// Uses the same two-part key as WithPatientSql but joins the user alone; a voucher whose user is
// not found still returns, with a null User_name.
QString WithUserSql(int type, int id)
{
    return QStringLiteral("Select Vouchers.*, secUsers.User_name\r\n"
                          "From Vouchers Left Join secUsers On Vouchers.User_id = secUsers.User_id\r\n"
                          "Where (Vouchers.Trans_type=%1) And (Vouchers.Trans_id=%2)")
        .arg(type)
        .arg(id);
}

// Returns a bare condition without Select or Where, for a caller that supplies those. The type is
// fixed at 1, so id 57 gives "(Trans_type=1) And (Trans_id=57)".
QString OutlayCriteria(int id)
{
    return QStringLiteral("(Trans_type=1) And (Trans_id=%1)").arg(id);
}

} // namespace VoucherPrintQueries
