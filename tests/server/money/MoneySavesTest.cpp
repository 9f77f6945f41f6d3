// The invoice saves on a database made by the creation batch: totals by
// the tax base, line edits and the patient ledger against a rebuild, the
// first payment, the close rule, renumbering, dates, stale rows and rights,
// a failure injected at every step, and sessions saving at once.
#include "tests/server/money/MoneySavesFixture.h"

#include "server/money/SaveBatches.h"

#include <QJsonDocument>

using namespace billing;
using namespace moneysavestest;
using finance::MoneyRefusal;

namespace {

// One row of the tax table. Both lines together are 135 gross with a discount of 10. Taxed before
// the discount at 15 % the VAT is 135 x 0.15 = 20.25 and the total 155.25, stored as 156; taxed
// after it the VAT is 125 x 0.15 = 18.75 and the total 153.75, stored as 154. Both totals go up to
// the next whole unit, and 155.25 shows that this is not rounding to the nearest.
struct TaxCase
{
    const char *what;
    // The setting id handed to setTaxBase: with 270 the tax is taken on the price before the
    // discount, with 271 on what is left after it.
    int baseSetting;
    qint64 patient; // 1002 is a citizen, exempt from tax
    // The total still contains the discount, and the net is the total less it: 156 - 10 = 146. The
    // net is what the patient's ledger has to show, the total is what the invoice's header keeps.
    const char *vat, *total, *net;
};

class CheckTwo : public MoneySavesTest, public ::testing::WithParamInterface<TaxCase>
{};

TEST_P(CheckTwo, HeaderFromTheStoredLines)
{
    const TaxCase &c = GetParam();
    // The tax base has to be set before the save, because the VAT and the total are worked out and
    // stored while saving; the expectations below read the stored values back.
    setTaxBase(c.baseSetting);
    InvoiceSaveRequest r = newCash(c.patient);
    r.lines = checkTwoLines(); // sent with a ratio of 15: the citizen's exemption is the server's
    const InvoiceSaveAnswer a = save(r);
    EXPECT_EQ(a.billId, 1);
    EXPECT_EQ(a.newRowIds, (QVector<int>{1, 2}));
    const InvoiceStamp s = stamp(CashBill, 1);
    EXPECT_EQ(s.patDisc, Currency(10)) << c.what;
    EXPECT_EQ(money(value("Select VAT_B From Bills_a Where Bill_id = 1")), m(c.vat)) << c.what;
    EXPECT_EQ(s.totalCost, m(c.total)) << c.what;
    // The first of the pair is the debit side of the patient's balance. Nothing is paid here, so
    // the whole net stands there as owed.
    EXPECT_EQ(totals(c.patient).first, m(c.net)) << c.what;
    // The answer has to carry the total that was stored, since a client goes on working with the
    // answer without reading the invoice again.
    EXPECT_EQ(a.totalCost, s.totalCost);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckTwo,
                         ::testing::Values(TaxCase{"before deduction", 270, Patient, "20.25", "156", "146"},
                                           TaxCase{"after deduction", 271, Patient, "18.75", "154", "144"},
                                           TaxCase{"a citizen without tax", 270, 1002, "0", "135", "125"}));

// Line-edit sequences that all end in the lines A and B of check 2.
using Sequence = std::function<void(MoneySavesTest &, int billId)>;
// A named way to reach the same two lines. Whatever the steps in between, the invoice, the
// patient's totals and the month in the ledger must end with the same figures, so a change posted
// twice or not taken back shows up as a difference.
struct SequenceCase
{
    const char *what;
    QVector<Sequence> steps; // the first step creates invoice 1
};

class LineEdits : public MoneySavesTest, public ::testing::WithParamInterface<int>
{};

TEST_P(LineEdits, LeaveTheMonthAndTheTotalsAsARebuild)
{
    // Builds a step that inserts lines. With id 0 it creates the invoice, with another id it adds
    // to the saved one, so the same builder serves as the first step and as a later one.
    const auto add = [](QVector<LineChange> lines) {
        return Sequence([lines](MoneySavesTest &t, int id) {
            if (id == 0) {
                InvoiceSaveRequest r = newCash();
                r.lines = lines;
                t.save(r);
            } else {
                // The saved state is read when the step runs, not when the table is built. A
                // request made earlier would carry the invoice as it was before the previous step
                // and be refused as RecordChanged.
                t.save(t.saved(id, lines));
            }
        });
    };
    // Builds a step that reads a stored row, lets the caller alter the copy and sends it as an
    // update. The row read in this way also tells the server what the line held before, which is
    // how it notices a line changed by somebody else.
    const auto edit = [](int row, std::function<void(LineChange &)> how) {
        return Sequence([row, how](MoneySavesTest &t, int id) {
            LineChange c = t.change(LineChange::Update, CashBill, id, row);
            how(c);
            t.save(t.saved(id, {c}));
        });
    };
    // Builds a step that deletes a row by its number. The rows left keep their own numbers, so a
    // later step has to count the deleted one too.
    const auto remove = [](int row) {
        return Sequence([row](MoneySavesTest &t, int id) {
            t.save(t.saved(id, {t.change(LineChange::Delete, CashBill, id, row)}));
        });
    };
    const SequenceCase cases[] = {
        {"both lines in one save", {add(checkTwoLines())}},
        {"one save a line", {add({checkTwoLines()[0]}), add({checkTwoLines()[1]})}},
        {"an empty invoice first", {add({}), add(checkTwoLines())}},
        {"a quantity changed back",
         {add({insert(ServiceA, 100, 2, 20)}),
          edit(1,
               [](LineChange &c) {
                   // Quantity and discount have to change together: 10 % of 100 is 20 for two
                   // pieces and 10 for one. With the discount left at 20 the invoice would end
                   // with a net of 136 instead of 146.
                   c.line.qty = 1;
                   c.line.patDisc = ClassLineDiscount(100, 10, 1);
               }),
          add({checkTwoLines()[1]})}},
        {"a wrong line deleted", {add({insert(ServiceC, 50)}), add(checkTwoLines()), remove(1)}},
        {"a price corrected",
         {add({checkTwoLines()[0], insert(ServiceB, 40)}), edit(2, [](LineChange &c) { c.line.unitPrice = 35; })}},
    };
    // The parameter is an index into the table above, so the range given to the suite below has to
    // match the number of cases: a case beyond the range would not run, and an index beyond the
    // table would read past its end.
    const SequenceCase &c = cases[GetParam()];
    // The first step gets 0 and so creates the invoice; the later ones get 1, the number a first
    // invoice receives in an empty database.
    for (int i = 0; i < c.steps.size(); ++i)
        c.steps[i](*this, i == 0 ? 0 : 1);
    EXPECT_EQ(stamp(CashBill, 1).totalCost, Currency(156)) << c.what;
    EXPECT_EQ(totals(Patient), std::make_pair(Currency(146), Currency())) << c.what;
    // The closing debit of the invoice's month is checked apart from the totals, because the two
    // are stored in different places and one could be right while the other is not.
    EXPECT_EQ(money(value("Select End_debits From Cust_ledger Where Cust_id = 1001 And Year_id = 2024 And "
                          "Month_id = 3")),
              Currency(146))
        << c.what;
    // Compares the ledgers kept up by the saves with ledgers computed anew from the invoices and
    // vouchers. This finds a wrong posting even in a column that no expectation above names.
    expectLedgersAsRebuilt();
}

INSTANTIATE_TEST_SUITE_P(Table, LineEdits, ::testing::Range(0, 6));

// A new line is written in one statement: it holds what saving it again
// unchanged writes (each column and its kind), and its follow-up is done
// unless it is a consultation.
TEST_F(MoneySavesTest, ANewLineHoldsWhatSavingItAgainWrites)
{
    InvoiceSaveRequest r = newCash();
    // Two kinds of service in one save: an ordinary one (Proc_Type 1), whose follow-up is written
    // as done, and 950, a consultation (Proc_Type 2), whose follow-up stays open.
    r.lines = {insert(ServiceA, 100, 2, 10), insert(950, 80)};
    r.header.followupDate = 20240320;
    save(r);
    // Takes all columns, so that a column added to the table later is compared as well. The order
    // by Row_id is needed because the two results are compared row against row.
    const auto lines = [&] { return exec("Select * From Bills_b Where Bill_id = 1 Order By Row_id").rows; };
    const auto written = lines();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(
        exec("Select Followup_done, Proc_Type, Followup_date From Bills_b Where Bill_id = 1 Order By Row_id").rows,
        (QVector<QVector<QVariant>>{{true, 1, 20240320}, {false, 2, 20240320}}));
    InvoiceSaveRequest again =
        saved(1, {change(LineChange::Update, CashBill, 1, 1), change(LineChange::Update, CashBill, 1, 2)});
    // The follow-up date is typed in the header but stored on the lines. The second save has to
    // send the same date, or it would not be a save without changes.
    again.header.followupDate = 20240320;
    save(again);
    EXPECT_EQ(lines(), written);
}

TEST_F(MoneySavesTest, FirstPaymentWritesItsVoucherAndPostsBothLedgers)
{
    InvoiceSaveRequest r = newCash();
    r.lines = checkTwoLines();
    // One more than the net of 146. The limit is the net after the discount, not the total of 156,
    // which 147 would still fit under.
    r.firstPayment = 147;
    r.payDate = March10;
    // Taken before the refused save and compared after it. A refusal may come when rows have
    // already been written, so the refusal alone does not prove that they were rolled back.
    const auto before = snapshot();
    const InvoiceSaveAnswer refused = saves().SaveInvoice(r);
    EXPECT_EQ(refused.refusal, MoneyRefusal::AmountTooHigh);
    EXPECT_EQ(refused.message, QStringLiteral("The amount paid is greater than required amount."));
    EXPECT_EQ(snapshot(), before) << "nothing of the refused save stays";

    // Exactly the net is accepted, so the limit itself is included. The same request is used
    // again, which works because the refused save left nothing behind, not even a used number: the
    // receipt below is still number 1.
    r.firstPayment = 146;
    const InvoiceSaveAnswer a = save(r);
    EXPECT_EQ(a.receiptId, 1);
    EXPECT_EQ(a.amount, Currency(146));
    EXPECT_EQ(a.voucherCount, 1);
    const auto v = exec("Select Trans_type, Credits, Debits, Pay_method, Cust_id, Bill_type, Bill_id, Doctor_id, "
                        "User_id From Vouchers")
                       .rows;
    ASSERT_EQ(v.size(), 1);
    // Type 0 is a collecting voucher. Money received stands in its Credits, and Debits stay zero;
    // a refund is written the other way round.
    EXPECT_EQ(v[0][0].toInt(), 0);
    EXPECT_EQ(money(v[0][1]), Currency(146));
    EXPECT_EQ(money(v[0][2]), Currency());
    EXPECT_EQ(v[0][3].toInt(), 0);
    // The patient's number is read through the money helper and compared by its whole units.
    EXPECT_EQ(money(v[0][4]).units(), Patient);
    EXPECT_EQ(v[0][6].toInt(), 1);
    EXPECT_EQ(v[0][8].toInt(), 2) << "the session's user";
    EXPECT_EQ(stamp(CashBill, 1).receiptId, 1);
    // The month keeps both movements, 146 owed by the invoice and 146 paid by the voucher, while
    // the totals on the next line hold only the difference between them.
    EXPECT_EQ(custMonth(Patient), std::make_pair(Currency(146), Currency(146)));
    EXPECT_EQ(totals(Patient), std::make_pair(Currency(), Currency())) << "balance 0";
    // Cash is posted on the opposite side from the patient: the receipt credits the patient with
    // 146 and debits the cash ledger with the same 146.
    EXPECT_EQ(money(value("Select Trans_debits From Cash_ledger Where Year_id = 2024 And Month_id = 3")),
              Currency(146));
    expectLedgersAsRebuilt();

    // Once the invoice has a voucher, money comes through collecting vouchers.
    InvoiceSaveRequest again = saved(1);
    // Nothing is owed any more, so 1 would be too much as well. Expecting PaymentTaken rather than
    // AmountTooHigh fixes that the existing voucher is looked at first.
    again.firstPayment = 1;
    again.payDate = March10;
    EXPECT_EQ(saves().SaveInvoice(again).refusal, MoneyRefusal::PaymentTaken);
}

// An invoice's net and its first payment reach the patient's ledger as two
// postings one after the other would: paid in the invoice's month, in a
// later or an earlier one, each carried into the patient's later month.
TEST_F(MoneySavesTest, TheNetAndTheFirstPaymentPostAsTwoPostingsWould)
{
    const struct
    {
        const char *name;
        int payDate;
    } cases[] = {{"the invoice's month", 20240325}, {"a later month", 20240415}, {"an earlier month", 20240205}};
    // Reads one month of the patient's ledger in the order start, movement and end, each as debits
    // then credits. A month without a row gives an empty list, so the comparison fails with a
    // readable message instead of reading outside the result.
    const auto month = [&](int m) {
        const auto r = exec("Select Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, End_credits "
                            "From Cust_ledger Where Cust_id = ? And Year_id = 2024 And Month_id = ?",
                            {Patient, m});
        QVector<Currency> row;
        for (const QVariant &cell : r.rows.value(0))
            row << money(cell);
        return row;
    };
    using Row = QVector<Currency>;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty ledger; the months of the case before would otherwise be
        // carried into this one.
        resetDatabase();
        // The June invoice is saved first, so that a later month already exists when March is
        // posted. The March save then has to correct June's opening balance too, which it would
        // not need to do in an empty ledger.
        InvoiceSaveRequest june = newCash();
        june.header.billDate = 20240620;
        june.lines = {insert(ServiceA, 200, 1, 0, 0)};
        save(june);

        InvoiceSaveRequest r = newCash();
        r.lines = {insert(ServiceA, 200, 1, 0, 0)};
        r.firstPayment = 120;
        r.payDate = c.payDate;
        const InvoiceSaveAnswer a = save(r);
        EXPECT_EQ(a.voucherCount, 1);
        EXPECT_EQ(a.amount, Currency(120));
        EXPECT_EQ(a.totalCost, Currency(230)) << "200 and 15 % VAT";
        // Cuts the month out of the date number: 20240415 / 100 = 202404, and the remainder by 100
        // is 4.
        const int paidIn = c.payDate / 100 % 100;
        if (paidIn == 3) {
            // Paid in the same month, both movements are in one row: 230 owed less 120 paid leaves
            // 110.
            EXPECT_EQ(month(3), (Row{0, 0, 230, 120, 110, 0}));
        } else {
            // The balance March starts with: the payment when it came before.
            const Currency start = paidIn < 3 ? Currency(120) : Currency();
            // Paid in April, March ends with the full 230. Paid in February, March starts with 120
            // in credit and ends with 230 - 120 = 110. The end is kept on one side only: the
            // credit is taken off the debit and not shown beside it.
            EXPECT_EQ(month(3), (Row{0, start, 230, 0, 230 - start, 0}));
            // Only the two movement columns are compared, because the opening and closing balances
            // differ between the cases: April opens with the 230 of March, February with nothing.
            EXPECT_EQ(month(paidIn).mid(2, 2), (Row{0, 120}));
        }
        // Wherever the payment falls, it lies before June, so June opens with 230 - 120 = 110 and
        // closes with 110 + 230 = 340.
        EXPECT_EQ(month(6), (Row{110, 0, 230, 0, 340, 0})) << "the later month carries both";
        EXPECT_EQ(totals(Patient), std::make_pair(Currency(340), Currency()));
        expectLedgersAsRebuilt();
    }
}

