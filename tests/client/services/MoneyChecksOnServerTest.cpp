// The money saves against the application server on loopback as a careless
// or hostile client drives them: fields of the wrong kind, fractions, huge
// and negative values, unknown line kinds, amounts beyond the bound and
// numbers at the end of their column are refused with the field named and
// nothing written; a ledger at the top of what an amount holds refuses rather
// than wraps; every line is priced from the stored rows whatever figures are
// sent; vouchers are cash by their kind and refused on a voided invoice.
// Each runs in the Gregorian and the Hijri working calendar.
#include "client/FreshServerClient.h"
#include "support/WorkingCalendars.h"
#include "client/core/RemoteCallError.h"
#include "client/services/MoneyServiceClient.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/finance/MoneyBounds.h"
#include "platform/remote/RemoteConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <limits>

using namespace billing;
using finance::MoneyRefusal;

namespace {

Currency money(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromUnits(v.toLongLong());
}

// `object` with the value at `path` ("lines", "0", "line", "qty") replaced.
QJsonValue withField(const QJsonValue &at, QStringList path, const QJsonValue &value)
{
    if (path.isEmpty())
        return value;
    const QString step = path.takeFirst();
    if (at.isArray()) {
        QJsonArray a = at.toArray();
        const int i = step.toInt();
        a[i] = withField(a.at(i), path, value);
        return a;
    }
    QJsonObject o = at.toObject();
    o[step] = withField(o.value(step), path, value);
    return o;
}

class MoneyChecksOnServer : public FreshServerClient, public ::testing::WithParamInterface<moneytest::Calendar>
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(store({
            "Delete From Settings Where Setting_id In (146, 147)",
            moneytest::CalendarSettingsSql(GetParam()),
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (1001, 1, 1, 'A')",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A'), (941, 2, 'ب', 'B')",
            "Delete From Settings Where Setting_id In (156, 270, 271, 272)",
            "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
            "(156, 'RoundingNormalInvoice', '3', 0, 0), "
            "(270, 'Calculate_the_tax_on_the_price_before_deduction', 'True', 0, 0)",
        }));
        QString error;
        db = sql::SqlConnection::open(home.file(QStringLiteral("Data/HalvoranDB.db")), &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    static LineChange line(int proc, Currency price, int qty = 1)
    {
        LineChange c;
        c.line.procId = proc;
        c.line.unitPrice = price;
        c.line.qty = qty;
        return c;
    }
    static InvoiceSaveRequest invoice(QVector<LineChange> lines = {line(940, 100)})
    {
        InvoiceSaveRequest r;
        r.header.billDate = day();
        r.header.iAdjust = GetParam().adjust;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = 1001;
        r.lines = std::move(lines);
        return r;
    }
    // 10 March 2024 in the working calendar: the day every save is dated.
    static int day() { return moneytest::DayIn(GetParam(), 20240310); }
    static void dated(finance::VoucherSaveRequest &v)
    {
        v.voucher.transDate = day();
        v.voucher.iAdjust = GetParam().adjust;
    }
    // The raw call of a method with a JSON text.
    remote::CallResult call(const char *method, const QJsonObject &request)
    {
        return DM->Conn()->call(QStringLiteral("TMoneyService.") + QLatin1String(method),
                                {QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))});
    }
    QVector<QVector<QVariant>> rows(const char *tsql) { return db->execute(QString::fromUtf8(tsql)).rows; }
    QVariant value(const char *tsql) { return rows(tsql).value(0).value(0); }
    // Every table a money save writes, row by row.
    QVector<QVector<QVariant>> snapshot()
    {
        QVector<QVector<QVariant>> all;
        for (const char *t : {"Bills_a", "Bills_b", "Bills_C", "Vouchers", "Cust_ledger", "Cash_ledger", "Customers"})
            all += db->execute(QStringLiteral("Select * From %1 Order By 1, 2, 3").arg(QLatin1String(t))).rows;
        return all;
    }

    std::unique_ptr<sql::SqlConnection> db;
};

