// The patient history's queries and invoice money.
#include "client/patients/Pat_HistoryRules.h"

#include "domain/dates/DaySql.h"

// Builds the two queries that read one patient's history records and invoices, and splits an
// invoice's net cost into its unpaid and paid parts. The functions share no state and run nothing
// themselves; they return SQL text or amounts worked out from their arguments alone.
QString PatHistoryRecordsSql(qint64 custId)
{
    return QStringLiteral("Select * From Cust_Med_History where  Cust_id=%1 Order By Row_id").arg(custId);
}

QString PatHistoryInvoicesSql(qint64 custId)
{
    // The left joins keep an invoice whose type, file type or doctor has no matching row; those
    // names then come back null.
    return QStringLiteral(
               "Select Bills_a.Clinic_ID, Bills_a.Bill_type, Bills_a.Contract_id, Bills_a.Contract_class_id, "
               "Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, BillTypes.Name_a AS BillTypeA, "
               "BillTypes.Name_e AS BillTypeE, Bills_a.Bill_id, Bills_a.Amount, Bills_a.Deleted, Bills_a.Claim_id, "
               "Bills_a.IsPeriodic, Bills_a.Doctor_id, Doctors.Name_a AS DoctorNameA, Doctors.Name_e AS DoctorNameE, "
               "Customers.Cust_name, Customers.File_id, FileTypes.Name_a AS FileTypeA, FileTypes.Name_e AS FileTypeE, "
               "[Total_cost]-[Co_disc]-[Pat_disc] AS NetCost\r\n"
               "From (((Bills_a Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id) "
               "Left Join Customers On Bills_a.Cust_id = Customers.Cust_id) "
               "Left Join FileTypes On Customers.File_type = FileTypes.Item_id) "
               "Left Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id\r\n"
               "WHERE Bills_a.Cust_ID = %1 ORDER BY ")
               .arg(custId)
           + days::RealDaySql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")})
           + QStringLiteral(" DESC, Bills_a.Bill_time DESC");
}

PatHistoryMoney PatHistoryMoneyOf(Currency netCost, Currency amount)
{
    PatHistoryMoney m;
    m.debit = netCost - amount;
    // Credit is taken from debit before debit is raised to 0, so an overpayment shows in full: net
    // 100 with 120 paid gives debit -20, credit 120, then debit 0. Raising debit first would cut
    // credit to 100.
    m.credit = netCost - m.debit;
    if (m.debit < Currency())
        m.debit = Currency();
    if (m.credit < Currency())
        m.credit = Currency();
    return m;
}
