// The money saves through the client's proxy against the application server
// on loopback: a cash invoice priced by the server's tax settings, tax base and rounding
// with its first payment, exact in the database; the refusal texts a screen
// shows; clients saving at once; and the class refusing anonymous sessions
// and requests that are no JSON object.
#include "client/FreshServerClient.h"
#include "support/WorkingCalendars.h"
#include "client/core/RemoteCallError.h"
#include "client/services/MoneyServiceClient.h"
#include "client/services/LedgerPosting.h"
#include "client/services/MoneyStamps.h"
#include "client/core/MethodAdminClient.h"
#include "toolkit/core/CalendarDays.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "domain/billing/InvoiceLines.h"
#include "platform/remote/RemoteConnection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>

using namespace billing;

namespace {

// Reads a money column whichever way the driver hands it over. A Currency variant is taken as it
// is; another type goes through toLongLong and counts as whole units, so an integer 146 becomes
// 146.00. A null or invalid value reads as zero, so a test that compares with zero can't tell a
// missing value from a stored zero.
Currency money(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromUnits(v.toLongLong());
}

// Saves go through the client's proxy to the server, while db is a second connection opened
// straight on the same database file. Expectations read through db therefore see what was really
// stored and not what the answer claims.
class MoneyServiceOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        // The settings are deleted before they are inserted so that each id has a single row. Ids
        // 271 to 274 and 276 are deleted and not put back, so the server has to price without
        // those rows.
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (1001, 1, 1, 'A')",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A'), (941, 2, 'ب', 'B')",
            "Delete From Settings Where Setting_id In (156, 269, 270, 271, 272, 273, 274, 275, 276, 277)",
            "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
            "(156, 'RoundingNormalInvoice', '3', 0, 0), "
            "(270, 'Calculate_the_tax_on_the_price_before_deduction', 'True', 0, 0), "
            "(269, 'UseTax', 'True', 0, 0), (275, 'One_ratio_for_all_services', 'True', 0, 0), "
            "(277, 'Tax_Ratio', '15', 0, 0)",
        }));
        QString error;
        // Opened after the base SetUp and the store call, so the file and the seeded rows are
        // already there. A failure here is fatal, because row() dereferences db without a check.
        db = sql::SqlConnection::open(home.file(QStringLiteral("Data/HalvoranDB.db")), &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    static InvoiceSaveRequest checkTwo()
    {
        InvoiceSaveRequest r;
        r.header.billDate = 20240310;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = 1001;
        LineChange a, b;
        a.line.procId = 940;
        a.line.unitPrice = 100;
        // 10 % of 100 for a quantity of 1, so 10. The patient is seeded without a class, so the
        // discount has to come with the request.
        a.line.patDisc = ClassLineDiscount(100, 10, 1);
        a.line.vatRatio = 15;
        b.line.procId = 941;
        b.line.unitPrice = 35;
        b.line.vatRatio = 15;
        r.lines = {a, b};
        return r;
    }
    // Gives the first row, or an empty vector when the query finds none. Index the result with []
    // only where a row must exist; value(0) on an empty vector yields an invalid QVariant, which
    // reads as 0.
    QVector<QVariant> row(const char *tsql) { return db->execute(QString::fromUtf8(tsql)).rows.value(0); }

    std::unique_ptr<sql::SqlConnection> db;
};

// The money flows run once per working calendar (support/WorkingCalendars.h); every
// ledger month is the month of that calendar.
using moneytest::Calendar;