TEST_F(MoneySavesTest, ClosingAnEmptiedPaidInvoiceRefundsAndVoidsIt)
{
    InvoiceSaveRequest r = newCash();
    r.lines = checkTwoLines();
    r.firstPayment = 146;
    r.payDate = March10;
    save(r);
    // Deleting the lines takes the total to zero but leaves the 146 already received on the
    // invoice. Closing is what gives that money back.
    save(saved(1, {change(LineChange::Delete, CashBill, 1, 1), change(LineChange::Delete, CashBill, 1, 2)}));
    EXPECT_EQ(stamp(CashBill, 1).totalCost, Currency());

    // The stamp is read after the lines were deleted, since the close is checked against the
    // invoice as it stands now. The last three values are the day, the time and the calendar
    // adjustment for the refund voucher.
    InvoiceCloseRequest close{CashBill, 1, stamp(CashBill, 1), March10, 1000, 0};
    const InvoiceCloseAnswer a = saves().CloseInvoice(close);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    // This is the last invoice, yet it is voided and not removed: its vouchers still name it, and
    // a removed row would leave them pointing at nothing.
    EXPECT_EQ(a.action, InvoiceCloseAnswer::Voided);
    EXPECT_EQ(a.refundId, 1);
    // Type 1 is the outlay voucher. It is numbered apart from the receipts, so the first refund is
    // number 1 although a receipt with number 1 exists.
    EXPECT_EQ(money(value("Select Debits From Vouchers Where Trans_type = 1 And Trans_id = 1")), Currency(146));
    EXPECT_EQ(money(value("Select Trans_credits From Cash_ledger Where Year_id = 2024 And Month_id = 3")),
              Currency(146));
    // As the vouchers post and the rebuild reads them: 146 received (credits),
    // 146 returned by the outlay voucher (debits; the invoice's own net left
    // with its lines).
    EXPECT_EQ(money(value("Select Trans_credits From Cust_ledger Where Cust_id = 1001 And Year_id = 2024")),
              Currency(146));
    EXPECT_EQ(money(value("Select Trans_debits From Cust_ledger Where Cust_id = 1001 And Year_id = 2024")),
              Currency(146));
    EXPECT_EQ(totals(Patient), std::make_pair(Currency(), Currency()));
    const InvoiceStamp s = stamp(CashBill, 1);
    // The paid amount returns to zero along with the refund, 146 received less 146 returned, and
    // the row stays behind marked as deleted.
    EXPECT_EQ(s.amount, Currency());
    EXPECT_TRUE(s.deleted);
    expectLedgersAsRebuilt();
}

