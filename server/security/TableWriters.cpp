// The table-to-writer map: for every table of the schema (server/database/schema/
// Tables.sql, in its order) who may write it through the generic paths.
// A table saved by a screen lists that screen's keys, whether the screen
// writes it through its provider, Exec or one of the server's methods; the
// money, claim and session tables, the e-claims staging and the reservations
// are written only by the server's methods; a list no screen edits takes no
// generic write.
#include "server/security/TableWriters.h"

#include <QHash>

namespace TableWriters {

namespace {

// A row that screens may write. The keys are alternatives, so adding one here widens who may write
// the table, and their order means nothing. Table names and keys are plain Latin-1 literals.
Row screens(const char *table, std::initializer_list<const char *> keys)
{
    Row row{QString::fromLatin1(table), Writer::Screens, {}};
    for (const char *key : keys)
        row.keys << QString::fromLatin1(key);
    return row;
}

// A row whose writer is not decided by screen keys, so its key list stays empty. Writer::Screens
// does not belong here: such a row would name no key whose right could open the table.
Row only(const char *table, Writer writer)
{
    return Row{QString::fromLatin1(table), writer, {}};
}

// Builds the map once, for All(). Each table may have only one row: Find keys its index by the
// lower-cased name and a later insert replaces an earlier one, so a second row for a table would
// silently win there while All() still listed both. The case of a name does not matter for the
// lookup.
QList<Row> makeRows()
{
    const Writer server = Writer::ServerMethods;
    const Writer fixed = Writer::NoScreen;
    return {
        only("secUsers", Writer::SecurityRule),
        only("secUsersList", Writer::SecurityRule),
        only("secLog", server),
        only("Settings", Writer::SettingsMap),
        only("List_Names", fixed),
        only("Lists", fixed),
        only("LDays", fixed),
        only("VoucherTypes", fixed),
        only("PayMethods", fixed),
        only("BillTypes", fixed),
        only("DutyTypes", fixed),
        only("DoctorTypes", fixed),
        only("StatusTypes", fixed),
        only("Contract_Payment_Type", fixed),
        only("Contract_Bear_Type", fixed),
        only("LMonth", fixed),
        screens("LCreditCard", {"List_Credit_Card"}),
        screens("LNational", {"List_National"}),
        screens("FileTypes", {"List_File_Types"}),
        only("Cust_ledger", server),
        only("Cash_ledger", server),
        only("Bills_a", server),
        only("Bills_b", server),
        only("Bills_C", server),
        only("Vouchers", server),
        // Booked, changed, cancelled, converted and expired by the reservations' methods.
        only("Reservations", server),
        only("Relations", fixed),
        screens("Classes", {"List_Normal_Classes"}),
        screens("Classes_cost", {"List_Normal_Classes"}),
        screens("Customers", {"Cust_New", "Company_Cust_New"}),
        screens("Customer_Contracts", {"Company_Cust_New", "List_Company_Classes"}),
        screens("InsuranceCompany", {"List_IC"}),
        screens("Company", {"List_Company"}),
        // The claim kinds: the picker stores the two kinds when the list is empty.
        screens("TCliamType", {"List_IC", "Company_Claim", "Waseel_Navigator"}),
        screens("company_Contracts", {"List_Company"}),
        only("Company_Claims", server),
        screens("Contract_Classes", {"List_Company_Classes"}),
        screens("Classes_Group_Info", {"List_Company_Classes"}),
        screens("Classes_Service_Info", {"List_Company_Classes"}),
        screens("Contract_Service_Cost", {"List_Contact_ServiceCost", "List_Company"}),
        only("DHSDepartmentCodes", fixed),
        screens("LClinic", {"List_Clinic"}),
        screens("Doctors", {"List_Doctors"}),
        screens("DoctorDuty", {"List_Doctors", "Doctor_Duty"}),
        screens("Proc_a", {"List_Proc_a"}),
        screens("Proc_b", {"List_Proc_b"}),
        screens("Test_Item_Type", {"Test_Item_Type"}),
        screens("Labs", {"Labs_Tests_items_Details"}),
        screens("Lab_Tests", {"Labs_Tests_items_Details"}),
        screens("Test_Items", {"Labs_Tests_items_Details"}),
        screens("Analysis_a", {"Lab_Analysis", "Lab_Analysis_Sen"}),
        screens("Analysis_Test_Items", {"Lab_Analysis", "Lab_Analysis_Sen"}),
        only("GridSettings", Writer::EveryUser),
        screens("UltraSoundTrans", {"UltraSound"}),
        screens("XRays", {"X_Rays"}),
        screens("DentalTeeth", {"Teeth_List"}),
        screens("Technicians", {"Dental_Technical"}),
        screens("DentalLab", {"Dental_Lab_list"}),
        screens("DentalLabTrans", {"Dental_Trans"}),
        screens("Cust_Med_History", {"Pat_History"}),
        screens("technical_b", {"List_technical"}),
        only("VisitTypes", fixed),
        only("IllnessTypes", fixed),
        only("TreatmentTypes", fixed),
        only("DiagnosisCodeTypes", fixed),
        screens("DiagnosisCodes", {"List_DiagnosisCodes"}),
        only("ResponseResultCodes", fixed),
        only("LensSpecifications", fixed),
        only("LensTypes", fixed),
        only("Teeth", fixed),
        only("FormTypes", fixed),
        only("Forms_A", fixed),
        only("MessagesCenter", fixed),
        only("DHSActivator", fixed),
        screens("Wait_List", {"Front_Desk", "Doctor_Front_Desk", "Analysis_Front_Desk", "Doctor_Waiting_List",
                              "Analysis_Waiting_List"}),
        only("Wait_Status", fixed),
        only("Save_Requests", server),
        only("Stored_Documents", server),
        only("wsl_service_details", server),
        only("wsl_invoices", server),
        only("wsl_geninfo", server),
        only("wsl_claim_diagnosis", server),
        only("wsl_claim_illness", server),
        only("wsl_lab_result", server),
        only("wsl_lab_component", server),
    };
}

} // namespace

const QList<Row> &All()
{
    // Built on the first call and constant from then on. Find keeps pointers to these rows and
    // hands them out, so the list must live as long as the program and never be changed or
    // rebuilt.
    static const QList<Row> rows = makeRows();
    return rows;
}

const Row *Find(const QString &table)
{
    // The index is also made once, on the first lookup, and holds pointers into All()'s list
    // rather than copies of the rows.
    static const QHash<QString, const Row *> byName = [] {
        QHash<QString, const Row *> h;
        for (const Row &row : All())
            h.insert(row.table.toLower(), &row);
        return h;
    }();
    // Both sides are lower-cased, so "SECUSERS" and "secUsers" reach the same row. A name the map
    // lacks gives nullptr, which is different from a row marked NoScreen; a caller has to test for
    // it before reading the writer.
    return byName.value(table.toLower(), nullptr);
}

// An exception by column to the table's own row: Customers is open to its screens, yet these two
// columns are not. Both names must match, in any case: "customers" with "DEBITS" is true, while
// the same column name under another table is false.
bool IsMoneyColumn(const QString &table, const QString &column)
{
    return table.compare(QLatin1String("Customers"), Qt::CaseInsensitive) == 0
           && (column.compare(QLatin1String("Debits"), Qt::CaseInsensitive) == 0
               || column.compare(QLatin1String("Credits"), Qt::CaseInsensitive) == 0);
}

// An exception by action. The six tables are all Screens rows in the map, so adding and editing
// follow their keys and just the delete is singled out here. False does not mean that a client may
// delete: Bills_a gives false, and it is its row in the map that keeps it to the server's methods.
bool IsDeletedByServerOnly(const QString &table)
{
    // Whole names are compared, so "Company" does not take in Company_Claims or company_Contracts;
    // the latter has its own entry.
    for (const char *t : {"Customers", "Doctors", "Proc_a", "Proc_b", "Company", "company_Contracts"}) {
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Like IsMoneyColumn, a column held back in tables that screens may otherwise edit. It answers for
// a table and column together, so a new kept number needs its own pair below.
bool IsNumberKeptByServer(const QString &table, const QString &column)
{
    // Both names have to match within one pair: Doctors with Doctor_id is true, Doctors with
    // Cust_id is false.
    const auto is = [&](const char *t, const char *c) {
        return table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0
               && column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
    };
    return is("Doctors", "Doctor_id") || is("Customers", "Cust_id");
}

} // namespace TableWriters
