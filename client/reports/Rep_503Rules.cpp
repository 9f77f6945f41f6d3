// The SQL texts of the collecting receipt.
#include "client/reports/Rep_503Rules.h"

namespace {

// The receipt row's columns after the voucher's: the invoice, the patient,
// the company and contract names (`companyNames`), the user, doctor and clinic.
QString receiptColumns(const QString &companyNames)
{
    // The list opens with a comma and closes with a space, so it must follow another column list
    // and FROM can be appended straight after it. `companyNames` is spliced in as SQL text and has
    // to supply the same four aliases whichever constant is passed. The caller's FROM must join
    // Bills_a, Customers, secUsers, Doctors and LClinic, or the text names tables the query
    // doesn't have.
    return QStringLiteral(", Bills_a.VAT_B, Customers.Cust_name, Customers.Cust_name_e, Customers.File_id, ")
           + companyNames
           + QStringLiteral(
               ", Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc, Bills_a.Amount, Bills_a.Followup_date, "
               "Bills_a.Bill_time, Bills_a.Bill_date, secUsers.User_name, Doctors.Name_e AS DoctorNameE, "
               "Doctors.Name_a AS DoctorNameA, LClinic.Name_a AS ClinicNameA, LClinic.Name_e AS ClinicNameE ");
}

// Four empty texts under the aliases that `CompanyNames` uses, so a receipt row has the same
// columns with or without a contract.
const QString NoCompanyNames =
    QStringLiteral("'' AS CompanyNameA, '' AS CompanyNameE, '' AS Contract_Name_a, '' AS Contract_Name_e");
// Reads Company and company_Contracts, so it can be used only where `contractRowJoin` is part of
// the FROM.
const QString CompanyNames =
    QStringLiteral("Company.Name_a AS CompanyNameA, Company.Name_e AS CompanyNameE, company_Contracts.Contract_Name_a, "
                   "company_Contracts.Contract_Name_e");

// The voucher's columns when the invoice leads: the invoice gives the key,
// the patient and the invoice link even when no voucher joins.
const QString InvoiceLedVoucherColumns = QStringLiteral(
    "Vouchers.Trans_type, Vouchers.Trans_id, Vouchers.Trans_date, Vouchers.Trans_time, Vouchers.Duty_type, "
    "Vouchers.Doctor_id, Vouchers.Clinic_id, Bills_a.Cust_id, Bills_a.Bill_type, Bills_a.Bill_id, Vouchers.Debits, "
    "Vouchers.Credits, Vouchers.Pay_method, Vouchers.Check_id, Vouchers.Check_date, Vouchers.Check_bank, "
    "Vouchers.Card_type, Vouchers.Remarks, Vouchers.User_id, Vouchers.Deleted, Vouchers.iAdjust");

// The invoice's collecting vouchers that are not deleted.
const QString InvoiceVouchersJoin = QStringLiteral(
    " LEFT JOIN Vouchers ON (Vouchers.Bill_type = Bills_a.Bill_type) AND (Vouchers.Bill_id = Bills_a.Bill_id) "
    "AND (Vouchers.Trans_type = 0) AND (Vouchers.Deleted = 0))");

// The patient's row of the invoice's own contract and class.
QString contractRowJoin(const QString &custId)
{
    // Each of the three joins closes one parenthesis that the caller's FROM must already have
    // opened, and Bills_a must be joined earlier because its contract and class are compared here.
    // `custId` is a column name such as Bills_a.Cust_id, not a value.
    return QStringLiteral(
               " LEFT JOIN Customer_Contracts ON (Customer_Contracts.Cust_id = %1) "
               "AND (Customer_Contracts.Contract_id = Bills_a.Contract_id) "
               "AND (Customer_Contracts.Contract_Class_id = Bills_a.Contract_Class_id))"
               " LEFT JOIN company_Contracts ON Customer_Contracts.Contract_id = company_Contracts.Contract_id)"
               " LEFT JOIN Company ON company_Contracts.Company_id = Company.Company_id)")
        .arg(custId);
}

// Must end the join chain: the Doctors join closes the last open parenthesis, while the LClinic
// join is the outermost and closes none. Doctor and clinic are those of the invoice, in the
// voucher-led texts too.
const QString InvoiceStaffJoins = QStringLiteral(" LEFT JOIN Doctors ON Bills_a.Doctor_id = Doctors.Doctor_id)"
                                                 " LEFT JOIN LClinic ON Bills_a.Clinic_id = LClinic.Item_id ");

} // namespace