// Adds the calendar parameter to the shared fixture. Tests name Gregorian days and day() turns
// them into the working calendar, so one body serves each parameter; where the calendars really
// differ, a test branches on GetParam().hijri.
class MoneyInEitherCalendar : public MoneyServiceOnServer, public ::testing::WithParamInterface<Calendar>
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function, so it is checked
        // before any calendar rows are written.
        MoneyServiceOnServer::SetUp();
        if (HasFatalFailure())
            return;
        // The old calendar rows go first, so that the ones written next are the only rows with
        // these ids.
        ASSERT_NO_FATAL_FAILURE(store({"Delete From Settings Where Setting_id In (146, 147)"}));
        ASSERT_TRUE(RemoteExec(moneytest::CalendarSettingsSql(GetParam())));
    }
    // The working calendar's date of a Gregorian day.
    static int day(int gregorian) { return moneytest::DayIn(GetParam(), gregorian); }
    // Date and adjustment must come from the same parameter. The adjustment shifts which Hijri
    // date a Gregorian day has, so a date converted with one and sent with another would name a
    // different day.
    InvoiceSaveRequest checkTwoOn(int gregorian) const
    {
        InvoiceSaveRequest r = checkTwo();
        r.header.billDate = day(gregorian);
        r.header.iAdjust = GetParam().adjust;
        return r;
    }
    // Year_id and Month_id of the patient's (or, for 0, the cash ledger's) rows, in order of the rows' keys.
    QList<QPair<int, int>> months(qint64 cust)
    {
        // Patient 0 stands for the cash ledger, which has no Cust_id column to filter on. Callers
        // compare the whole list, so an extra month row fails a test just as a missing one does.
        const QString tsql = cust == 0 ? QStringLiteral("Select Year_id, Month_id From Cash_ledger Order By 1, 2")
                                       : QStringLiteral("Select Year_id, Month_id From Cust_ledger Where Cust_id = %1 "
                                                        "Order By 1, 2")
                                             .arg(cust);
        QList<QPair<int, int>> out;
        for (const auto &r : db->execute(tsql).rows)
            out.append({r.value(0).toInt(), r.value(1).toInt()});
        return out;
    }
    // Splits a yyyymmdd number, which both calendars use: 14480730 / 10000 is 1448, and 14480730 /
    // 100 % 100 is 7.
    static QPair<int, int> monthOf(int date) { return {date / 10000, date / 100 % 100}; }
    // Saves a voucher dated on a Gregorian day converted to the working calendar. Without an
    // invoice number the bill type is 0 too, so the voucher belongs to no invoice. Draws carry
    // their amount in debits, collections and deposits in credits.
    finance::VoucherSaveAnswer voucher(int kind, int gregorian, Currency debits, Currency credits, int billId = 0)
    {
        finance::VoucherSaveRequest v;
        v.voucher.transType = kind;
        v.voucher.transDate = day(gregorian);
        v.voucher.transTime = 1015;
        v.voucher.billType = billId ? 1 : 0;
        v.voucher.billId = billId;
        v.voucher.debits = debits;
        v.voucher.credits = credits;
        v.voucher.iAdjust = GetParam().adjust;
        return SaveVoucher(v);
    }
};

// The same request is sent twice, first one unit over the amount due and then exactly at it. This
// pins the limit and shows that the refused save leaves nothing behind, not even a used number.
TEST_P(MoneyInEitherCalendar, ACashInvoiceAndItsFirstPaymentAreExactInTheDatabase)
{
    InvoiceSaveRequest r = checkTwoOn(20240310);
    // One more than the 146 due (155.25 rounded to 156, less the discount of 10). The unrounded
    // due of 145.25 would also refuse it, so it is the accepted 146 further down that proves the
    // limit uses the rounded total.
    r.firstPayment = 147;
    r.payDate = day(20240310);
    r.payTime = 1030;
    const InvoiceSaveAnswer refused = SaveInvoice(r);
    EXPECT_EQ(refused.refusal, finance::MoneyRefusal::AmountTooHigh);
    EXPECT_EQ(MoneyAnswerText(refused.refusal, refused.message, false),
              QStringLiteral("The amount paid is greater than required amount."));
    EXPECT_EQ(MoneyAnswerText(refused.refusal, refused.message, true),
              QStringLiteral("المبلغ المدفوع أكبر من المبلغ المطلوب."));
    EXPECT_EQ(row("Select Count(*) From Bills_a").value(0).toInt(), 0) << "nothing of the refused save stays";

    // Only the payment changes. The invoice and its receipt then take number 1, so the refused
    // attempt consumed neither.
    r.firstPayment = 146;
    const InvoiceSaveAnswer a = SaveInvoice(r);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.billId, 1);
    EXPECT_EQ(a.receiptId, 1);
    // The rounding shows in the total alone: 155.25 is stored as 156, while the VAT stays at
    // 20.25, the sum of the lines' 15 and 5.25. Amount is what was paid, 146.
    const auto bill = row("Select Total_Cost, Pat_disc, VAT_B, Amount, Receipt_id From Bills_a");
    EXPECT_EQ(money(bill[0]), Currency(156));
    EXPECT_EQ(money(bill[1]), Currency(10));
    EXPECT_EQ(money(bill[2]), *Currency::parse(u"20.25"));
    EXPECT_EQ(money(bill[3]), Currency(146));
    EXPECT_EQ(bill[4].toInt(), 1);
    const auto lines = db->execute(QStringLiteral("Select Row_id, VAT_B, Followup_done From Bills_b Order By 1")).rows;
    ASSERT_EQ(lines.size(), 2);
    // 15 % of the full 100. Tax on the price after the discount would give 13.50 here.
    EXPECT_EQ(money(lines[0][1]), Currency(15));
    EXPECT_EQ(money(lines[1][1]), *Currency::parse(u"5.25"));
    const QList<QPair<int, int>> oneMonth{monthOf(day(20240310))};
    EXPECT_EQ(months(1001), oneMonth);
    EXPECT_EQ(months(0), oneMonth);
    // The charge of 146 and its payment land in the same month row, one on each side, so the
    // patient's movements cancel out while both remain visible.
    const auto month = row("Select Trans_debits, Trans_credits From Cust_ledger Where Cust_id = 1001");
    EXPECT_EQ(money(month[0]), Currency(146));
    EXPECT_EQ(money(month[1]), Currency(146));
    EXPECT_EQ(money(row("Select Trans_debits From Cash_ledger")[0]), Currency(146));
    const auto voucher = row("Select Trans_type, Credits, Pay_method, Bill_id, Trans_date From Vouchers");
    EXPECT_EQ(voucher[0].toInt(), 0);
    EXPECT_EQ(money(voucher[1]), Currency(146));
    EXPECT_EQ(voucher[2].toInt(), 0);
    EXPECT_EQ(voucher[3].toInt(), 1);
    EXPECT_EQ(voucher[4].toInt(), day(20240310));

    // A database failure reads as "Error: " and the server's text.
    EXPECT_EQ(MoneyAnswerText(finance::MoneyRefusal::Failure, QStringLiteral("disk I/O error"), true),
              QStringLiteral("Error: disk I/O error"));
}