// A field of the wrong kind, a fraction or a number beyond its column where
// a whole number is expected, a line kind nobody knows: the call fails with
// the field's path named, before anything is read or written.
TEST_P(MoneyChecksOnServer, FieldsOfTheWrongKindFailTheCallWithTheFieldNamed)
{
    struct Case
    {
        const char *what;
        QStringList path;
        QJsonValue value;
        const char *named;
    } cases[] = {
        {"billId 12.5", {"header", "billId"}, 12.5, "\"header.billId\" is not a whole number"},
        {"billId 1e300", {"header", "billId"}, 1e300, "\"header.billId\" is beyond"},
        {"billId as text", {"header", "billId"}, QStringLiteral("7"), "\"header.billId\" is not a whole number"},
        {"qty 2.5", {"lines", "0", "line", "qty"}, 2.5, "\"lines[0].line.qty\" is not a whole number"},
        {"qty true", {"lines", "0", "line", "qty"}, true, "\"lines[0].line.qty\" is not a whole number"},
        {"price as a number", {"lines", "0", "line", "unitPrice"}, 100, "\"lines[0].line.unitPrice\" is not an amount"},
        {"kind bogus", {"lines", "0", "kind"}, QStringLiteral("bogus"), "\"lines[0].kind\" is not one of the names"},
        {"custId 2^60", {"header", "custId"}, 1152921504606846976.0, "\"header.custId\" is beyond"},
        {"periodic as 1", {"header", "isPeriodic"}, 1, "\"header.isPeriodic\" is not true or false"},
        {"a line that is no object", {"lines", "0"}, 5, "\"lines[0]\" is not an object"},
    };
    const QJsonObject good = toJson(invoice());
    for (const Case &c : cases) {
        const QJsonObject bad = withField(good, c.path, c.value).toObject();
        const remote::CallResult r = call("SaveInvoice", bad);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.named))) << c.what << ": " << r.error.toStdString();
    }
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 0);
    EXPECT_EQ(value("Select Count(*) From Cust_ledger").toInt(), 0);

    // Text in an amount's place that is not plain decimal text is of the
    // right kind but no amount: the save refuses it as BadRequest, the field
    // named, and writes nothing.
    for (const char *amount : {"1e3", "1,000", "100 "}) {
        const QJsonObject bad =
            withField(good, {"lines", "0", "line", "unitPrice"}, QString::fromLatin1(amount)).toObject();
        const remote::CallResult r = call("SaveInvoice", bad);
        ASSERT_TRUE(r.ok) << amount << ": " << r.error.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(r.result.toString().toUtf8()).object();
        EXPECT_EQ(answer.value(QLatin1String("refusal")).toString(), QStringLiteral("BadRequest")) << amount;
        EXPECT_TRUE(answer.value(QLatin1String("message"))
                        .toString()
                        .contains(QLatin1String("\"lines[0].line.unitPrice\" is not an amount")))
            << amount;
    }
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 0);

    // A voucher's fields are read by the same reader.
    finance::VoucherSaveRequest v;
    v.voucher.transType = finance::Deposit;
    dated(v);
    v.voucher.credits = 10;
    const remote::CallResult voucher =
        call("SaveVoucher", withField(finance::toJson(v), {"voucher", "payMethod"}, 0.5).toObject());
    EXPECT_FALSE(voucher.ok);
    EXPECT_TRUE(voucher.error.contains(QLatin1String("\"voucher.payMethod\" is not a whole number")))
        << voucher.error.toStdString();
    // A request's own id is taken when it is a UUID text and named when it is not.
    QJsonObject extra = toJson(invoice());
    extra.insert(QStringLiteral("requestId"), QStringLiteral("ab12"));
    const remote::CallResult notAnId = call("SaveInvoice", extra);
    EXPECT_FALSE(notAnId.ok);
    EXPECT_TRUE(notAnId.error.contains(QLatin1String("requestId"))) << notAnId.error.toStdString();
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 0);
    extra.insert(QStringLiteral("requestId"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_TRUE(call("SaveInvoice", extra).ok);
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 1);
}

