// The collecting receipt.
#include "client/reports/Rep_503.h"

#include "client/core/CommonClient.h"
#include "client/core/ReportLoader.h"
#include "client/core/RightsChecks.h"
#include "client/reports/Rep_503Rules.h"
#include "client/reports/ReportFilter.h"
#include "common/AmountWords.h"
#include "common/PickLangText.h"
#include "common/SetupData.h"
#include "domain/billing/InvoiceFigures.h"
#include "platform/dataset/Field.h"
#include "platform/report/MemoryDataSource.h"
#include "toolkit/VelDialogs.h"

namespace {

// Prints a collecting receipt from two linked datasets: db1 holds the receipt rows, db2 the
// service lines of the invoice under db1's cursor. The three Print procedures share printReceipt,
// which calls openReceipt, loadReceipt and output in that order, because loading the template also
// reads amounts and line counts from the open datasets. Scrolling db1 reopens db2 when the invoice
// changes, and the QR text is made from the current db1 row while printing. The two Design
// procedures take a separate path over made-up values.
const QString ScreenKey = QStringLiteral("Rep_503");
const QString Provider = QStringLiteral("Rep_503");
const QString LinesProvider = QStringLiteral("Rep_503db2");

QString noInvoiceText()
{
    return PickLangText(QStringLiteral("لم يتم العثور على الفاتورة الخاصة بهذا السند، فلن يطبع."),
                        QStringLiteral("The invoice of this receipt was not found; nothing is printed."));
}

} // namespace

TRep503::TRep503(int contract) : m_contract(contract)
{
    for (const char *name : {"TransTimeStr", "StrDate", "PayMethodNameA", "PayMethodNameE", "InsurCompanyNameA",
                             "InsurCompanyNameE", "FollowUpDayName"})
        addCalcText(db1, QString::fromLatin1(name));
    // Both handlers are set before anything is opened, so they already apply to the first row.
    db1.OnCalcFields = [this](ClientDataSet &ds) { calcFields(ds); };
    db1.AfterScroll = [this](ClientDataSet &) { openLines(); };
    bind(QStringLiteral("db1"), db1);
    bind(QStringLiteral("db2"), db2);
}

// Fills the calculated columns of one row. The voucher's date and time travel as optionals beside
// the invoice's own, so that an empty field stays distinct from a stored 0 when PrintRules works
// out the text.
void TRep503::calcFields(ClientDataSet &ds)
{
    const std::optional<int> transDate = intOrNull(ds.FieldByName(QStringLiteral("Trans_date")));
    const int billDate = ds.FieldByName(QStringLiteral("Bill_date")).AsInteger();
    ds.FieldByName(QStringLiteral("StrDate")).SetAsString(PrintRules::StrDate(transDate, billDate));
    ds.FieldByName(QStringLiteral("TransTimeStr"))
        .SetAsString(PrintRules::TransTimeStr(intOrNull(ds.FieldByName(QStringLiteral("Trans_time"))),
                                              intOrNull(ds.FieldByName(QStringLiteral("Bill_time"))), calendar()));
    const auto pay = PrintRules::NamesOf(m_payMethods, intOrNull(ds.FieldByName(QStringLiteral("Pay_method"))));
    ds.FieldByName(QStringLiteral("PayMethodNameA")).SetAsString(pay.first);
    ds.FieldByName(QStringLiteral("PayMethodNameE")).SetAsString(pay.second);
    // The insurance company belongs to the contract of the whole print and not to a row, so each
    // row gets the pair openReceipt looked up once. Without a contract both names stay empty.
    ds.FieldByName(QStringLiteral("InsurCompanyNameA")).SetAsString(m_insurance.first);
    ds.FieldByName(QStringLiteral("InsurCompanyNameE")).SetAsString(m_insurance.second);
}