// An invoice at the end of one month of the working calendar and vouchers
// in the next: two ledger rows, each its month; a draw within the cash of
// its day goes through (the cash collected before it counts whatever the
// calendar), one beyond it is refused; the rebuild gives the same rows.
TEST_P(MoneyInEitherCalendar, TwoMonthsOfPostingsTheCashOfADayAndTheRebuild)
{
    // 30 Rajab 1448 is 8 January 2027, or 7 January with the adjustment 1;
    // 10 January is in Sha'ban either way.
    const int first = GetParam().adjust == 1 ? 20270107 : 20270108;
    const int next = 20270110;
    // Checks the dates the test rests on before anything is posted. If the conversion put both
    // days in one Hijri month, the expectation of two ledger rows below would be meaningless.
    if (GetParam().hijri) {
        ASSERT_EQ(day(first), 14480730);
        ASSERT_NE(monthOf(day(first)), monthOf(day(next)));
    }
    InvoiceSaveRequest r = checkTwoOn(first);
    const InvoiceSaveAnswer invoice = SaveInvoice(r);
    ASSERT_TRUE(invoice.ok()) << invoice.message.toStdString();
    // Pays 100 of the 146 due, leaving 46. The deposit that follows adds 20 to the cash box and
    // leaves the patient's ledger alone.
    const finance::VoucherSaveAnswer paid = voucher(finance::Collecting, next, {}, Currency(100), invoice.billId);
    ASSERT_TRUE(paid.ok()) << paid.message.toStdString();
    ASSERT_TRUE(voucher(finance::Deposit, next, {}, Currency(20)).ok());

    const QList<QPair<int, int>> twoMonths{monthOf(day(first)), monthOf(day(next))};
    // In Gregorian both days fall in January 2027, so the invoice and the voucher share one row.
    // In Hijri the invoice is on the last day of Rajab and the voucher is in the next month.
    const QList<QPair<int, int>> expected = GetParam().hijri ? twoMonths : QList<QPair<int, int>>{monthOf(day(first))};
    EXPECT_EQ(months(1001), expected) << "the invoice's month and the voucher's";
    // The 100 collected and the 20 deposited. The first day shows nothing, because the invoice was
    // saved without a payment.
    EXPECT_EQ(CashAmountOfDate(day(next)), Currency(120));
    EXPECT_EQ(CashAmountOfDate(day(first)), Currency());

    // One unit beyond the 120 in the box. The next draw asks for just 1 but is dated before the
    // money came in, so cash received later must not cover it. The draw of exactly 120 after them
    // is taken, which makes the limit inclusive.
    EXPECT_EQ(voucher(finance::Draw, next, Currency(121), {}).refusal, finance::MoneyRefusal::NotEnoughCash);
    EXPECT_EQ(voucher(finance::Draw, first, Currency(1), {}).refusal, finance::MoneyRefusal::NotEnoughCash)
        << "nothing was in the box the day before";
    ASSERT_TRUE(voucher(finance::Draw, next, Currency(120), {}).ok());
    const auto patient = row("Select Debits, Credits From Customers Where Cust_id = 1001");
    EXPECT_EQ(money(patient[0]), Currency(46)) << "146 owed, 100 paid";

    // Reads every column of both ledgers in a fixed order, so the comparison before and after the
    // rebuild covers opening, movement and closing figures of each month.
    const auto ledgers = [&] {
        return db->execute(QStringLiteral("Select * From Cust_ledger Order By Year_id, Month_id")).rows
               + db->execute(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows;
    };
    const auto posted = ledgers();
    // Builds the ledgers again from the stored documents. Equal rows mean that posting one save at
    // a time and computing everything afresh agree; a change to the posting rules in just one of
    // the two fails here.
    ASSERT_TRUE(DM->MethodAdminClient()->RecalcCustLedger(Currency()));
    EXPECT_EQ(ledgers(), posted);
    EXPECT_EQ(money(row("Select Debits From Customers Where Cust_id = 1001")[0]), Currency(46));
}

// A date that is no day of the working calendar, or a time that is no time
// of day, is refused and writes nothing.
TEST_P(MoneyInEitherCalendar, DaysThatDoNotExistAreRefused)
{
    // 30 February, or a 30th in a Hijri month that has 29 days in this calendar. Both lie within 1
    // to 31, so a plain range check on the day would let them through.
    const int noDay = GetParam().hijri ? 14480830 : 20270230;
    InvoiceSaveRequest r = checkTwoOn(20270108);
    r.header.billDate = noDay;
    EXPECT_EQ(SaveInvoice(r).refusal, finance::MoneyRefusal::IncorrectDate);
    // Each case starts from a fresh valid request, so the refusal can come only from the one field
    // spoilt after it. A day that does not exist is IncorrectDate, a time that does not exist is
    // BadRequest.
    r = checkTwoOn(20270108);
    r.header.billTime = -5;
    EXPECT_EQ(SaveInvoice(r).refusal, finance::MoneyRefusal::BadRequest);
    r = checkTwoOn(20270108);
    r.firstPayment = 10;
    // The invoice's own date is good here and only the payment's is not. The whole save is
    // refused, so no unpaid invoice is left behind.
    r.payDate = noDay;
    EXPECT_EQ(SaveInvoice(r).refusal, finance::MoneyRefusal::IncorrectDate);
    finance::VoucherSaveRequest v;
    v.voucher.transType = finance::Deposit;
    v.voucher.transDate = noDay;
    v.voucher.credits = Currency(5);
    EXPECT_EQ(SaveVoucher(v).refusal, finance::MoneyRefusal::IncorrectDate);
    v.voucher.transDate = day(20270108);
    // The first value past the end of the day, as times are written hhmm and 2359 is the last one.
    v.voucher.transTime = 2400;
    EXPECT_EQ(SaveVoucher(v).refusal, finance::MoneyRefusal::BadRequest);
    // Counted once after all the refusals. These tables start empty, so a single row written by
    // any of the saves above shows up.
    for (const char *table : {"Bills_a", "Bills_b", "Vouchers", "Cust_ledger", "Cash_ledger"})
        EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From %1").arg(QLatin1String(table))).rows[0][0].toInt(),
                  0)
            << table;
}