// Values of the right kind that no save may take: refused with the field
// named and nothing written, never coerced.
TEST_P(MoneyChecksOnServer, NegativeAndHugeValuesAreRefusedAndNothingIsWritten)
{
    const Currency bound = finance::MaxAmount;
    struct Case
    {
        const char *what;
        std::function<void(InvoiceSaveRequest &)> spoil;
        MoneyRefusal refusal;
        const char *named; // in the answer's message; "" for the refusal's own text
    } cases[] = {
        {"qty -1", [](InvoiceSaveRequest &r) { r.lines[0].line.qty = -1; }, MoneyRefusal::BadRequest,
         "\"lines[0].line.qty\" is negative"},
        {"discount -5", [](InvoiceSaveRequest &r) { r.lines[0].line.patDisc = -5; }, MoneyRefusal::BadRequest,
         "\"lines[0].line.patDisc\" is negative"},
        {"VAT ratio 101", [](InvoiceSaveRequest &r) { r.lines[0].line.vatRatio = 101; }, MoneyRefusal::BadRequest,
         "\"lines[0].line.vatRatio\""},
        {"billId -3", [](InvoiceSaveRequest &r) { r.header.billId = -3; }, MoneyRefusal::BadRequest,
         "\"header.billId\" is negative"},
        {"three lines at 400 trillion",
         [](InvoiceSaveRequest &r) {
             r.lines = {line(940, *Currency::parse(u"400000000000000")),
                        line(941, *Currency::parse(u"400000000000000")),
                        line(940, *Currency::parse(u"400000000000000"))};
         },
         MoneyRefusal::BeyondBound, "\"lines[0].line.unitPrice\" is beyond"},
        {"a price just beyond the bound",
         [&](InvoiceSaveRequest &r) { r.lines[0].line.unitPrice = bound + Currency::fromRaw(1); },
         MoneyRefusal::BeyondBound, "\"lines[0].line.unitPrice\""},
        {"a line of 255 at the bound", [&](InvoiceSaveRequest &r) { r.lines = {line(940, bound, 255)}; },
         MoneyRefusal::BeyondBound, ""},
        {"an invoice of two lines over the bound",
         [&](InvoiceSaveRequest &r) {
             const Currency half = *bound.dividedBy(2) + Currency(1);
             r.lines = {line(940, half), line(941, half)};
         },
         MoneyRefusal::BeyondBound, ""},
        {"a first payment beyond the bound", [&](InvoiceSaveRequest &r) { r.firstPayment = bound * 2; },
         MoneyRefusal::BeyondBound, "\"firstPayment\""},
    };
    for (const Case &c : cases) {
        InvoiceSaveRequest r = invoice();
        c.spoil(r);
        const auto before = snapshot();
        const InvoiceSaveAnswer a = SaveInvoice(r);
        EXPECT_EQ(a.refusal, c.refusal) << c.what << ": " << a.message.toStdString();
        EXPECT_TRUE(a.message.contains(QLatin1String(c.named))) << c.what << ": " << a.message.toStdString();
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    // The largest amount that fits is taken, exactly.
    const InvoiceSaveAnswer atBound = SaveInvoice(invoice({line(940, *bound.dividedBy(2))}));
    ASSERT_TRUE(atBound.ok()) << atBound.message.toStdString();
    EXPECT_EQ(money(value("Select Total_Cost From Bills_a")), *bound.dividedBy(2));
}

// The overflow of the three huge lines and a cash box: refused, the box as it was.
TEST_P(MoneyChecksOnServer, AnOverflowNeverPaysCashOutOfTheBox)
{
    finance::VoucherSaveRequest deposit;
    deposit.voucher.transType = finance::Deposit;
    dated(deposit);
    deposit.voucher.credits = 100;
    ASSERT_TRUE(SaveVoucher(deposit).ok());
    const auto before = snapshot();
    const Currency huge = *Currency::parse(u"400000000000000");
    InvoiceSaveRequest r = invoice({line(940, huge), line(941, huge), line(940, huge)});
    r.firstPayment = 100;
    r.payDate = day();
    EXPECT_EQ(SaveInvoice(r).refusal, MoneyRefusal::BeyondBound);
    finance::VoucherSaveRequest draw;
    draw.voucher.transType = finance::Draw;
    dated(draw);
    draw.voucher.debits = huge;
    EXPECT_EQ(SaveVoucher(draw).refusal, MoneyRefusal::BeyondBound);
    EXPECT_EQ(snapshot(), before);
    const auto box = rows("Select Trans_debits, Trans_credits From Cash_ledger").value(0);
    EXPECT_EQ(money(box.value(0)), Currency(100));
    EXPECT_EQ(money(box.value(1)), Currency());
}

// A patient's month already near the top of what an amount holds: one more
// invoice would wrap its total around to a large credit; it is refused and
// nothing is written.
TEST_P(MoneyChecksOnServer, ALedgerAtTheTopRefusesRatherThanWraps)
{
    const Currency top = Currency::fromRaw(std::numeric_limits<int64_t>::max() - 50 * Currency::Scale);
    ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Cust_ledger (Cust_id, Year_id, Month_id, Start_debits, "
                                           "Start_credits, Trans_debits, Trans_credits, End_debits, End_credits) "
                                           "Values (1001, ?, ?, 0, 0, ?, 0, ?, 0)"),
                            {day() / 10000, day() / 100 % 100, QVariant::fromValue(top), QVariant::fromValue(top)})
                    .ok);
    const auto before = snapshot();
    const InvoiceSaveAnswer a = SaveInvoice(invoice());
    EXPECT_FALSE(a.ok());
    EXPECT_TRUE(a.message.contains(QLatin1String("ledger total"))) << a.message.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_GT(money(value("Select Trans_debits From Cust_ledger")), Currency()) << "no wrap to a credit";
}