namespace Rep503 {

// The voucher conditions sit in the join's ON part and not in WHERE, so an invoice without a
// collecting voucher still gives one row, with empty voucher columns. With several vouchers, TOP 1
// and the order by Trans_id keep the one with the lowest Trans_id.
QString NormalInvoiceSql(int billId)
{
    // Four parentheses open here for the joins of Customers, Vouchers, secUsers and Doctors;
    // adding or removing a join means changing this count. `arg` binds to the WHERE literal alone,
    // not to the whole concatenated text.
    return QStringLiteral("SELECT top 1 ") + InvoiceLedVoucherColumns + receiptColumns(NoCompanyNames)
           + QStringLiteral("FROM ((((Bills_a INNER JOIN Customers ON Bills_a.Cust_id = Customers.Cust_id)")
           + InvoiceVouchersJoin + QStringLiteral(" LEFT JOIN secUsers ON Bills_a.User_id = secUsers.User_id)")
           + InvoiceStaffJoins + QStringLiteral("WHERE (Bills_a.Bill_id = %1) and (Bills_a.Bill_Type=1) ").arg(billId)
           + QStringLiteral("ORDER BY Vouchers.Trans_id");
}

// Without TOP, an invoice with three collecting vouchers gives three rows for its contract row.
// The WHERE test on Customer_Contracts drops the invoice when the patient has no row of its
// contract and class, since the left join then leaves Contract_id null.
QString CompanyInvoiceSql(int billId)
{
    // Seven parentheses: Customers, the three of `contractRowJoin`, Vouchers, secUsers and
    // Doctors.
    return QStringLiteral("SELECT ") + InvoiceLedVoucherColumns + receiptColumns(CompanyNames)
           + QStringLiteral("FROM (((((((Bills_a INNER JOIN Customers ON Bills_a.Cust_id = Customers.Cust_id)")
           + contractRowJoin(QStringLiteral("Bills_a.Cust_id")) + InvoiceVouchersJoin
           + QStringLiteral(" LEFT JOIN secUsers ON Bills_a.User_id = secUsers.User_id)") + InvoiceStaffJoins
           + QStringLiteral("WHERE (Bills_a.Bill_id = %1) and (Bills_a.Bill_Type=2) and "
                            "(Customer_Contracts.Contract_id = Bills_a.Contract_id) ")
                 .arg(billId)
           + QStringLiteral("ORDER BY Vouchers.Trans_id");
}

// Here the voucher leads, so its own columns come whole through Vouchers.* and the user is the
// voucher's, not the invoice's. The test on Bill_Type also drops a voucher that matches no
// invoice, because the type is then null.
QString VoucherSql(int voucherId)
{
    return QStringLiteral("SELECT Vouchers.*") + receiptColumns(NoCompanyNames)
           + QStringLiteral(
               "FROM ((((Vouchers INNER JOIN Customers ON Vouchers.Cust_id = Customers.Cust_id)"
               " LEFT JOIN Bills_a ON (Vouchers.Bill_type = Bills_a.Bill_type) AND (Vouchers.Bill_id = Bills_a.Bill_id))"
               " LEFT JOIN secUsers ON Vouchers.User_id = secUsers.User_id)")
           + InvoiceStaffJoins
           + QStringLiteral("WHERE (Vouchers.Trans_type = 0) and (Vouchers.Trans_id = %1) and "
                            "((Bills_a.Bill_Type=1) or ((Bills_a.Bill_Type=2))) ")
                 .arg(voucherId);
}

// A voucher of a normal invoice (type 1) passes without a contract row and has null company names;
// one of a company invoice (type 2) must match the patient's contract row.
QString ContractVoucherSql(int voucherId)
{
    // Bills_a is joined before `contractRowJoin`, which compares the invoice's contract and class;
    // the patient comes from the voucher.
    return QStringLiteral("SELECT Vouchers.*") + receiptColumns(CompanyNames)
           + QStringLiteral(
               "FROM (((((((Vouchers INNER JOIN Customers ON Vouchers.Cust_id = Customers.Cust_id)"
               " LEFT JOIN Bills_a ON (Vouchers.Bill_type = Bills_a.Bill_type) AND (Vouchers.Bill_id = Bills_a.Bill_id))")
           + contractRowJoin(QStringLiteral("Vouchers.Cust_id"))
           + QStringLiteral(" LEFT JOIN secUsers ON Vouchers.User_id = secUsers.User_id)") + InvoiceStaffJoins
           + QStringLiteral(
                 "WHERE (Vouchers.Trans_type = 0) and (Vouchers.Trans_id = %1) and ((Bills_a.Bill_Type=1) or "
                 "((Bills_a.Bill_Type=2) and (Customer_Contracts.Contract_id = Bills_a.Contract_id))) ")
                 .arg(voucherId);
}

QString LinesSql(int billType, int billId)
{
    // A line of Qty 2 at 50 with Co_disc 60 and Pat_disc 10 gives TotalCost 100, Discount 70 and
    // netCost 30; VAT_B is a separate column and not part of netCost. The left joins keep lines
    // whose service, doctor or clinic has no row.
    return QStringLiteral(
               "SELECT Bills_b.Bill_id, Bills_b.Proc_id, Bills_b.Cur_Proc_Cost, Proc_b.Name_a AS ProcNameA, "
               "Proc_b.Name_e AS ProcNameE, Bills_b.Qty, Bills_b.Unit_price, Doctors.Name_a AS DoctorNameA, "
               "Doctors.Name_e AS DoctorNameE, LClinic.Name_a AS ClinicNameA, LClinic.Name_e AS ClinicNameE, "
               "[Qty]*[Unit_price] AS TotalCost, (Bills_b.Co_disc+ Bills_b.Pat_disc) as Discount, Bills_b.Co_disc, "
               "Bills_b.Pat_disc, Bills_b.VAT_Ratio, Bills_b.VAT_B, ( [Qty]*[Unit_price] -Bills_b.Co_disc- Bills_b.Pat_disc ) "
               "as netCost\r\nFROM ((Bills_b LEFT JOIN Proc_b ON Bills_b.Proc_id = Proc_b.Proc_id)"
               " LEFT JOIN Doctors ON Bills_b.Doctor_id = Doctors.Doctor_id)"
               " LEFT JOIN LClinic ON Bills_b.Clinic_id = LClinic.Item_id\r\n"
               "WHERE (Bills_b.Bill_type = @1) AND (Bills_b.Bill_id = @2)\r\nORDER BY Bills_b.Row_id")
        .replace(QStringLiteral("@1"), QString::number(billType))
        .replace(QStringLiteral("@2"), QString::number(billId));
}

QString PayMethodsSql()
{
    return QStringLiteral("Select Item_id, Name_a, Name_e From PayMethods");
}

// The columns carry no table name, so the text suits a query on one table; type 2 and invoice 350
// give "(Bill_type=2) AND (Bill_id=350)".
QString LinesCriteria(int billType, int billId)
{
    return QStringLiteral("(Bill_type=%1) AND (Bill_id=%2)").arg(billType).arg(billId);
}

} // namespace Rep503