// The parameterised tests run only through this line, once for each calendar. The TEST_F tests
// below use the base fixture and are not repeated.
INSTANTIATE_TEST_SUITE_P(Calendars, MoneyInEitherCalendar, moneytest::EveryCalendar(), moneytest::CalendarName);

// A centre that worked in Gregorian and switches to Hijri (adjustment 1):
// December's rows stay, Rajab brings December's balance forward, the cash
// collected before the switch pays a draw after it, and the rebuild gives
// the rows the postings gave.
TEST_F(MoneyServiceOnServer, ASwitchToHijriKeepsTheGregorianHistoryAndItsCash)
{
    // Replaces the calendar settings while the history stays in place. An ASSERT inside a lambda
    // leaves only the lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
    const auto calendar = [](bool hijri, int adjust) {
        ASSERT_TRUE(RemoteExec(QStringLiteral("Delete From Settings Where Setting_id In (146, 147)")));
        ASSERT_TRUE(RemoteExec(moneytest::CalendarSettingsSql({"", hijri, adjust})));
    };
    // Unlike the fixture's helper for both calendars, this one takes a date already written in the
    // working calendar together with its adjustment, because the calendar changes in the middle of
    // the test.
    const auto voucher = [](int kind, int date, int adjust, Currency debits, Currency credits, int billId = 0) {
        finance::VoucherSaveRequest v;
        v.voucher.transType = kind;
        v.voucher.transDate = date;
        v.voucher.transTime = 1100;
        v.voucher.iAdjust = adjust;
        v.voucher.billType = billId ? 1 : 0;
        v.voucher.billId = billId;
        v.voucher.debits = debits;
        v.voucher.credits = credits;
        return SaveVoucher(v);
    };
    ASSERT_NO_FATAL_FAILURE(calendar(false, 0));
    InvoiceSaveRequest december = checkTwo();
    december.header.billDate = 20261205;
    const InvoiceSaveAnswer first = SaveInvoice(december);
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    // Leaves the patient owing 146 - 100 = 46. With the deposit of 1000 below, the cash box holds
    // 1100 when the calendar changes.
    ASSERT_TRUE(voucher(finance::Collecting, 20261205, 0, {}, Currency(100), first.billId).ok());
    ASSERT_TRUE(voucher(finance::Deposit, 20261206, 0, {}, Currency(1000)).ok());
    // Six figures in a fixed order: opening debits and credits, the month's debits and credits,
    // closing debits and credits. The vector is empty when the month has no row, which is why the
    // size is asserted before the figures are indexed.
    const auto monthRow = [&](const char *table, int year, int month) {
        return db
            ->execute(QStringLiteral("Select Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, "
                                     "End_credits From %1 Where Year_id = ? And Month_id = ?")
                          .arg(QLatin1String(table)),
                      {year, month})
            .rows.value(0);
    };
    // Copies of December's rows taken before the switch, to be compared after Hijri postings have
    // been made.
    const auto decemberRows = std::make_pair(monthRow("Cust_ledger", 2026, 12), monthRow("Cash_ledger", 2026, 12));
    // Without this the later comparison could succeed between two patient rows that were both
    // missing.
    ASSERT_FALSE(decemberRows.first.isEmpty());

    // 5 Rajab 1448 with the adjustment 1 is 13 December 2026, 6 Rajab the 14th.
    ASSERT_NO_FATAL_FAILURE(calendar(true, 1));
    InvoiceSaveRequest rajab = checkTwo();
    rajab.header.billDate = 14480705;
    rajab.header.iAdjust = 1;
    ASSERT_TRUE(SaveInvoice(rajab).ok());
    // The 1100 was received under Gregorian dates. As bare numbers 20261206 is greater than
    // 14480706, so a plain comparison would place that cash in the future and leave it out. The
    // dates have to be compared as days.
    EXPECT_EQ(CashAmountOfDate(14480706), Currency(1100));
    EXPECT_EQ(voucher(finance::Draw, 14480706, 1, Currency(1101), {}).refusal, finance::MoneyRefusal::NotEnoughCash);
    const finance::VoucherSaveAnswer draw = voucher(finance::Draw, 14480706, 1, Currency(1100), {});
    ASSERT_TRUE(draw.ok()) << draw.message.toStdString();

    EXPECT_EQ(std::make_pair(monthRow("Cust_ledger", 2026, 12), monthRow("Cash_ledger", 2026, 12)), decemberRows)
        << "December's rows stay as they were";
    // The opening 46 comes from December although its year number, 2026, is greater than 1448. The
    // new invoice adds 146, so the month closes at 46 + 146 = 192.
    const auto custRajab = monthRow("Cust_ledger", 1448, 7);
    ASSERT_EQ(custRajab.size(), 6);
    EXPECT_EQ(money(custRajab[0]), Currency(46)) << "December's balance brought forward";
    EXPECT_EQ(money(custRajab[2]), Currency(146));
    EXPECT_EQ(money(custRajab[4]), Currency(192));
    // Opens with the 1100 brought forward, the draw credits the same 1100, and the month closes at
    // zero on both sides.
    const auto cashRajab = monthRow("Cash_ledger", 1448, 7);
    ASSERT_EQ(cashRajab.size(), 6);
    EXPECT_EQ(money(cashRajab[0]), Currency(1100));
    EXPECT_EQ(money(cashRajab[3]), Currency(1100));
    EXPECT_EQ(money(cashRajab[4]), Currency());
    EXPECT_EQ(money(cashRajab[5]), Currency());
    EXPECT_EQ(money(row("Select Debits From Customers Where Cust_id = 1001")[0]), Currency(192));

    const auto ledgers = [&] {
        return db->execute(QStringLiteral("Select * From Cust_ledger Order By Year_id, Month_id")).rows
               + db->execute(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows;
    };
    // The rebuild has to put Gregorian December before Hijri Rajab as well; ordering months by
    // year number would carry the balances the wrong way and change these rows.
    const auto posted = ledgers();
    ASSERT_TRUE(DM->MethodAdminClient()->RecalcCustLedger(Currency()));
    EXPECT_EQ(ledgers(), posted);
}

// Follows an edit screen: read the invoice, change it in the datasets, save with stamps of what
// was read, then save again with the same stamps. The first save is taken and the second is
// refused.
TEST_F(MoneyServiceOnServer, AScreenStampsWhatItReadAndSeesAnotherUsersChange)
{
    ASSERT_TRUE(SaveInvoice(checkTwo()).ok());
    ClientDataSet headerData, linesData;
    ClientDataSet *header = &headerData;
    ClientDataSet *lines = &linesData;
    OpenRemoteDataSet(header, QStringLiteral("Edit_Normal_Invoicedb1"),
                      QStringLiteral("Select * From Bills_a Where Bill_type = 1 And Bill_id = 1"));
    OpenRemoteDataSet(lines, QStringLiteral("Edit_Normal_Invoicedb2"),
                      QStringLiteral("Select * From Bills_b Where Bill_type = 1 And Bill_id = 1 Order By Row_id"));
    ASSERT_TRUE(header->Active() && lines->Active());

    // The user changes the doctor and the second line's price in the form.
    header->Edit();
    header->FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(2);
    lines->Last();
    lines->Edit();
    lines->FieldByName(QStringLiteral("Unit_price")).SetAsCurrency(40);
    // Taken while the dataset holds the user's edit, yet it must carry the values as loaded:
    // doctor 1, not 2. Stamping the edited values would never match the stored row and every edit
    // would look like a conflict.
    const InvoiceStamp stamp = InvoiceStampOf(*header);
    EXPECT_EQ(stamp.doctorId, 1) << "the stamp is what was read";
    EXPECT_EQ(stamp.totalCost, Currency(156));
    EXPECT_EQ(stamp.custId, 1001);
    const LineStamp lineStamp = LineStampOf(*lines);
    EXPECT_EQ(lineStamp.unitPrice, Currency(35));
    EXPECT_EQ(lineStamp.vatB, *Currency::parse(u"5.25"));

    InvoiceSaveRequest r = checkTwo();
    r.lines.clear();
    r.header.billId = 1;
    r.header.doctorId = 2;
    r.original = stamp;
    LineChange price;
    price.kind = LineChange::Update;
    price.original = lineStamp;
    // Row 2 identifies the stored line to update, and the line's stamp says what the user saw
    // there.
    price.line.rowId = 2;
    price.line.procId = 941;
    price.line.unitPrice = 40;
    price.line.vatRatio = 15;
    r.lines = {price};
    const InvoiceSaveAnswer a = SaveInvoice(r);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    // The untouched 100 and the new 40 make 140; VAT is 15 + 6 = 21. The total of 161 is already
    // whole, so rounding adds nothing, and it shows that the line not sent was still counted.
    EXPECT_EQ(a.totalCost, Currency(161)) << "140 and 21 of VAT";

    // The form did not reopen: its stamp is now stale.
    EXPECT_EQ(SaveInvoice(r).refusal, finance::MoneyRefusal::RecordChanged);
}

// Eight threads each save four invoices with a payment, 32 in all, competing for the same patient,
// ledger rows and number sequences. A number given out twice or a lost balance update shows in the
// totals at the end.
TEST_F(MoneyServiceOnServer, EightClientsSavingAtOnceTakeDistinctNumbers)
{
    constexpr int Clients = 8;
    constexpr int Each = 4;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back([&] {
            // Each thread has its own connection and its own login, so the saves meet in the
            // server and not in a connection shared by the client.
            remote::RemoteConnection conn(loopback());
            QString error;
            if (!conn.open(&error)
                || !conn.call(QStringLiteral("TUserSecurity.Login_User"),
                              {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
                        .result.toBool()) {
                // A client that can't log in makes none of its saves, so all four count as failed.
                failures += Each;
                return;
            }
            TMoneyServiceClient money(conn);
            for (int i = 0; i < Each; ++i) {
                InvoiceSaveRequest r = checkTwo();
                // Less than the 146 due, so each save writes an invoice, a voucher and both
                // ledgers, and leaves 100 owing.
                r.firstPayment = 46;
                r.payDate = 20240310;
                try {
                    if (!money.SaveInvoice(r).ok())
                        ++failures;
                } catch (const RemoteCallError &) {
                    // An exception that left the thread's function would terminate the whole test
                    // program, so a failed call is counted instead.
                    ++failures;
                }
            }
        });
    // Every thread has to finish before the failure count and the tables are read.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const auto ids = [&](const char *tsql) {
        QList<int> out;
        for (const auto &r : db->execute(QString::fromUtf8(tsql)).rows)
            out << r.value(0).toInt();
        return out;
    };
    QList<int> expected;
    for (int i = 1; i <= Clients * Each; ++i)
        expected << i;
    // The sorted numbers must be exactly 1 to 32, so a duplicate, a gap or a missing save each
    // fail. The same holds for the vouchers below.
    EXPECT_EQ(ids("Select Bill_id From Bills_a Order By 1"), expected);
    EXPECT_EQ(ids("Select Trans_id From Vouchers Where Trans_type = 0 Order By 1"), expected);
    // Lists invoices whose line count is not two. Lines saved under another client's number would
    // show up here.
    EXPECT_EQ(ids("Select Count(*) From Bills_b Group By Bill_id Having Count(*) <> 2"), QList<int>());
    const auto patient = row("Select Debits, Credits From Customers Where Cust_id = 1001");
    // 146 - 46 = 100 on each of 32 invoices, so 3200. A balance update overwritten by a concurrent
    // save would leave less.
    EXPECT_EQ(money(patient[0]), Currency(100 * Clients * Each)) << "146 owed and 46 paid on each invoice";
}

TEST_F(MoneyServiceOnServer, AnonymousSessionsAndMalformedRequestsAreRefused)
{
    // Opened but never logged in, while DM->Conn() below belongs to a session with a user.
    remote::RemoteConnection anonymous(loopback());
    QString error;
    ASSERT_TRUE(anonymous.open(&error)) << error.toStdString();
    // The text is a valid JSON object, so the session has to be what stops the call; the error
    // must speak of the login and not of the request.
    const remote::CallResult before =
        anonymous.call(QStringLiteral("TMoneyService.SaveInvoice"), {QStringLiteral("{}")});
    EXPECT_FALSE(before.ok);
    EXPECT_TRUE(before.error.startsWith(QStringLiteral("Login required"))) << before.error.toStdString();

    // Valid JSON but an array. It fails the call itself, in contrast to the unknown voucher kind
    // below, which the server reads and answers with a refusal.
    const remote::CallResult malformed =
        DM->Conn()->call(QStringLiteral("TMoneyService.SaveVoucher"), {QStringLiteral("[1, 2]")});
    EXPECT_FALSE(malformed.ok);
    EXPECT_TRUE(malformed.error.contains(QStringLiteral("JSON object"))) << malformed.error.toStdString();

    // A request the server reads but refuses comes back as a refusal.
    finance::VoucherSaveRequest v;
    v.voucher.transType = 9;
    const finance::VoucherSaveAnswer a = SaveVoucher(v);
    EXPECT_EQ(a.refusal, finance::MoneyRefusal::BadRequest);
    EXPECT_EQ(MoneyAnswerText(a.refusal, a.message, false), QStringLiteral("Error: Unknown voucher kind 9"));
}

// An amount travels as plain decimal text and in no other form: a decimal
// comma, a thousands comma, blanks, a plus or a trailing sign, an exponent,
// Arabic-Indic digits, a fifth decimal or a bare point are refused as
// BadRequest naming the field, on the voucher's save and on the invoice's
// alike, and nothing is written; the same amounts written plainly are saved
// as they read.
TEST_F(MoneyServiceOnServer, AmountsAreReadOnlyAsPlainDecimals)
{
    // For requests the server should read. The call must succeed even when the save is refused,
    // since the refusal and its message travel inside the answer.
    const auto answerOf = [](const char *method, const QJsonObject &body) {
        const remote::CallResult r = DM->Conn()->call(
            QString::fromLatin1(method), {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))});
        EXPECT_TRUE(r.ok) << method << ": " << r.error.toStdString();
        return QJsonDocument::fromJson(r.result.toString().toUtf8()).object();
    };
    finance::VoucherSaveRequest deposit;
    deposit.voucher.transType = finance::Deposit;
    deposit.voucher.transDate = 20240310;
    deposit.voucher.transTime = 1015;
    // Puts the text into the JSON after it is built, because a Currency could not hold a malformed
    // amount. toObject() returns a copy, so the changed voucher has to be inserted back into the
    // body.
    const auto voucherWith = [&](const QString &credits) {
        QJsonObject body = finance::toJson(deposit);
        QJsonObject voucher = body.value(QLatin1String("voucher")).toObject();
        voucher.insert(QLatin1String("credits"), credits);
        body.insert(QLatin1String("voucher"), voucher);
        return body;
    };
    InvoiceSaveRequest invoice = checkTwo();
    invoice.header.billDate = 20240310;
    // The first payment sits at the top level of the request, so no inner object has to be copied
    // and put back.
    const auto invoiceWith = [&](const QString &firstPayment) {
        QJsonObject body = toJson(invoice);
        body.insert(QLatin1String("firstPayment"), firstPayment);
        return body;
    };
    // Joins every value of the tables into one text for comparison. Customers is included because
    // a balance could change without any row being added.
    const auto rows = [&] {
        QString text;
        for (const char *table : {"Bills_a", "Bills_b", "Vouchers", "Cust_ledger", "Cash_ledger", "Customers"})
            for (const QVector<QVariant> &r :
                 db->execute(QStringLiteral("Select * From %1").arg(QLatin1String(table))).rows)
                for (const QVariant &v : r)
                    text += v.toString() + u'|';
        return text;
    };
    const QString before = rows();
    const char *malformed[] = {"1,5",     "1,500.5", " 1.5", "1.5 ", "+1.5", "1.5-", "1e3", "1.5E0",   "0x10",
                               "1.23456", "١٫٥",     "1.",   ".5",   "",     "--1",  "1 5", "Infinity"};
    for (const char *text : malformed) {
        // Decoded as UTF-8 because one of the amounts is written in Arabic-Indic digits.
        const QString amount = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        const QJsonObject v = answerOf("TMoneyService.SaveVoucher", voucherWith(amount));
        EXPECT_EQ(v.value(QLatin1String("refusal")).toString(), QStringLiteral("BadRequest"));
        EXPECT_TRUE(v.value(QLatin1String("message")).toString().contains(QStringLiteral("\"voucher.credits\"")))
            << v.value(QLatin1String("message")).toString().toStdString();
        // The same text goes through both saves, and each must name its own field, so neither can
        // have a more lenient reader than the other.
        const QJsonObject i = answerOf("TMoneyService.SaveInvoice", invoiceWith(amount));
        EXPECT_EQ(i.value(QLatin1String("refusal")).toString(), QStringLiteral("BadRequest"));
        EXPECT_TRUE(i.value(QLatin1String("message")).toString().contains(QStringLiteral("\"firstPayment\"")));
    }
    EXPECT_EQ(rows(), before) << "nothing was written";

    // A JSON number where the text belongs is a field of the wrong kind: the call fails.
    QJsonObject number = voucherWith(QString());
    // The empty amount is only a placeholder, replaced by the number 1.5. The value itself would
    // be acceptable; the JSON type alone makes the call fail, where malformed text is answered
    // with BadRequest.
    QJsonObject voucher = number.value(QLatin1String("voucher")).toObject();
    voucher.insert(QLatin1String("credits"), 1.5);
    number.insert(QLatin1String("voucher"), voucher);
    const remote::CallResult wrongKind = DM->Conn()->call(QStringLiteral("TMoneyService.SaveVoucher"),
                                                          {QString::fromUtf8(QJsonDocument(number).toJson())});
    EXPECT_FALSE(wrongKind.ok);

    const QJsonObject saved = answerOf("TMoneyService.SaveVoucher", voucherWith(QStringLiteral("1.5")));
    EXPECT_EQ(saved.value(QLatin1String("refusal")).toString(), QStringLiteral("None"))
        << saved.value(QLatin1String("message")).toString().toStdString();
    // An amount is held in ten-thousandths, so 1.5 is 15000 raw. The comparison is on the exact
    // stored value, with no floating point in between.
    EXPECT_EQ(money(row("Select Credits From Vouchers Where Trans_type = 3")[0]), Currency::fromRaw(15000));
    // A signed zero is still plain decimal text. It reads as zero, so it is not refused as a
    // negative payment and the invoice is saved.
    const QJsonObject paid = answerOf("TMoneyService.SaveInvoice", invoiceWith(QStringLiteral("-0.0")));
    EXPECT_EQ(paid.value(QLatin1String("refusal")).toString(), QStringLiteral("None"))
        << paid.value(QLatin1String("message")).toString().toStdString();
}

} // namespace