// Whatever figures a request carries, the server prices each line from the
// stored rows: the class's discount, the VAT ratio of the tax settings, the
// contract's price and its terms; a request keeps only what the user
// chooses (a typed price on a cash line, a typed discount without a class).
TEST_P(MoneyChecksOnServer, EveryLineIsPricedFromTheStoredRows)
{
    ASSERT_NO_FATAL_FAILURE(store({
        // Patient 1002 of the normal class 3 (10 % off service 940); one VAT
        // ratio of 15 % for every service.
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Class_id) Values (1002, 1, 2, 'B', 3)",
        "Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_disc) Values (3, 940, 2, 10)",
        "Update Proc_b Set Cost = 200 Where Proc_id = 940",
        "Delete From Settings Where Setting_id In (159, 269, 273, 274, 275, 276, 277)",
        "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
        "(269, 'UseTax', 'True', 0, 0), (275, 'One_ratio_for_all_services', 'True', 0, 0), "
        "(277, 'Tax_Ratio', '15', 0, 0), (159, 'RoundingInsuranceInvoice', '8', 0, 0)",
        // Contract 3, class 4 of patient 1001: the group's discount 10 %, a bear of 20 %.
        "Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, "
        "Responsible_Name_a, Responsible_Name_e, Date_Start, Date_End, Date_Stop) Values (3, 1, 'ع', 'C', 'م', "
        "'R', 20240101, 20241231, 20241231)",
        "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
        "Chronic_Year_Coverage, Max_Day_Bear, IsMaxdayBear) Values (4, 3, 'ف', 'K', -1, -1, -1, -1, 1)",
        "Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
        "Max_Day_Bear, Coverage, Bear_Type) Values (4, 3, 2, 10, 20, -1, -1, -1, 1)",
        "Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, Discount, "
        "Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 2, 940, 0, -1, -1, -1, -1)",
        "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (1001, 3, 4)",
    }));
    // A cash line of the 10 % class sent with a discount of 60 and a VAT of 99.
    InvoiceSaveRequest cash = invoice();
    cash.header.custId = 1002;
    LineChange &l = cash.lines[0];
    l.line.patDisc = 60;
    l.line.vatRatio = 99;
    l.line.vatB = 99;
    l.line.coDisc = 30;
    l.line.isExcepted = true;
    l.line.discount = 50;
    const InvoiceSaveAnswer a = SaveInvoice(cash);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    const auto stored =
        rows("Select Unit_price, Pat_disc, VAT_Ratio, VAT_B, Co_disc, Is_Excepted, Discount From Bills_b").value(0);
    EXPECT_EQ(money(stored.value(0)), Currency(100)) << "the typed price";
    EXPECT_EQ(money(stored.value(1)), Currency(10)) << "the class's 10 %";
    EXPECT_EQ(money(stored.value(2)), Currency(15));
    EXPECT_EQ(money(stored.value(3)), Currency(15));
    EXPECT_EQ(money(stored.value(4)), Currency());
    EXPECT_FALSE(stored.value(5).toBool());
    EXPECT_EQ(money(stored.value(6)), Currency());
    EXPECT_EQ(a.totalCost, Currency(115));
    EXPECT_EQ(a.patDisc, Currency(10));

    // A company line of a service contracted at 180 sent at 20 with a share of 16.
    InvoiceSaveRequest company = invoice();
    company.header.billType = CompanyBill;
    company.header.contractId = 3;
    company.header.contractClassId = 4;
    company.lines[0].line.unitPrice = 20;
    company.lines[0].line.coDisc = 16;
    company.lines[0].line.curProcCost = 20;
    company.lines[0].line.vatRatio = 0;
    const InvoiceSaveAnswer c = SaveInvoice(company);
    ASSERT_TRUE(c.ok()) << c.message.toStdString();
    const auto line = rows("Select Unit_price, Cur_Proc_Cost, Co_disc, VAT_Ratio, VAT_B, Discount From Bills_b "
                           "Where Bill_type = 2")
                          .value(0);
    EXPECT_EQ(money(line.value(0)), Currency(180));
    EXPECT_EQ(money(line.value(1)), Currency(200));
    EXPECT_EQ(money(line.value(2)), Currency(144)) << "the company's 80 %";
    EXPECT_EQ(money(line.value(3)), Currency(15));
    EXPECT_EQ(money(line.value(4)), Currency(27));
    EXPECT_EQ(money(line.value(5)), Currency(10)) << "the group's terms on the line";
    EXPECT_EQ(c.totalCost, Currency(207));
    EXPECT_EQ(c.coDisc, Currency(144));
}