TEST_F(MoneySavesTest, ClosingAnEmptyInvoiceRemovesOnlyTheLastUnpaidOne)
{
    save(newCash());
    save(newCash());
    // Reads the stamp at the moment of closing, so that a close is not refused because of what the
    // one before it changed.
    const auto closeOf = [&](int id) {
        return saves().CloseInvoice({CashBill, id, stamp(CashBill, id), March10, 1000, 0});
    };
    // Removing number 1 would leave a gap before number 2, so it is kept as a voided row. Number 2
    // has nothing after it and can go completely.
    EXPECT_EQ(closeOf(1).action, InvoiceCloseAnswer::Voided) << "a later invoice exists";
    EXPECT_EQ(closeOf(2).action, InvoiceCloseAnswer::Removed);
    // The row counted here is the voided first invoice.
    EXPECT_EQ(value("Select Count(*) From Bills_a Where Bill_type = 1").toInt(), 1);
    InvoiceSaveRequest withLine = newCash();
    withLine.lines = {insert(ServiceA, 10)};
    save(withLine);
    // Number 2 was set free by the removal and was given to the invoice with a line. The close
    // then answers Kept, which is not a refusal: the caller may ask to close an invoice without
    // knowing whether it is empty.
    EXPECT_EQ(closeOf(2).action, InvoiceCloseAnswer::Kept) << "an invoice with lines stays";
}

TEST_F(MoneySavesTest, RenumberingMovesLinesSessionsVouchersAndWaitingRows)
{
    // Planned sessions are dated from the server's day, so the clock has to be fixed before the
    // save for the dates below to be known.
    setToday(March10);
    InvoiceSaveRequest r = newCash();
    r.header.isPeriodic = true;
    r.lines = {insert(ServiceA, 100, 3)};
    r.firstPayment = 50;
    r.payDate = March10;
    save(r);
    // The waiting row is put in by hand, since saving the invoice does not make one. Without it
    // the loop below could not tell whether the table is renumbered.
    exec("Insert Into Wait_List (WaitingId, Cust_id, Bill_id, Bill_type) Values (1, 1001, 1, 1)");
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Bill_id = 1").toInt(), 3);
    // A quantity of 3 gives three sessions on following days, the 10th, 11th and 12th, so the
    // third row is on the 12th.
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Bill_id = 1 And Row_id = 3").toInt(), 20240312);

    InvoiceSaveRequest renumber = saved(1);
    renumber.header.newBillId = 50;
    const InvoiceSaveAnswer a = save(renumber);
    EXPECT_EQ(a.billId, 50);
    // Both counts are needed: none under the old number shows that no row was left behind, and
    // some under the new one shows that the rows were moved and not deleted.
    for (const char *table : {"Bills_a", "Bills_b", "Bills_C", "Vouchers", "Wait_List"}) {
        EXPECT_EQ(value(QStringLiteral("Select Count(*) From %1 Where Bill_id = 1").arg(QLatin1String(table)).toUtf8())
                      .toInt(),
                  0)
            << table;
        EXPECT_GT(value(QStringLiteral("Select Count(*) From %1 Where Bill_id = 50").arg(QLatin1String(table)).toUtf8())
                      .toInt(),
                  0)
            << table;
    }
    // A number in use is refused.
    save(newCash());
    // The invoice saved just above got 51, one more than the highest number in use, and not the 1
    // that the renumbering had set free.
    InvoiceSaveRequest clash = saved(51);
    clash.header.newBillId = 50;
    EXPECT_EQ(saves().SaveInvoice(clash).refusal, MoneyRefusal::BillIdExists);
}