// Brings db2 in line with the invoice under db1's cursor. It is called by AfterScroll and once
// more directly by openReceipt, so it has to tolerate repeated calls for the same row.
void TRep503::openLines()
{
    if (db1.IsEmpty())
        return;
    const int type = db1.FieldByName(QStringLiteral("Bill_type")).AsInteger();
    const int id = db1.FieldByName(QStringLiteral("Bill_id")).AsInteger();
    // Rows of one invoice share its lines: three vouchers of type 1, invoice 70 open db2 once, not
    // three times. The Active test lets lines that failed to open be tried again, since the key is
    // stored before the open.
    if (db2.Active() && type == m_linesType && id == m_linesId)
        return;
    m_linesType = type;
    m_linesId = id;
    open(db2, LinesProvider, Rep503::LinesSql(type, id));
}

bool TRep503::openReceipt(const QString &sql)
{
    // The payment names and the insurance names are loaded before db1 is opened because calcFields
    // reads them. With the order reversed, rows could be calculated from empty tables.
    m_payMethods = loadNames(QStringLiteral("Rep_503db3"), Rep503::PayMethodsSql());
    if (m_contract != 0) {
        const QString ic = RemoteDLookup(QStringLiteral("company_Contracts"), QStringLiteral("IC_id"),
                                         KeyCriteria(QStringLiteral("Contract_id"), m_contract))
                               .toString();
        const QString criteria = KeyCriteria(QStringLiteral("IC_id"), ic.toInt());
        const QString nameA =
            RemoteDLookup(QStringLiteral("InsuranceCompany"), QStringLiteral("Name_a"), criteria).toString();
        const QString nameE =
            RemoteDLookup(QStringLiteral("InsuranceCompany"), QStringLiteral("Name_E"), criteria).toString();
        // A look-up that finds no row answers "0", which would print as a company name. The names
        // are therefore kept only when the contract has an insurance number other than 0 and a row
        // with that number exists.
        if (ic.toInt() != 0 && RemoteDCount(QStringLiteral("InsuranceCompany"), criteria) > 0)
            m_insurance = {nameA, nameE};
    }
    if (!open(db1, Provider, sql))
        return false;
    // A row with a null Bill_date is treated like no row at all: there is no invoice behind the
    // receipt, so the user is told and nothing prints.
    if (db1.IsEmpty() || db1.FieldByName(QStringLiteral("Bill_date")).IsNull()) {
        ShowError(noInvoiceText());
        return false;
    }
    // Makes sure the lines are open before loadReceipt counts them. If AfterScroll has already
    // opened them for this invoice, the call returns at once.
    openLines();
    // Lines that are open but empty still count as success; only a db2 that did not open stops the
    // print.
    return db2.Active();
}

// Needs a successful openReceipt first, since the record count, the rounding and the amounts in
// words come from db1 and db2. They are set once per load, from the row db1 stands on at this
// moment.
bool TRep503::loadReceipt(const QString &templateName, int voucherCount)
{
    const PrintRules::ReceiptPaper paper =
        PrintRules::ChooseReceiptPaper(m_contract, SetupData.Normal_Inv_width, SetupData.Normal_Inv_height,
                                       SetupData.Company_Inv_width, SetupData.Company_Inv_height);
    // The configured width and height are passed only when the paper rule asks for a custom size;
    // otherwise the template is loaded without one.
    const bool loaded = paper.custom
                            ? LoadReportWithPaper(m_report, templateName, 0, paper.width, paper.height, printerOf(1), 0)
                            : LoadReport(m_report, templateName, printerOf(1), 0);
    if (!loaded)
        return false;
    m_report.setVariable(QStringLiteral("RecordCount"), QString::number(db2.RecordCount()));
    m_report.setVariable(QStringLiteral("CollectVoucherCount"), QString::number(voucherCount));
    // What the rounding of the invoice's totals added to its net, its own
    // line under the invoice's lines so that they add up to the net.
    m_report.setVariable(QStringLiteral("Rounding"), linesRounding().toPlainString());
    const AmountInWords::CurrencyNames names = CurrencyWordsOf(CurrNames);
    const bool ar = arabic();
    const Currency amount = db1.FieldByName(QStringLiteral("Amount")).AsCurrency();
    const Currency credits = db1.FieldByName(QStringLiteral("Credits")).AsCurrency();
    // Only the variables of the current language are set: the Ar pair in Arabic, the En pair
    // otherwise.
    m_report.setTextVariable(ar ? QStringLiteral("AmountWordsAr") : QStringLiteral("AmountWordsEn"),
                             PrintRules::AmountWords(amount, ar, names));
    m_report.setTextVariable(ar ? QStringLiteral("CreditWordsAr") : QStringLiteral("CreditWordsEn"),
                             PrintRules::AmountWords(credits, ar, names));
    // The QR text is worked out when the object is about to print, not here, so on a receipt of
    // several rows it follows the row under the cursor.
    m_report.context().beforePrint = [this](const ReportObject &object, QString &text) {
        if (object.type == ReportObject::Type::QrCode)
            text = qrText();
    };
    return true;
}