// A typed number the column cannot follow is refused; the next ordinary
// invoice or voucher still takes its number, and "largest + 1" never wraps.
TEST_P(MoneyChecksOnServer, NumbersNeverWrap)
{
    InvoiceSaveRequest top = invoice();
    top.header.newBillId = 2147483647;
    const InvoiceSaveAnswer refused = SaveInvoice(top);
    EXPECT_EQ(refused.refusal, MoneyRefusal::NumberBeyondRange);
    EXPECT_TRUE(refused.message.contains(QLatin1String("header.newBillId"))) << refused.message.toStdString();
    const InvoiceSaveAnswer ordinary = SaveInvoice(invoice());
    ASSERT_TRUE(ordinary.ok()) << ordinary.message.toStdString();
    EXPECT_EQ(ordinary.billId, 1);

    top.header.newBillId = finance::MaxTypedNumber;
    ASSERT_TRUE(SaveInvoice(top).ok());
    const InvoiceSaveAnswer last = SaveInvoice(invoice());
    ASSERT_TRUE(last.ok()) << last.message.toStdString();
    EXPECT_EQ(last.billId, 2147483647);
    const auto before = snapshot();
    EXPECT_EQ(SaveInvoice(invoice()).refusal, MoneyRefusal::NumberBeyondRange) << "no number is left, none wraps";
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(value("Select Count(*) From Bills_a Where Bill_id < 1").toInt(), 0);

    finance::VoucherSaveRequest v;
    v.voucher.transType = finance::Deposit;
    dated(v);
    v.voucher.credits = 1;
    v.voucher.transId = 2147483647;
    EXPECT_EQ(SaveVoucher(v).refusal, MoneyRefusal::NumberBeyondRange);
    v.voucher.transId = finance::MaxTypedNumber;
    ASSERT_TRUE(SaveVoucher(v).ok());
    v.voucher.transId = 0;
    const finance::VoucherSaveAnswer next = SaveVoucher(v);
    ASSERT_TRUE(next.ok()) << next.message.toStdString();
    EXPECT_EQ(next.transId, 2147483647);
    EXPECT_EQ(SaveVoucher(v).refusal, MoneyRefusal::NumberBeyondRange);
}