TEST_F(MoneySavesTest, StaleRowsRightsAndBadInputAreRefused)
{
    InvoiceSaveRequest r = newCash();
    r.lines = checkTwoLines();
    save(r);
    // This request is made before the direct update and so carries the old amount. The order
    // matters: made afterwards it would match the stored row and be accepted.
    InvoiceSaveRequest stale = saved(1, {insert(ServiceC, 5)});
    exec("Update Bills_a Set Amount = 1 Where Bill_id = 1"); // another user's voucher
    EXPECT_EQ(saves().SaveInvoice(stale).refusal, MoneyRefusal::RecordChanged);
    exec("Update Bills_a Set Amount = 0 Where Bill_id = 1");

    LineChange staleLine = change(LineChange::Update, CashBill, 1, 1);
    exec("Update Bills_b Set Qty = 2 Where Bill_id = 1 And Row_id = 1");
    // Here the invoice's own state is read after the update and is current; only the line is old.
    // The refusal therefore comes from the check of the line and not from that of the header.
    EXPECT_EQ(saves().SaveInvoice(saved(1, {staleLine})).refusal, MoneyRefusal::RecordChanged);
    exec("Update Bills_b Set Qty = 1 Where Bill_id = 1 And Row_id = 1");

    struct Bad
    {
        const char *what;
        std::function<void(InvoiceSaveRequest &)> spoil;
        MoneyRefusal refusal;
    };
    // Each row spoils one thing in a request that is good otherwise, so the refusal can have one
    // cause only. A missing doctor is reported differently on cash and company invoices, and an
    // unknown patient counts as a changed record. In the discount row the line is worth 5 x 1 = 5
    // and the discount is 6.
    const Bad bad[] = {
        {"no doctor", [](InvoiceSaveRequest &q) { q.header.doctorId = 0; }, MoneyRefusal::InvalidDoctorId},
        {"no clinic", [](InvoiceSaveRequest &q) { q.header.clinicId = 0; }, MoneyRefusal::InvalidClinicId},
        {"company without doctor",
         [](InvoiceSaveRequest &q) {
             q.header.billType = CompanyBill;
             q.header.doctorId = 0;
         },
         MoneyRefusal::InvalidDoctorName},
        {"unknown service", [](InvoiceSaveRequest &q) { q.lines = {insert(999, 5)}; }, MoneyRefusal::InvalidProcId},
        {"discount above gross", [](InvoiceSaveRequest &q) { q.lines = {insert(ServiceA, 5, 1, 6)}; },
         MoneyRefusal::InvalidDiscount},
        {"unknown patient", [](InvoiceSaveRequest &q) { q.header.custId = 4242; }, MoneyRefusal::RecordChanged},
        {"no date", [](InvoiceSaveRequest &q) { q.header.billDate = 0; }, MoneyRefusal::IncorrectDate},
        {"bill type 3", [](InvoiceSaveRequest &q) { q.header.billType = 3; }, MoneyRefusal::BadRequest},
        {"typed number in use", [](InvoiceSaveRequest &q) { q.header.newBillId = 1; }, MoneyRefusal::BillIdExists},
    };
    for (const Bad &b : bad) {
        InvoiceSaveRequest q = newCash();
        b.spoil(q);
        const auto before = snapshot();
        EXPECT_EQ(saves().SaveInvoice(q).refusal, b.refusal) << b.what;
        EXPECT_EQ(snapshot(), before) << b.what;
    }

    // A user who may add lines but not edit a saved invoice's header.
    TzSecUsersFormPreviliges addOnly;
    addOnly.ScreenKey = QStringLiteral("Edit_Normal_Invoice");
    addOnly.CanOperate = addOnly.CanAdd = true;
    UserPrivilegeList rights{addOnly};
    // Replaces the user's rights for the saves that follow. The cases above come first because a
    // missing right could hide the refusal they look for.
    UserRights::BindValues(&user, 0, rights);
    EXPECT_TRUE(saves().SaveInvoice(saved(1, {insert(ServiceC, 5)})).ok());
    InvoiceSaveRequest doctor = saved(1);
    doctor.header.doctorId = 2;
    EXPECT_EQ(saves().SaveInvoice(doctor).refusal, MoneyRefusal::NoPermission);
    // Row 3 is the line this user has just added. Having added it gives no right to delete it.
    EXPECT_EQ(saves().SaveInvoice(saved(1, {change(LineChange::Delete, CashBill, 1, 3)})).refusal,
              MoneyRefusal::NoPermission);
    // A first payment typed on a saved invoice changes its header: Edit.
    InvoiceSaveRequest pay = saved(1);
    pay.firstPayment = 10;
    pay.payDate = March10;
    const auto before = snapshot();
    EXPECT_EQ(saves().SaveInvoice(pay).refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(snapshot(), before);
    TzSecUsersFormPreviliges edit = addOnly;
    edit.CanEdit = true;
    UserRights::BindValues(&user, 0, UserPrivilegeList{edit});
    // The very request refused above is sent again. Its stamp still holds because the refusal
    // wrote nothing, so the added right is the only difference.
    EXPECT_TRUE(saves().SaveInvoice(pay).ok());
}

// An invoice made from a reservation marks it invoiced in the save that gives
// the invoice its first service, never before and never without the rights
// of both screens; a reservation no longer reserved for that patient is
// left untouched while the invoice is saved.
TEST_F(MoneySavesTest, AnInvoiceMarksItsReservationWithItsFirstService)
{
    // Two reservations in status 1, reserved: the first for patient 1001, for whom the invoices
    // here are made, the second for 1002.
    exec("Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, Status_id) "
         "Values (1, 1, 1, 20240312, 900, 1001, 1), (2, 1, 1, 20240312, 930, 1002, 1)");
    const auto status = [this](int booking) {
        return exec(QStringLiteral("Select Status_id From Reservations Where Booking_Id = %1").arg(booking))
            .rows.value(0)
            .value(0)
            .toInt();
    };
    // The invoice names its reservation by clinic, doctor, day and time, not by Booking_Id. The
    // server has to find the row itself and check that it is this patient's.
    const billing::InvoiceBooking first{1, 1, 20240312, 900};

    // The rights of both screens: the invoice's Add alone is not enough
    // when the user may only look at the bookings.
    TzSecUsersFormPreviliges invoice;
    invoice.ScreenKey = QStringLiteral("Edit_Normal_Invoice");
    invoice.CanOperate = invoice.CanAdd = true;
    TzSecUsersFormPreviliges reservations;
    reservations.ScreenKey = QStringLiteral("Reservations_Day");
    reservations.CanOperate = true;
    UserRights::BindValues(&user, 0, UserPrivilegeList{invoice, reservations});
    InvoiceSaveRequest r = newCash();
    r.lines = {insert(ServiceA, 5)};
    r.booking = first;
    auto before = snapshot();
    // The invoice alone would be allowed, yet the whole save is refused. Saving it without marking
    // the reservation would let the same visit be invoiced again.
    EXPECT_EQ(saves().SaveInvoice(r).refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(status(1), 1);
    reservations.CanEdit = true;
    UserRights::BindValues(&user, 0, UserPrivilegeList{invoice, reservations});

    // The header alone makes no service: the reservation waits.
    InvoiceSaveRequest header = newCash();
    header.booking = first;
    const InvoiceSaveAnswer made = save(header);
    EXPECT_FALSE(made.bookingMarked);
    EXPECT_EQ(status(1), 1);
    InvoiceSaveRequest line = saved(made.billId, {insert(ServiceA, 5)});
    // The reservation has to be sent again with the line. The first save did not mark it, and its
    // answer said so.
    line.booking = first;
    EXPECT_TRUE(save(line).bookingMarked);
    EXPECT_EQ(status(1), 2);

    // Waiting for a service is not the same as being left: bookingLeft is reported only when the
    // reservation could not be marked, so that the user is not warned too early.
    EXPECT_FALSE(made.bookingLeft);

    // A reservation no longer reserved for the patient (invoiced already,
    // another patient's, gone) is left as it is, and the invoice is saved
    // all the same, saying so.
    const struct
    {
        const char *what;
        billing::InvoiceBooking booking;
    } left[] = {
        {"the same reservation a second time", first},
        {"another patient's reservation", {1, 1, 20240312, 930}},
        {"no such reservation", {1, 1, 20240312, 1000}},
    };
    for (const auto &c : left) {
        InvoiceSaveRequest q = newCash();
        q.lines = {insert(ServiceA, 5)};
        q.booking = c.booking;
        // The counts are taken again in each round because each round adds an invoice; the
        // expectations are relative to them.
        const qint64 bills = value("Select Count(*) From Bills_a").toLongLong();
        const qint64 lines = value("Select Count(*) From Bills_b").toLongLong();
        const InvoiceSaveAnswer a = saves().SaveInvoice(q);
        ASSERT_TRUE(a.ok()) << c.what << ": " << a.message.toStdString();
        EXPECT_TRUE(a.bookingLeft) << c.what;
        EXPECT_FALSE(a.bookingMarked) << c.what;
        EXPECT_EQ(value("Select Count(*) From Bills_a").toLongLong(), bills + 1) << c.what;
        EXPECT_EQ(value("Select Count(*) From Bills_b").toLongLong(), lines + 1) << c.what;
        EXPECT_EQ(status(1), 2) << c.what;
        EXPECT_EQ(status(2), 1) << c.what;
        EXPECT_EQ(value("Select Count(*) From Reservations").toInt(), 2) << c.what;
    }

    // A company invoice never carries a reservation.
    InvoiceSaveRequest company = newCash();
    company.lines = {insert(ServiceA, 5)};
    company.header.billType = CompanyBill;
    // This reservation is still in status 1, so the refusal cannot come from it having been
    // invoiced already.
    company.booking = billing::InvoiceBooking{1, 1, 20240312, 930};
    before = snapshot();
    EXPECT_EQ(saves().SaveInvoice(company).refusal, MoneyRefusal::BadRequest);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(status(2), 1);
}

TEST_F(MoneySavesTest, ADoctorOrClinicChangeReachesTheVouchers)
{
    InvoiceSaveRequest r = newCash();
    r.lines = checkTwoLines();
    r.firstPayment = 100;
    r.payDate = March10;
    save(r);
    InvoiceSaveRequest moved = saved(1);
    moved.header.doctorId = 3;
    moved.header.clinicId = 4;
    save(moved);
    // The voucher was written with the first doctor and clinic. Both are copied onto it, so a
    // change on the invoice has to be carried over, or reports by doctor would disagree between
    // invoices and receipts.
    EXPECT_EQ(value("Select Doctor_id From Vouchers").toInt(), 3);
    EXPECT_EQ(value("Select Clinic_id From Vouchers").toInt(), 4);
}

TEST_F(MoneySavesTest, ACompanyInvoiceOwesWhatTheCompanyDoesNotCover)
{
    contractTerms(true);
    InvoiceSaveRequest r = newCash();
    r.header.billType = CompanyBill;
    r.header.contractId = 3;
    r.header.contractClassId = 4;
    // Check 5's first service: price 180, the company 144, the patient 36.
    LineChange line = insert(ServiceA, 180);
    line.line.coDisc = 100; // the server gives the line its share by the terms
    line.line.patDisc = 5; // a company line carries no discount
    r.lines = {line};
    // The raw value has four decimals, so 630001 is 63.0001, the smallest step above what the
    // patient owes. The limit is 180 + 27 of VAT - 144 = 63, not the total of 207.
    r.firstPayment = Currency::fromRaw(630001); // above 36 + 27 of VAT
    r.payDate = March10;
    EXPECT_EQ(saves().SaveInvoice(r).refusal, MoneyRefusal::AmountTooHigh);
    r.firstPayment = 63;
    const InvoiceSaveAnswer a = save(r);
    EXPECT_EQ(a.totalCost, Currency(207));
    // The share of 100 sent with the line is replaced by the 144 of the contract, and the discount
    // of 5 is dropped.
    EXPECT_EQ(a.coDisc, Currency(144));
    EXPECT_EQ(a.patDisc, Currency());
    EXPECT_EQ(a.amount, Currency(63));
    EXPECT_EQ(money(value("Select Pat_disc From Bills_b")), Currency());
    // Only the patient's part reaches the patient's ledger: 63 owed and 63 paid. The 144 of the
    // company is not posted here.
    EXPECT_EQ(custMonth(Patient), std::make_pair(Currency(63), Currency(63)));
    EXPECT_EQ(value("Select Contract_id From Bills_a Where Bill_type = 2").toInt(), 3);

    // Neither a price below the contract's nor a share beyond the line is
    // taken: the line is the contract's 90, and with the visit's bear, 63
    // with its VAT, past the 50 of the class, the company takes all of it.
    LineChange tooMuch = insert(ServiceB, 10, 1, {}, 0);
    tooMuch.line.coDisc = 11;
    save(saved(1, {tooMuch}, CompanyBill));
    EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = 941")), Currency(90));
    EXPECT_EQ(money(value("Select Co_disc From Bills_b Where Proc_id = 941")), Currency(90));
}

// With DateTime_allowed off (the default: the screens do not let a receipt's
// date or time be typed) the server dates what it writes by its own clock, in
// the working calendar with its adjustment, whatever the request carries, a
// date that is no day included: a new invoice, its first payment, a new
// voucher; an edited voucher keeps its own date and time.
TEST_F(MoneySavesTest, WithTypedDatesOffTheServerDatesInvoicesAndReceipts)
{
    for (const moneytest::Calendar &c :
         {moneytest::Calendar{"Gregorian", false, 0}, moneytest::Calendar{"HijriAdjusted", true, 1}}) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        // Has to follow the reset, as does the calendar below: a new database starts with the
        // fixture's own settings.
        allowTypedDates(false);
        exec("Delete From Settings Where Setting_id In (146, 147)");
        exec(moneytest::CalendarSettingsSql(c));
        setToday(20240320);
        // The same real day written in the calendar of the case. In the Hijri case the number
        // differs from 20240320 and includes the adjustment of one day, so a server that ignored
        // either would fail.
        const int today = days::DateOf(QDate(2024, 3, 20).toJulianDay(), c.hijri, c.adjust);
        const auto when = [&](const char *tsql) {
            const auto row = exec(tsql).rows.value(0);
            return std::make_tuple(row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt());
        };

        InvoiceSaveRequest r = newCash();
        r.header.billDate = 20240301;
        r.header.billTime = 1515;
        r.lines = {insert(ServiceA, 200, 1, 0, 0)};
        r.firstPayment = 50;
        // An impossible day and time show that the typed values are not even checked in this mode;
        // checking them first would refuse a save whose dates are not used at all.
        r.payDate = 20240230; // no day
        r.payTime = 2575; // no time
        const InvoiceSaveAnswer a = save(r);
        ASSERT_TRUE(a.ok());
        // The time 930 is that of the fixture's clock. The adjustment is stored beside the date
        // because a Hijri number can be turned back into a real day only with the adjustment it
        // was written with.
        EXPECT_EQ(when("Select Bill_date, Bill_time, iAdjust From Bills_a"), std::make_tuple(today, 930, c.adjust));
        EXPECT_EQ(when("Select Trans_date, Trans_time, iAdjust From Vouchers Where Trans_type = 0"),
                  std::make_tuple(today, 930, c.adjust));

        finance::VoucherRecord v;
        v.transType = finance::Deposit;
        v.transDate = 20231231;
        v.transTime = 800;
        v.credits = 70;
        const finance::VoucherSaveAnswer deposit = saves().SaveVoucher({v, {}, Currency(-1)});
        ASSERT_TRUE(deposit.ok()) << deposit.message.toStdString();
        EXPECT_EQ(when("Select Trans_date, Trans_time, iAdjust From Vouchers Where Trans_type = 3"),
                  std::make_tuple(today, 930, c.adjust));
        // Edited a day later with another date: the voucher keeps its own.
        setToday(20240321);
        const auto stored = exec("Select Trans_date, Cust_id, Debits, Credits, Pay_method, Deleted From Vouchers "
                                 "Where Trans_type = 3")
                                .rows.value(0);
        // With a number set, the same record becomes an edit. The stamp below is filled from the
        // stored row and not from this record, whose date was replaced by the server's when it was
        // saved.
        v.transId = deposit.transId;
        v.transDate = 20240105;
        v.credits = 80;
        const finance::VoucherSaveAnswer edited =
            saves().SaveVoucher({v,
                                 finance::VoucherStamp{stored.value(0).toInt(),
                                                       money(stored.value(1)).units(),
                                                       money(stored.value(2)),
                                                       money(stored.value(3)),
                                                       stored.value(4).toInt(),
                                                       stored.value(5).toBool(),
                                                       {}},
                                 Currency(-1)});
        ASSERT_TRUE(edited.ok()) << edited.message.toStdString();
        // Still the day of the first save, although the clock moved to the 21st and the request
        // names another date. The new amount below shows that the edit itself was written.
        EXPECT_EQ(when("Select Trans_date, Trans_time, iAdjust From Vouchers Where Trans_type = 3"),
                  std::make_tuple(today, 930, c.adjust));
        EXPECT_EQ(money(value("Select Credits From Vouchers Where Trans_type = 3")), Currency(80));
        expectLedgersAsRebuilt();
    }
}

// With DateTime_allowed on the request's date and time are written, and a
// date that is no day, an adjustment beyond the settings' or a time that is
// no time of day is refused with nothing written.
TEST_F(MoneySavesTest, WithTypedDatesOnTheRequestsAreCheckedAndKept)
{
    // The clock is set to another day than the request's, so the 1st of March found at the end can
    // only have come from the request. Typed dates are on in the fixture until a test turns them
    // off.
    setToday(20240320);
    finance::VoucherRecord v;
    v.transType = finance::Deposit;
    v.transDate = 20240301;
    v.transTime = 1515;
    v.credits = 70;
    struct Bad
    {
        int date, time, adjust;
        MoneyRefusal refusal;
    };
    // In order: the 30th of February, a 30th in a Hijri month that has 29 days, a real Hijri day
    // with an adjustment of 3, and a time with hour 24 and minute 60. The time has a refusal of
    // its own, the other three share one.
    for (const Bad &bad :
         {Bad{20240230, 1515, 0, MoneyRefusal::IncorrectDate}, Bad{14450830, 1515, 0, MoneyRefusal::IncorrectDate},
          Bad{14450801, 1515, 3, MoneyRefusal::IncorrectDate}, Bad{20240301, 2460, 0, MoneyRefusal::BadRequest}}) {
        finance::VoucherRecord wrong = v;
        wrong.transDate = bad.date;
        wrong.transTime = bad.time;
        wrong.iAdjust = bad.adjust;
        EXPECT_EQ(saves().SaveVoucher({wrong, {}, Currency(-1)}).refusal, bad.refusal) << bad.date << " " << bad.time;
    }
    // Counted after all the bad ones, so a voucher written by any of them would be seen here.
    EXPECT_EQ(value("Select Count(*) From Vouchers").toInt(), 0);
    ASSERT_TRUE(saves().SaveVoucher({v, {}, Currency(-1)}).ok());
    EXPECT_EQ(value("Select Trans_date || ' ' || Trans_time From Vouchers").toString(),
              QStringLiteral("20240301 1515"));
}

// A company invoice is saved new, or takes a line, only on a day its contract
// covers, read as real days in either calendar; one already saved keeps its
// lines' changes.
TEST_F(MoneySavesTest, ACompanyInvoiceOnlyOnADayItsContractCovers)
{
    contractTerms(true);
    exec("Update company_Contracts Set Date_Stop = 20240315 Where Contract_id = 3");
    // Gives the answer back without checking it, because the same request is expected to be
    // refused on some days and taken on others.
    const auto company = [&](int date, int adjust) {
        InvoiceSaveRequest r = newCash();
        r.header.billType = CompanyBill;
        r.header.contractId = 3;
        r.header.contractClassId = 4;
        r.header.billDate = date;
        r.header.iAdjust = adjust;
        r.lines = {insert(ServiceA, 180)};
        return saves().SaveInvoice(r);
    };
    // The day after the contract's last and the last day itself, both as Hijri numbers. These
    // begin with 1445 and as plain numbers lie below any date of 2024, so the comparison works
    // only if both sides are first turned into real days.
    const int march16 = days::DateOf(QDate(2024, 3, 16).toJulianDay(), true, 1);
    const int march15 = days::DateOf(QDate(2024, 3, 15).toJulianDay(), true, 1);
    // One day past the end, one before the start, and the day past the end again in the other
    // calendar.
    for (const auto &[date, adjust] : {std::pair{20240316, 0}, std::pair{20231231, 0}, std::pair{march16, 1}}) {
        const InvoiceSaveAnswer refused = company(date, adjust);
        EXPECT_EQ(refused.refusal, MoneyRefusal::ContractNotInForce) << date;
        EXPECT_EQ(refused.message, QStringLiteral("The contract is not in force on the invoice's date."));
    }
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 0);
    // The last day itself is still covered. This invoice gets number 1 and the next one number 2,
    // the refused ones having used up none.
    ASSERT_TRUE(company(march15, 1).ok());
    ASSERT_TRUE(company(March10, 0).ok());
    // Its last day passed, the invoice of the 10th still takes a line.
    setToday(20240320);
    // What counts is the invoice's own date, the 10th, and not today's, the 20th, which is past
    // the end.
    save(saved(2, {insert(ServiceB, 90)}, CompanyBill));
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Bill_type = 2 And Bill_id = 2").toInt(), 2);
    // With the dates the server's own, after the stop nothing is taken.
    allowTypedDates(false);
    // The request still says the 10th, but the server puts its own day, the 20th, in its place,
    // and that is the date checked against the contract.
    EXPECT_EQ(company(March10, 0).refusal, MoneyRefusal::ContractNotInForce);
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 2);
}