// Collects the money figures of each line and lets billing::NetRounding compare them with the
// invoice's header. It moves db2's cursor, so it must not be called while something else is
// walking the lines.
Currency TRep503::linesRounding()
{
    QVector<billing::LineMoney> lines;
    const auto money = [this](const char *field) { return db2.FieldByName(QString::fromLatin1(field)).AsCurrency(); };
    // LineMoney is filled by position: quantity, unit price, patient discount, company discount,
    // VAT ratio, VAT. Several of these share one type, so a swapped pair would compile and give a
    // wrong rounding.
    for (db2.First(); !db2.Eof(); db2.Next())
        lines.push_back({db2.FieldByName(QStringLiteral("Qty")).AsInteger(), money("Unit_price"), money("Pat_disc"),
                         money("Co_disc"), money("VAT_Ratio"), money("VAT_B")});
    // The loop leaves db2 past its last line; this returns it to the first for whoever reads it
    // next.
    db2.First();
    // Pat_disc here is the invoice's own from db1, not the field of the same name read per line
    // above.
    return billing::NetRounding(lines, db1.FieldByName(QStringLiteral("Total_Cost")).AsCurrency(),
                                db1.FieldByName(QStringLiteral("Pat_disc")).AsCurrency());
}

// Sums the VAT of an invoice's lines on the server and remembers it, so that repeated QR codes of
// one invoice cost one query. VAT_B is multiplied by the quantity: a line of 3 with a VAT_B of 15
// adds 45.
Currency TRep503::invoiceVat(int billType, int billId)
{
    // The slash keeps type and number apart: type 1, invoice 23 gives "1/23" and type 12, invoice
    // 3 gives "12/3", where plain joining would give "123" for both.
    const QString key = QStringLiteral("%1/%2").arg(billType).arg(billId);
    auto it = m_vat.find(key);
    // Tests for the key and not for the amount, so an invoice whose VAT is 0 is remembered as
    // well.
    if (it == m_vat.end())
        it = m_vat.insert(key, RemoteDSum(QStringLiteral("Bills_b"), QStringLiteral("VAT_B*Qty"),
                                          Rep503::LinesCriteria(billType, billId)));
    return *it;
}

// Depends on db1's cursor, so it describes whichever receipt row is current. The total comes from
// that row, while the VAT is summed over the invoice's lines by invoiceVat.
QString TRep503::qrText()
{
    const int billType = db1.FieldByName(QStringLiteral("Bill_type")).AsInteger();
    const int billId = db1.FieldByName(QStringLiteral("Bill_id")).AsInteger();
    const int date = PrintRules::ReceiptDate(intOrNull(db1.FieldByName(QStringLiteral("Trans_date"))),
                                             db1.FieldByName(QStringLiteral("Bill_date")).AsInteger());
    return InvoiceQRText(PrintRules::ReceiptQr(SetupData.FirmInfo.FirmName, SetupData.VatNumber, date,
                                               db1.FieldByName(QStringLiteral("Total_Cost")).AsCurrency(),
                                               invoiceVat(billType, billId), billId));
}