// Adjustments, deposits and draws are cash by their kind whatever pay method
// is sent; a voucher on a voided invoice is refused whole.
TEST_P(MoneyChecksOnServer, VouchersAreCashByTheirKindAndNeverOnAVoidedInvoice)
{
    ASSERT_TRUE(SaveInvoice(invoice()).ok()); // 100 due on invoice 1
    struct Case
    {
        int kind;
        Currency debits, credits;
        Currency cashIn, cashOut; // the cash box's movements after it
    } cases[] = {
        {finance::Deposit, {}, 300, 300, 0},
        {finance::Draw, 50, {}, 300, 50},
        {finance::Adjustment, {}, 15, 300, 50},
    };
    for (const Case &c : cases) {
        finance::VoucherSaveRequest r;
        r.voucher.transType = c.kind;
        dated(r);
        r.voucher.billType = finance::IsPatientVoucher(c.kind) ? 1 : 0;
        r.voucher.billId = finance::IsPatientVoucher(c.kind) ? 1 : 0;
        r.voucher.debits = c.debits;
        r.voucher.credits = c.credits;
        r.voucher.payMethod = finance::Cheque;
        const finance::VoucherSaveAnswer a = SaveVoucher(r);
        ASSERT_TRUE(a.ok()) << c.kind << ": " << a.message.toStdString();
        const auto stored = rows("Select Trans_type, Pay_method From Vouchers Order By Trans_type Desc, Trans_id");
        bool found = false;
        for (const auto &s : stored)
            if (s.value(0).toInt() == c.kind) {
                found = true;
                EXPECT_EQ(s.value(1).toInt(), finance::Cash) << "kind " << c.kind;
            }
        EXPECT_TRUE(found) << c.kind;
        const auto box = rows("Select Trans_debits, Trans_credits From Cash_ledger").value(0);
        EXPECT_EQ(money(box.value(0)), c.cashIn) << "kind " << c.kind;
        EXPECT_EQ(money(box.value(1)), c.cashOut) << "kind " << c.kind;
    }

    // Invoice 2, voided at the front desk: nothing more goes onto it.
    ASSERT_TRUE(SaveInvoice(invoice()).ok());
    InvoiceVoidRequest voidIt;
    voidIt.billId = 2;
    ASSERT_TRUE(VoidInvoice(voidIt).ok());
    const auto before = snapshot();
    for (int kind : {int(finance::Collecting), int(finance::Adjustment)}) {
        finance::VoucherSaveRequest r;
        r.voucher.transType = kind;
        dated(r);
        r.voucher.billType = 1;
        r.voucher.billId = 2;
        r.voucher.credits = 40;
        EXPECT_EQ(SaveVoucher(r).refusal, MoneyRefusal::InvoiceVoided) << "kind " << kind;
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(money(value("Select Amount From Bills_a Where Bill_id = 2")), Currency());
}

INSTANTIATE_TEST_SUITE_P(Calendars, MoneyChecksOnServer, moneytest::EveryCalendar(), moneytest::CalendarName);

} // namespace