TEST_F(MoneySavesTest, APeriodicLineWithACompletedSessionStays)
{
    setToday(March10);
    InvoiceSaveRequest r = newCash();
    r.header.isPeriodic = true;
    r.lines = {insert(ServiceA, 100, 2), insert(ServiceB, 35)};
    save(r);
    // Status 2 marks a session as given. From here on the line stands for work done and can no
    // longer be deleted.
    exec("Update Bills_C Set Status = 2 Where Bill_id = 1 And Proc_Row_id = 1 And Row_id = 1");
    EXPECT_EQ(saves().SaveInvoice(saved(1, {change(LineChange::Delete, CashBill, 1, 1)})).refusal,
              MoneyRefusal::CompletedSessions);
    // Raising the quantity adds the missing sessions only, planned from the
    // server's day of the save.
    setToday(20240320);
    LineChange more = change(LineChange::Update, CashBill, 1, 1);
    // Two sessions exist, so only the third is added. It gets the day of this save, while the
    // first two keep the 10th and 11th: planning all three anew would move a session already
    // given.
    more.line.qty = 3;
    save(saved(1, {more}));
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Proc_Row_id = 1").toInt(), 3);
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Proc_Row_id = 1 And Row_id = 1").toInt(), 20240310);
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Proc_Row_id = 1 And Row_id = 2").toInt(), 20240311);
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Proc_Row_id = 1 And Row_id = 3").toInt(), 20240320);
    EXPECT_EQ(value("Select Bill_time From Bills_C Where Proc_Row_id = 1 And Row_id = 3").toInt(), 930);
    // The line carries its own count of sessions given, and it has to agree with the one session
    // marked above.
    EXPECT_EQ(value("Select Completed_Num From Bills_b Where Row_id = 1").toInt(), 1);
    // Not below the sessions given; lowered, the planned sessions beyond go.
    exec("Update Bills_C Set Status = 2 Where Bill_id = 1 And Proc_Row_id = 1 And Row_id = 2");
    LineChange fewer = change(LineChange::Update, CashBill, 1, 1);
    // Two sessions are given now, so 2 is the lowest quantity possible: 1 is refused, 2 is taken.
    fewer.line.qty = 1;
    EXPECT_EQ(saves().SaveInvoice(saved(1, {fewer})).refusal, MoneyRefusal::QtyBelowCompleted);
    EXPECT_EQ(value("Select Qty From Bills_b Where Row_id = 1").toInt(), 3) << "nothing written";
    fewer = change(LineChange::Update, CashBill, 1, 1);
    fewer.line.qty = 2;
    save(saved(1, {fewer}));
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Proc_Row_id = 1").toInt(), 2);
    // The third session, the only one still planned, went with the lower quantity. Given and
    // ordered are both 2 now, so the line counts as completed.
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Proc_Row_id = 1 And Status = 0").toInt(), 0);
    EXPECT_EQ(value("Select IsCompleted From Bills_b Where Row_id = 1").toInt(), 1);
}