void TRep503::output(bool design)
{
    // Preparation runs before the output is chosen, so even the case that shows nothing goes
    // through it; when it fails, the receipt ends here.
    if (!prepare())
        return;
    switch (PrintRules::ChooseReceiptOutput(design, SetupData.PreviewReceipt)) {
    case PrintRules::ReceiptOutput::Preview:
        preview();
        break;
    case PrintRules::ReceiptOutput::Print:
        print();
        break;
    // The parameter design hides the method of the same name, so the call needs this->.
    case PrintRules::ReceiptOutput::Designer:
        this->design();
        break;
    case PrintRules::ReceiptOutput::Nothing:
        break;
    }
}

namespace {

void printReceipt(PrintRules::ReceiptSource source, int voucherCount, int contract, const QString &sql, bool design)
{
    // Stands before any query, so a user without the right leaves here and no receipt data is
    // read.
    CheckOpen(ScreenKey);
    TRep503 unit(contract);
    if (!unit.openReceipt(sql))
        return;
    // The voucher count is used twice: it helps to pick the template and is also handed to the
    // report as CollectVoucherCount.
    if (!unit.loadReceipt(PrintRules::ReceiptTemplate(source, voucherCount, contract), voucherCount))
        return;
    unit.output(design);
}

// A receipt of invented values, so the designer shows the template filled.
void designReceipt(const QString &templateName)
{
    using FT = ReportDataSource::FieldType;
    // Declared before the report, which is handed their addresses, so that they are destroyed
    // after it.
    MemoryDataSource db1, db2;
    // The names repeat those of the real receipt row, calculated columns included. No calcFields
    // runs over this data, so those texts are written out by hand and must agree with the raw
    // values: 1430 as "14:30", 20240305 as "05/03/2024".
    const std::pair<const char *, ReportValue> row[] = {{"Trans_type", qint64(0)},
                                                        {"Trans_id", qint64(1)},
                                                        {"Trans_date", qint64(20240305)},
                                                        {"Trans_time", qint64(1430)},
                                                        {"Cust_id", Currency(1)},
                                                        {"Bill_type", qint64(1)},
                                                        {"Bill_id", qint64(1)},
                                                        {"Debits", Currency()},
                                                        {"Credits", Currency(100)},
                                                        {"Pay_method", qint64(0)},
                                                        {"Deleted", false},
                                                        {"VAT_B", Currency(15)},
                                                        {"Cust_name", "اسم المريض"},
                                                        {"Cust_name_e", "Patient name"},
                                                        {"File_id", qint64(1)},
                                                        {"CompanyNameA", "الشركة"},
                                                        {"CompanyNameE", "Company"},
                                                        {"Contract_Name_a", "العقد"},
                                                        {"Contract_Name_e", "Contract"},
                                                        {"Total_Cost", Currency(115)},
                                                        {"Co_disc", Currency()},
                                                        {"Pat_disc", Currency()},
                                                        {"Amount", Currency(100)},
                                                        {"Followup_date", qint64(0)},
                                                        {"Bill_time", qint64(1430)},
                                                        {"Bill_date", qint64(20240305)},
                                                        {"User_name", "User"},
                                                        {"DoctorNameE", "Doctor"},
                                                        {"DoctorNameA", "الطبيب"},
                                                        {"ClinicNameA", "العيادة"},
                                                        {"ClinicNameE", "Clinic"},
                                                        {"TransTimeStr", "14:30"},
                                                        {"StrDate", "05/03/2024"},
                                                        {"PayMethodNameA", "نقدي"},
                                                        {"PayMethodNameE", "Cash"},
                                                        {"InsurCompanyNameA", "شركة التأمين"},
                                                        {"InsurCompanyNameE", "Insurance company"},
                                                        {"FollowUpDayName", ""}};
    std::vector<ReportValue> values;
    for (const auto &[name, value] : row) {
        // The column type is taken from the sample value, with Integer for whatever is not text,
        // money or boolean. The way a value is written above therefore matters: Cust_id, given as
        // Currency(1), becomes a Money column.
        const FT type = value.isText()                             ? FT::Text
                        : value.type() == ReportValue::Type::Money ? FT::Money
                        : value.type() == ReportValue::Type::Bool  ? FT::Boolean
                                                                   : FT::Integer;
        db1.addField(QString::fromLatin1(name), type);
        values.push_back(value);
    }
    db1.addRow(values);
    for (const char *name : {"ProcNameA", "ProcNameE", "DoctorNameA", "DoctorNameE", "ClinicNameA", "ClinicNameE"})
        db2.addField(QString::fromLatin1(name), FT::Text);
    for (const char *name : {"Bill_id", "Proc_id", "Qty"})
        db2.addField(QString::fromLatin1(name), FT::Integer);
    for (const char *name : {"Cur_Proc_Cost", "Unit_price", "TotalCost", "Discount", "Co_disc", "Pat_disc", "VAT_Ratio",
                             "VAT_B", "netCost"})
        db2.addField(QString::fromLatin1(name), FT::Money);
    // Values are matched to fields by position: six texts, three integers, then nine money values,
    // in the order the fields were added. A field added above needs its value at the same place
    // here.
    db2.addRow({QStringLiteral("الخدمة"), QStringLiteral("Service"), QStringLiteral("الطبيب"), QStringLiteral("Doctor"),
                QStringLiteral("العيادة"), QStringLiteral("Clinic"), qint64(1), qint64(1), qint64(1), Currency(100),
                Currency(100), Currency(100), Currency(), Currency(), Currency(), Currency(15), Currency(15),
                Currency(100)});

    Report report;
    if (!LoadReport(report, templateName, -1, 0))
        return;
    ApplyReportLogo(report);
    report.setDataset(QStringLiteral("db1"), &db1);
    report.setDataset(QStringLiteral("db2"), &db2);
    report.setVariable(QStringLiteral("RecordCount"), QStringLiteral("1"));
    report.setVariable(QStringLiteral("CollectVoucherCount"), QStringLiteral("1"));
    report.setVariable(QStringLiteral("Rounding"), QStringLiteral("0"));
    // Both languages' variables are set, though empty, so a template that refers to either pair
    // finds them.
    for (const char *name : {"AmountWordsAr", "CreditWordsAr", "AmountWordsEn", "CreditWordsEn"})
        report.setTextVariable(QString::fromLatin1(name), QString());
    // The figures repeat the sample row: its date, a total of 115, VAT of 15 and invoice 1. Change
    // them together with that row.
    report.context().beforePrint = [&](const ReportObject &object, QString &text) {
        if (object.type == ReportObject::Type::QrCode)
            text = InvoiceQRText(PrintRules::ReceiptQr(SetupData.FirmInfo.FirmName, SetupData.VatNumber, 20240305,
                                                       Currency(115), Currency(15), 1));
    };
    CurrentPrintOutput().design(report);
}

} // namespace

void PrintRep503Normal(int voucherCount, int billId, bool design)
{
    // Contract 0 means none: openReceipt then skips the insurance look-up, and the template and
    // paper rules receive the 0 as well.
    printReceipt(PrintRules::ReceiptSource::NormalInvoice, voucherCount, 0, Rep503::NormalInvoiceSql(billId), design);
}

void PrintRep503Company(int voucherCount, int billId, int contract, bool design)
{
    printReceipt(PrintRules::ReceiptSource::CompanyInvoice, voucherCount, contract, Rep503::CompanyInvoiceSql(billId),
                 design);
}

void PrintRep503Voucher(int voucherCount, int voucherId, int contract, bool design)
{
    // A contract changes more than the query: the same number also goes to the template and paper
    // rules and brings in the insurance company's names.
    printReceipt(PrintRules::ReceiptSource::Voucher, voucherCount, contract,
                 contract != 0 ? Rep503::ContractVoucherSql(voucherId) : Rep503::VoucherSql(voucherId), design);
}

void DesignRep503()
{
    designReceipt(QStringLiteral("503"));
}

void DesignCompanyRep503()
{
    designReceipt(QStringLiteral("503_2"));
}
