// Report 411, the patient statement.
#include "client/reports/Rep_411.h"

#include "client/core/CommonClient.h"
#include "client/patients/Cust_Select.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/Rep_411Rules.h"
#include "client/reports/ReportDialog.h"
#include "client/services/CustomerLookups.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/MemoryDataSource.h"

namespace {

using FieldType = ReportDataSource::FieldType;

// Prints a patient's statement. PrintRep411 checks the right and asks for the patient,
// PrintRep411For reads his details, and the unit opens his bills and vouchers, merges them into
// `statement` and previews the template. The template can read the two datasets as "db1" and "db2"
// and the merged rows as "db".
class TRep411 : public TPrintUnit
{
public:
    TRep411()
    {
        bind(QStringLiteral("db1"), db1);
        bind(QStringLiteral("db2"), db2);
        // Just the address is handed over here; the rows are added later, in run.
        m_report.setDataset(QStringLiteral("db"), &statement);
    }

    void run(const CustInfoRec &info)
    {
        // Both datasets must be open before fillStatement walks them; if the first fails, the
        // second is not tried.
        if (!open(db1, QStringLiteral("Rep_411A"), Rep411::BillsSql(info.Cust_id))
            || !open(db2, QStringLiteral("Rep_411b"), Rep411::VouchersSql(info.Cust_id)))
            return;
        fillStatement();
        if (!load(QStringLiteral("411"), printerOf(3)))
            return;
        m_report.setTextVariable(QStringLiteral("_FileType"), info.FileTypeName);
        m_report.setTextVariable(QStringLiteral("_CustName"), info.Cust_name);
        m_report.setTextVariable(QStringLiteral("_CustNameE"), info.Cust_name_e);
        m_report.setTextVariable(QStringLiteral("_Phones"), info.Phone);
        m_report.setTextVariable(QStringLiteral("_CompanyName"), QString());
        m_report.setTextVariable(QStringLiteral("_Classname"), info.ClassName);
        m_report.setTextVariable(QStringLiteral("_CardID"), info.Card_id);
        m_report.setTextVariable(QStringLiteral("_Balance"), info.BalanceText);
        m_report.setVariable(QStringLiteral("_FileID"), QString::number(info.File_id));
        if (prepare())
            preview();
    }

    ClientDataSet db1;
    ClientDataSet db2;
    // The column order is a contract with addRow in fillStatement, which passes its values by
    // position. A column added or moved here must be added or moved there too.
    MemoryDataSource statement{{{QStringLiteral("Trans_date"), FieldType::Integer},
                                {QStringLiteral("DocTypeA"), FieldType::Text},
                                {QStringLiteral("DocTypeE"), FieldType::Text},
                                {QStringLiteral("Doc_id"), FieldType::Integer},
                                {QStringLiteral("BillTypeA"), FieldType::Text},
                                {QStringLiteral("BillTypeE"), FieldType::Text},
                                {QStringLiteral("Bill_id"), FieldType::Integer},
                                {QStringLiteral("Remarks"), FieldType::Text},
                                {QStringLiteral("Debits"), FieldType::Money},
                                {QStringLiteral("Credits"), FieldType::Money},
                                {QStringLiteral("Balance"), FieldType::Money}}};

private:
    static QString text(const ClientDataSet &set, const char *field)
    {
        return set.FieldByName(QString::fromLatin1(field)).AsString();
    }
    static int number(const ClientDataSet &set, const char *field)
    {
        return set.FieldByName(QString::fromLatin1(field)).AsInteger();
    }
    static Currency money(const ClientDataSet &set, const char *field)
    {
        return set.FieldByName(QString::fromLatin1(field)).AsCurrency();
    }

    // Copies both datasets into plain documents, lets Rep411::Statement order them and work out
    // the balance, and stores the result as rows for the template.
    void fillStatement()
    {
        std::vector<Rep411::Document> bills, vouchers;
        // A bill has no credit, so its net goes in as the debit with a zero credit. Bill_id
        // appears twice, as the document's own number and as the bill it concerns. The values
        // follow the order of the fields in Rep411::Document.
        for (db1.First(); !db1.Eof(); db1.Next())
            bills.push_back({number(db1, "Bill_date"), number(db1, "Real_Day"), QStringLiteral("فاتورة"),
                             QStringLiteral("Bill"), number(db1, "Bill_id"), text(db1, "BillTypeA"),
                             text(db1, "BillTypeE"), number(db1, "Bill_id"), QString(), money(db1, "NetCost"),
                             Currency()});
        // Here the two numbers differ: Trans_id is the voucher's own, Bill_id that of the bill it
        // belongs to.
        for (db2.First(); !db2.Eof(); db2.Next())
            vouchers.push_back({number(db2, "Trans_date"), number(db2, "Real_Day"), text(db2, "VoucherTypeA"),
                                text(db2, "VoucherTypeE"), number(db2, "Trans_id"), text(db2, "BillTypeA"),
                                text(db2, "BillTypeE"), number(db2, "Bill_id"), text(db2, "Remarks"),
                                money(db2, "Debits"), money(db2, "Credits")});
        // The loops leave both datasets at their end; they go back to the first row because the
        // report is bound to them as well.
        db1.First();
        db2.First();
        // Without this, a second fill would append to the rows of the first.
        statement.clearRows();
        for (const Rep411::StatementRow &row : Rep411::Statement(bills, vouchers)) {
            const Rep411::Document &d = row.document;
            // The real day is left out: it serves the merge, while the statement shows the date as
            // stored.
            statement.addRow({d.date, d.typeA, d.typeE, d.number, d.billTypeA, d.billTypeE, d.billId, d.remarks,
                              d.debits, d.credits, row.balance});
        }
    }
};

} // namespace

void PrintRep411()
{
    if (!ReportOpenAllowed(QStringLiteral("Rep_411")))
        return;
    // A zero number means the picker was closed without a choice.
    const Currency patient = SelectPatient();
    if (patient.isZero())
        return;
    PrintRep411For(patient);
}

// The details are read first because the unit takes the patient's number from info.Cust_id, not
// from this argument.
void PrintRep411For(Currency patient)
{
    CustInfoRec info;
    // A missing patient is reported by the read; an inactive one is printed.
    if (!GetCustomerInfo(info, 0, patient))
        return;
    TRep411 unit;
    unit.run(info);
}