// Vouchers.
TEST_F(MoneySavesTest, AFailureAtAnyStepChangesNothing)
{
    // Builds the request anew at each call, as a scenario is run many times, once for each step
    // that is made to fail.
    const auto paid = [&] {
        InvoiceSaveRequest r = newCash();
        r.lines = checkTwoLines();
        r.firstPayment = 146;
        r.payDate = March10;
        return r;
    };
    // A scenario has a name, what has to exist before, and the operation that is made to fail.
    // Stamps and rows are read inside the operation, so that they match what its preparation has
    // just stored.
    const FailureScenario scenarios[] = {
        {"a new invoice with its first payment", [] {}, [&] { return saves().SaveInvoice(paid()).ok(); }},
        {"a saved invoice changed and renumbered", [&] { save(paid()); },
         [&] {
             // One save that touches as much as possible: a line deleted, a line added, a new
             // doctor carried to the voucher and a new number for the rows of the invoice. The
             // more it writes, the more places there are where a failure could leave half of it.
             InvoiceSaveRequest r = saved(1, {change(LineChange::Delete, CashBill, 1, 1), insert(ServiceC, 7)});
             r.header.newBillId = 9;
             r.header.doctorId = 5;
             return saves().SaveInvoice(r).ok();
         }},
        {"an emptied invoice closed",
         [&] {
             save(paid());
             save(saved(1, {change(LineChange::Delete, CashBill, 1, 1), change(LineChange::Delete, CashBill, 1, 2)}));
         },
         [&] {
             return saves().CloseInvoice({CashBill, 1, stamp(CashBill, 1), March10, 0, 0}).ok();
         }},
        {"a collecting voucher moved to another month", [&] { save(paid()); },
         [&] {
             finance::VoucherRecord v;
             v.transType = finance::Collecting;
             v.transId = 1;
             v.transDate = 20240415;
             v.credits = 100;
             // The stamp repeats what the first payment stored: the 10th of March, the patient, no
             // debits, 146 in credits, in cash and not deleted. The edit lowers the amount to 100
             // and moves it to April, so it has to be taken out of one month and put into another,
             // for the patient and for the cash.
             const finance::VoucherStamp st{March10, Patient, {}, 146, finance::Cash, false, {}};
             return saves().SaveVoucher({v, st, Currency(-1)}).ok();
         }},
    };
    for (const FailureScenario &s : scenarios)
        expectNothingHalfDone(s);
}

TEST_F(MoneySavesTest, SessionsSavingAtOnceTakeDistinctNumbers)
{
    constexpr int Sessions = 8;
    constexpr int Each = 6;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < Sessions; ++s)
        threads.emplace_back([&, s] {
            QString error;
            // Each thread opens a connection of its own to the same file. One connection shared by
            // all would put their transactions into each other, and nothing would be tested about
            // sessions competing.
            auto conn = sql::SqlConnection::open(file, &error);
            if (!conn) {
                // All the saves this thread cannot make are counted as failed, so the check after
                // the join does not pass with fewer saves than planned.
                failures += Each;
                return;
            }
            MoneySaves own(*conn, user);
            for (int i = 0; i < Each; ++i) {
                // Two patients are shared among eight sessions, so several saves change the same
                // patient's ledger at once and a lost update would show. The payment of 100 fits
                // both, who owe 146 and 125.
                InvoiceSaveRequest r = newCash(s % 2 ? 1001 : 1002);
                r.lines = checkTwoLines();
                r.firstPayment = 100;
                r.payDate = March10;
                const InvoiceSaveAnswer a = own.SaveInvoice(r);
                finance::VoucherRecord d;
                d.transType = finance::Deposit;
                d.transDate = March10;
                d.credits = 5;
                // The deposit is tried only when the invoice was saved, so a round adds at most
                // one failure.
                if (!a.ok() || !own.SaveVoucher({d, {}, Currency(-1)}).ok())
                    ++failures;
            }
        });
    // The threads use variables of this function and must have ended before the results are read.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const auto ids = [&](const char *tsql) {
        QList<int> out;
        for (const auto &row : exec(tsql).rows)
            out << row.value(0).toInt();
        return out;
    };
    // The numbers 1 to 48 without gap or repetition. Comparing the full list finds both, where a
    // count would miss a number given twice in place of another.
    QList<int> expected;
    for (int i = 1; i <= Sessions * Each; ++i)
        expected << i;
    // Invoices, receipts and deposits each have a series of their own, so each of the three has to
    // give the full list.
    EXPECT_EQ(ids("Select Bill_id From Bills_a Where Bill_type = 1 Order By 1"), expected);
    EXPECT_EQ(ids("Select Trans_id From Vouchers Where Trans_type = 0 Order By 1"), expected);
    EXPECT_EQ(ids("Select Trans_id From Vouchers Where Trans_type = 3 Order By 1"), expected);
    // Each invoice has a second line, and below that none has a third: lines of two sessions did
    // not end up on one invoice.
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Row_id = 2").toInt(), Sessions * Each);
    EXPECT_EQ(value("Select Max(Row_id) From Bills_b").toInt(), 2);
    expectLedgersAsRebuilt();
}

TEST_F(MoneySavesTest, SavesSharingOneTransactionAreEachMadeOnceOrNotAtAll)
{
    QString error;
    const std::shared_ptr<SaveBatches> batches = SaveBatches::forConnection(*db, &error);
    ASSERT_TRUE(batches) << error.toStdString();
    const auto holder = sql::SqlConnection::open(file, &error);
    // An open transaction on a separate connection keeps the saves waiting. Without it the first
    // save could finish before the second was sent, and there would be no shared transaction to
    // test.
    ASSERT_TRUE(holder && holder->beginTransaction()) << error.toStdString();

    InvoiceSaveRequest paid = newCash();
    paid.lines = checkTwoLines();
    paid.firstPayment = 100;
    paid.payDate = March10;
    InvoiceSaveRequest undated = paid;
    undated.header.billDate = 0;
    finance::VoucherRecord deposit;
    deposit.transType = finance::Deposit;
    deposit.transDate = March10;
    deposit.credits = 5;
    // The same key is given to the first and the third request, which marks them as one request
    // sent twice. The other two have none and are handled as they come.
    const SaveRequestKey once{QStringLiteral("0b7e3c52-9d1e-4d2a-8f0e-5d6c7a8b9c01"),
                              QStringLiteral("TMoneyService.SaveInvoice"), user.id, QByteArrayLiteral("a1")};
    // The same request twice, one refused between, a voucher: sent one after
    // another while another connection holds the turn, so that all four wait
    // and then run in one transaction.
    struct Sent
    {
        // The invoice and voucher saves return different types; as JSON they fit one list, and the
        // answer kept for a repeated request can be compared with the first one as a whole.
        std::function<QJsonObject(MoneySaves &)> save;
        std::optional<SaveRequestKey> key;
        QJsonObject answer;
    };
    std::vector<Sent> sent = {
        {[&](MoneySaves &s) { return toJson(s.SaveInvoice(paid)); }, once, {}},
        {[&](MoneySaves &s) { return toJson(s.SaveInvoice(undated)); }, std::nullopt, {}},
        {[&](MoneySaves &s) { return toJson(s.SaveInvoice(paid)); }, once, {}},
        {[&](MoneySaves &s) {
             return finance::toJson(s.SaveVoucher({deposit, {}, Currency(-1)}));
         },
         std::nullopt,
         {}},
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sent.size(); ++i) {
        threads.emplace_back([&, i] {
            QString openError;
            const auto own = sql::SqlConnection::open(file, &openError);
            ASSERT_TRUE(own) << openError.toStdString();
            // Each save works on its own connection and object, while the batches object is
            // shared: it is where they meet and are joined into one transaction.
            MoneySaves saves(*own, user);
            saves.setRequest(sent[i].key);
            saves.setBatches(batches.get());
            // Each thread writes only its own element and the vector does not grow any more, so no
            // lock is needed; the answers are read after the join.
            sent[i].answer = sent[i].save(saves);
        });
        // Waits until this save is in the queue before the next is started, so that their order is
        // fixed: the repeated request has to come after the first. The wait ends after about ten
        // seconds, so a save that does not queue fails the test instead of hanging it.
        for (int waited = 0; batches->waiting() <= int(i) && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(batches->waiting(), int(i) + 1);
    }
    // Lets the waiting saves go, all four being in the queue by now.
    holder->rollback();
    for (auto &t : threads)
        t.join();

    // One commit for four saves. The counts below show the rest: the refused one took nothing of
    // its neighbours with it, and the repeated one added no second invoice, lines or receipt.
    EXPECT_EQ(batches->committed(), 1);
    EXPECT_EQ(sent[0].answer.value(QStringLiteral("billId")).toInt(), 1)
        << QJsonDocument(sent[0].answer).toJson().constData();
    EXPECT_EQ(sent[2].answer, sent[0].answer) << "the repeated request is answered from the first one's record";
    EXPECT_EQ(sent[1].answer.value(QStringLiteral("refusal")).toString(),
              finance::MoneyRefusalName(MoneyRefusal::IncorrectDate));
    EXPECT_EQ(sent[3].answer.value(QStringLiteral("refusal")).toString(),
              finance::MoneyRefusalName(MoneyRefusal::None));
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 1);
    EXPECT_EQ(value("Select Count(*) From Bills_b").toInt(), 2);
    EXPECT_EQ(value("Select Count(*) From Vouchers Where Trans_type = 0").toInt(), 1);
    EXPECT_EQ(value("Select Count(*) From Vouchers Where Trans_type = 3").toInt(), 1);
    expectLedgersAsRebuilt();
}

// Periodic procedures: sessions, their completion and the end of a course.

} // namespace
