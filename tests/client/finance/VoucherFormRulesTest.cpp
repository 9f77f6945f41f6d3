// The voucher screens' decisions without a window: the checks in the
// screens' order with each form's message and box, an edit judged without
// its own stored amount, the draw's own rule for raising and lowering, the
// boxes a pay method opens, the forms' message tables and texts, and the
// bill picker's query and the two sides of a due.
#include "client/finance/Select_BillRules.h"
#include "client/finance/VoucherFormRules.h"
#include "domain/dates/DaySql.h"

#include <gtest/gtest.h>

using finance::MoneyRefusal;

namespace {

// Checks the finance screens' rule functions with tables of inputs and expected answers, without a
// server or a window. A voucher row goes through inputOf into CheckVoucherForm, which answers a
// refusal, a message number and the box concerned; the later tests cover message tables, query
// texts, day steps and display texts. Amounts are written as text and parsed here, so a value such
// as 100.01 stays exact. The parse result is dereferenced directly, so each text must be a valid
// number.
Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// One voucher as typed, its stored state and the expected verdict. Rows are filled by position, so
// a new member must be added at the same place in each row and carried over in inputOf.
struct FormCase
{
    const char *what;
    // As the rows use it: 0 collects, 1 refunds, 2 adjusts, 3 deposits and 4 draws.
    int kind;
    const char *debits, *credits;
    // 1 is a cheque and 2 a card; the rows with 0 need no further data.
    int payMethod;
    const char *checkId;
    // The maturity as a yyyymmdd number, 0 when none is given. 20260231 has the right shape but is
    // no day, and is refused.
    int checkDate;
    const char *bank;
    // True for an edit of a stored voucher; the stored amounts and the stored date then count in
    // the verdict.
    bool saved;
    // The amounts before the edit, which the rules give back to the due: with nothing left due and
    // 100 stored, up to 100 may still be typed.
    const char *storedDebits, *storedCredits;
    // What the bill still owes, an upper limit for this voucher, and the cash held on its date. A
    // cap of -1 means no limit; with a cap of 50, an amount of 60 is refused although 146 is due.
    const char *dues, *cap, *cash;
    // The date typed and the date stored, which is 0 for a new voucher. They differ in the row
    // that moves a draw to another day.
    int date, storedDate;
    MoneyRefusal refusal;
    // The number in the message table of this kind of form, 0 when the voucher passes. The same
    // number can mean another text for another kind.
    int message;
    // The box the refusal points to, None when the voucher passes.
    VoucherBox box;
};

// Turns the texts of a row into the input of the check. The values for `fields` are given by
// position, so their order has to follow that structure.
VoucherFormInput inputOf(const FormCase &c)
{
    VoucherFormInput in;
    in.fields = {c.kind,
                 money(c.debits),
                 money(c.credits),
                 c.payMethod,
                 QString::fromLatin1(c.checkId),
                 c.checkDate,
                 QString::fromLatin1(c.bank)};
    in.saved = c.saved;
    in.storedDebits = money(c.storedDebits);
    in.storedCredits = money(c.storedCredits);
    in.billDues = money(c.dues);
    in.cap = money(c.cap);
    in.cashOfDate = money(c.cash);
    in.date = c.date;
    in.storedDate = c.storedDate;
    return in;
}

// A day in the middle of a month, so that D + 1 is still a real date, 20260116.
constexpr int D = 20260115;

// A voucher can break several rules at once, and the first one in the screen's order decides. The
// row with 500 on a due of 146 and an empty cheque expects the cheque message, not the amount
// message.
TEST(VoucherFormRules, ChecksInTheScreensOrderWithEachFormsMessage)
{
    using B = VoucherBox;
    // The draw rows follow their own rule. With 100 in cash, raising a stored 300 to 350 is
    // refused, though the difference is just 50. Lowering it to 250 on the same day passes without
    // asking for cash, but 250 moved to the next day is measured against the 100 again and
    // refused.
    const FormCase cases[] = {
        // what, kind, debits, credits, pay, cheque no., date, bank, saved, stored D/C, dues, cap, cash, date, stored date
        {"the whole due", 0, "0", "146", 0, "", 0, "", false, "0", "0", "146", "-1", "0", D, 0, MoneyRefusal::None, 0,
         B::None},
        {"above the due", 0, "0", "147", 0, "", 0, "", false, "0", "0", "146", "-1", "0", D, 0,
         MoneyRefusal::AmountTooHigh, 6, B::Amount},
        {"nothing", 0, "0", "0", 0, "", 0, "", false, "0", "0", "146", "-1", "0", D, 0, MoneyRefusal::IncorrectAmount,
         2, B::Amount},
        {"above the cap", 0, "0", "60", 0, "", 0, "", false, "0", "0", "146", "50", "0", D, 0,
         MoneyRefusal::AmountTooHigh, 6, B::Amount},
        {"paid invoice lowered", 0, "0", "60", 0, "", 0, "", true, "0", "100", "0", "-1", "0", D, D, MoneyRefusal::None,
         0, B::None},
        {"paid invoice kept", 0, "0", "100", 0, "", 0, "", true, "0", "100", "0", "-1", "0", D, D, MoneyRefusal::None,
         0, B::None},
        {"paid invoice raised", 0, "0", "100.01", 0, "", 0, "", true, "0", "100", "0", "-1", "0", D, D,
         MoneyRefusal::AmountTooHigh, 6, B::Amount},
        {"cheque without bank", 0, "0", "10", 1, "77", 20260301, "", false, "0", "0", "146", "-1", "0", D, 0,
         MoneyRefusal::ChequeInfo, 3, B::ChequeId},
        {"cheque without number", 0, "0", "10", 1, " ", 20260301, "Bank", false, "0", "0", "146", "-1", "0", D, 0,
         MoneyRefusal::ChequeInfo, 3, B::ChequeId},
        {"cheque on 31 February", 0, "0", "10", 1, "77", 20260231, "Bank", false, "0", "0", "146", "-1", "0", D, 0,
         MoneyRefusal::ChequeInfo, 3, B::ChequeId},
        {"cheque complete", 0, "0", "10", 1, "77", 20260228, "Bank", false, "0", "0", "146", "-1", "0", D, 0,
         MoneyRefusal::None, 0, B::None},
        {"card without number", 0, "0", "10", 2, "", 0, "", false, "0", "0", "146", "-1", "0", D, 0, MoneyRefusal::None,
         0, B::None},
        {"cheque checked before the due", 0, "0", "500", 1, "", 0, "", false, "0", "0", "146", "-1", "0", D, 0,
         MoneyRefusal::ChequeInfo, 3, B::ChequeId},
        {"refund of the overpaid", 1, "30", "0", 0, "", 0, "", false, "0", "0", "30", "-1", "0", D, 0,
         MoneyRefusal::None, 0, B::None},
        {"refund above it", 1, "40", "0", 0, "", 0, "", false, "0", "0", "30", "-1", "0", D, 0,
         MoneyRefusal::AmountTooHigh, 6, B::Amount},
        {"saved refund lowered", 1, "20", "0", 0, "", 0, "", true, "30", "0", "0", "-1", "0", D, D, MoneyRefusal::None,
         0, B::None},
        {"saved refund raised", 1, "30.01", "0", 0, "", 0, "", true, "30", "0", "0", "-1", "0", D, D,
         MoneyRefusal::AmountTooHigh, 6, B::Amount},
        {"adjust both empty", 2, "0", "0", 0, "", 0, "", false, "0", "0", "0", "-1", "0", D, 0,
         MoneyRefusal::DebitsOrCredits, 2, B::Debits},
        {"adjust both set", 2, "5", "5", 0, "", 0, "", false, "0", "0", "0", "-1", "0", D, 0,
         MoneyRefusal::DebitsOrCredits, 2, B::Debits},
        {"adjust one side", 2, "50", "0", 0, "", 0, "", false, "0", "0", "0", "-1", "0", D, 0, MoneyRefusal::None, 0,
         B::None},
        {"deposit nothing", 3, "0", "0", 0, "", 0, "", false, "0", "0", "0", "-1", "0", D, 0,
         MoneyRefusal::IncorrectAmount, 2, B::Amount},
        {"draw above the cash", 4, "500", "0", 0, "", 0, "", false, "0", "0", "0", "-1", "400", D, 0,
         MoneyRefusal::NotEnoughCash, 1, B::Amount},
        {"draw all the cash", 4, "400", "0", 0, "", 0, "", false, "0", "0", "0", "-1", "400", D, 0, MoneyRefusal::None,
         0, B::None},
        {"draw nothing", 4, "0", "0", 0, "", 0, "", false, "0", "0", "0", "-1", "400", D, 0,
         MoneyRefusal::IncorrectAmount, 2, B::Amount},
        // The old 300 still counts as drawn in the cash of its date.
        {"saved draw raised", 4, "350", "0", 0, "", 0, "", true, "300", "0", "0", "-1", "100", D, D,
         MoneyRefusal::NotEnoughCash, 1, B::Amount},
        {"saved draw lowered", 4, "250", "0", 0, "", 0, "", true, "300", "0", "0", "-1", "100", D, D,
         MoneyRefusal::None, 0, B::None},
        {"saved draw lowered to another day", 4, "250", "0", 0, "", 0, "", true, "300", "0", "0", "-1", "100", D + 1, D,
         MoneyRefusal::NotEnoughCash, 1, B::Amount},
    };
    // The checks are EXPECTs that print the row's name, so one wrong row does not hide the results
    // of the rows after it.
    for (const FormCase &c : cases) {
        const VoucherCheck check = CheckVoucherForm(inputOf(c));
        EXPECT_EQ(check.refusal, c.refusal) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
        EXPECT_EQ(check.box, c.box) << c.what;
    }
}

// Message numbers belong to a kind of form and cannot be carried to another: the text for a
// deleted record is number 5 when collecting and adjusting, but number 3 for deposits and draws.
TEST(VoucherFormRules, EachFormsMessagesAndTexts)
{
    struct Case
    {
        int kind;
        int number;
        const char *english;
    };
    const Case cases[] = {
        {0, 1, "Name_e"},
        {0, 2, "Incorrect amount of money."},
        {0, 3, "Please enter all cheque information correctly."},
        {0, 4, "Please enter credit card information correctly."},
        {0, 5, "This record has been deleted."},
        {0, 6, "The amount paid is greater than required amount."},
        {1, 6, "The amount paid is greater than required amount."},
        {2, 2, "Please enter debits or credits correctly but not both of them."},
        {2, 5, "This record has been deleted."},
        {3, 2, "Incorrect amount of money."},
        {3, 3, "This record has been deleted."},
        {4, 1, "Not enough cash to draw."},
        {4, 2, "Incorrect amount of money."},
        {4, 3, "This record has been deleted."},
    };
    for (const Case &c : cases) {
        const TxBiStrings table = VoucherMessages(c.kind);
        // The second argument picks the language: false gives the English text, true the Arabic
        // one.
        EXPECT_EQ(table.GetString(c.number, false), QString::fromLatin1(c.english)) << c.kind << " " << c.number;
        // The Arabic text is checked for presence alone, so its wording may change without
        // breaking this test.
        EXPECT_FALSE(table.GetString(c.number, true).isEmpty());
    }
    // Entry 1 of the collecting table holds Name_e and Name_a as its two texts; the messages a
    // user reads start at 2.
    EXPECT_EQ(VoucherMessages(0).GetString(1, true), QStringLiteral("Name_a"));
    // A negative amount is refused while it is typed, before the form's own check runs. All five
    // kinds answer 2, which in the tables listed above is the message about a wrong amount.
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_EQ(NegativeAmountMessage(kind), 2) << kind;
    // The lookup goes by message number, not by position: the deposit table starts at 2, so number
    // 1 is not found and gives -1.
    EXPECT_EQ(VoucherMessages(3).IndexOfID(1), -1);
    EXPECT_EQ(VoucherMessages(4).Count(), 3);

    // The whole text is compared, line break included. Number 0, used for a new voucher, is put
    // into the condition like any other number.
    EXPECT_EQ(VoucherSql(0, 12), QStringLiteral("Select * From Vouchers\r\nWhere (Trans_type=0) And (Trans_id = 12)"));
    EXPECT_EQ(VoucherSql(4, 0), QStringLiteral("Select * From Vouchers\r\nWhere (Trans_type=4) And (Trans_id = 0)"));
    // For a refund the due is turned round, so that money paid beyond the net comes out positive:
    // with a net of 100 and 130 paid, -(100 - 130) gives 30 to pay back. Spaces count in the
    // comparison, so reformatting the query breaks it.
    EXPECT_TRUE(
        VoucherBillSql(1, 1, 7).contains(QStringLiteral("- (Total_cost - Co_disc - Pat_disc   - Amount) As Dues")));
    EXPECT_TRUE(VoucherBillSql(0, 2, 7).contains(QStringLiteral("(Bills_a.Bill_type = 2) And (Bills_a.Bill_id = 7)")));
    EXPECT_EQ(BillInfoText(1, QStringLiteral("Normal patient"), 44), QStringLiteral("Normal patient (44)"));
    // Bill type 0 stands for no bill, so the text stays empty even when a name and a number are
    // passed.
    EXPECT_EQ(BillInfoText(0, QStringLiteral("x"), 44), QString());

    EXPECT_EQ(VoucherScreenOf(0).screenKey, QStringLiteral("Voucher_Collect"));
    // Collecting and refunding share one bill provider, while adjusting has its own, so a change
    // to the shared one reaches two screens.
    EXPECT_EQ(VoucherScreenOf(0).billProvider, QStringLiteral("Voucher_CollectBill"));
    EXPECT_EQ(VoucherScreenOf(1).billProvider, QStringLiteral("Voucher_CollectBill"));
    EXPECT_EQ(VoucherScreenOf(2).billProvider, QStringLiteral("Voucher_AdjustBills"));
    // A deposit has no patient part on its screen.
    EXPECT_FALSE(VoucherScreenOf(3).patient);
    // The draw screen is marked to refuse opening silently; the adjusting screen is not.
    EXPECT_TRUE(VoucherScreenOf(4).silentOpenRefusal);
    EXPECT_FALSE(VoucherScreenOf(2).silentOpenRefusal);
}

// The boxes depend on the kind of voucher as well as on the pay method: a card opens the number
// and card type boxes when collecting, but none when refunding.
TEST(VoucherFormRules, PayMethodOpensItsBoxes)
{
    struct Case
    {
        int kind, payMethod;
        // Whether each box is open: number, cheque date, bank and card type. The number box serves
        // both cheques and cards.
        bool number, chequeDate, bank, card;
    };
    // The last two rows ask for a cheque on an adjustment and on a draw, and expect all boxes to
    // stay closed.
    const Case cases[] = {
        {0, 0, false, false, false, false}, {0, 1, true, true, true, false},    {0, 2, true, false, false, true},
        {1, 0, false, false, false, false}, {1, 1, true, true, true, false},    {1, 2, false, false, false, false},
        {2, 1, false, false, false, false}, {4, 1, false, false, false, false},
    };
    for (const Case &c : cases) {
        const PayMethodBoxes b = PayMethodBoxesOf(c.kind, c.payMethod);
        EXPECT_EQ(b.number, c.number) << c.kind << " " << c.payMethod;
        EXPECT_EQ(b.chequeDate, c.chequeDate) << c.kind << " " << c.payMethod;
        EXPECT_EQ(b.bank, c.bank) << c.kind << " " << c.payMethod;
        EXPECT_EQ(b.cardType, c.card) << c.kind << " " << c.payMethod;
    }
}

// The mode changes the comparison between the net and the amount paid; the condition on the
// customer and on deleted bills comes before it.
TEST(SelectBillRules, QueryByModeAndTheSidesOfADue)
{
    const QString due = SelectBillSql(BillsDue, Currency(1001));
    // The tab after And is part of the expected text, so it must be kept when the query is laid
    // out anew.
    EXPECT_TRUE(due.contains(QStringLiteral("Where (Cust_id = 1001) And\t(Deleted = 0) ")));
    EXPECT_TRUE(due.contains(QStringLiteral("And (Total_cost - Co_disc - Pat_disc  > Amount) ")));
    // Bills are sorted by their real day, computed from the date and its adjustment, and then by
    // time, newest first. Sorting by the raw number would tear apart dates kept in two calendars,
    // since 14470728 is smaller than 20260115 for the same day.
    EXPECT_TRUE(
        due.endsWith(QStringLiteral("Order By ")
                     + days::RealDaySql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")})
                     + QStringLiteral(" DESC, Bills_a.Bill_time DESC; ")));
    EXPECT_TRUE(SelectBillSql(BillsOverpaid, Currency(5)).contains(QStringLiteral("Pat_disc  < Amount")));
    // A mode outside the known ones applies no comparison at all, so the query lists bills whether
    // they are due, settled or overpaid.
    const QString all = SelectBillSql(7, Currency(5));
    EXPECT_FALSE(all.contains(QStringLiteral("Pat_disc  <")));
    EXPECT_FALSE(all.contains(QStringLiteral("Pat_disc  >")));

    // A due above zero goes to the debit side. One below zero goes to the credit side without its
    // sign, so -30.5 gives credits of 30.5 and debits of 0. Zero leaves both sides empty.
    EXPECT_EQ(SidesOfDue(money("146")).debits, money("146"));
    EXPECT_EQ(SidesOfDue(money("146")).credits, Currency());
    EXPECT_EQ(SidesOfDue(money("-30.5")).credits, money("30.5"));
    EXPECT_EQ(SidesOfDue(money("-30.5")).debits, Currency());
    EXPECT_EQ(SidesOfDue(Currency()).debits, Currency());
    EXPECT_EQ(SidesOfDue(Currency()).credits, Currency());
}

} // namespace

#include "client/finance/Daily_TransRules.h"
#include "client/finance/Remaining_ReceivablesRules.h"

namespace {

// The step works on real days, not on the number: one day before 20260301 is 20260228, and
// 20240301 steps back to the 29th because 2024 is a leap year.
TEST(DailyTransRules, DayStepsOfTheWorkingCalendar)
{
    struct Case
    {
        int date, step, expected;
    };
    // A start that is no day, such as 20260231, answers 0 instead of a guessed neighbour. The last
    // row is a Hijri date and stays in that calendar.
    const Case cases[] = {
        {20260301, -1, 20260228}, {20240301, -1, 20240229}, {20261231, 1, 20270101},
        {20260115, 1, 20260116},  {20260231, 1, 0},         {14410506, 1, 14410507},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StepShownDay(c.date, c.step), c.expected) << c.date << " " << c.step;
    // The first of a Hijri month steps back to the last day of the month
    // before, and forward again.
    const int last = StepShownDay(14410501, -1);
    // Dividing by 100 drops the day and leaves year and month, so the step must land in month 04
    // of 1441.
    EXPECT_EQ(last / 100, 144104);
    // A Hijri month has 29 or 30 days, so the test accepts either length and lets the step forward
    // below prove that no day was skipped.
    EXPECT_GE(last % 100, 29);
    EXPECT_EQ(StepShownDay(last, 1), 14410501);
}

// The list query and the totals share the condition built by VouchersOfDay, so both mean the same
// day whichever calendar the date was given in.
TEST(DailyTransRules, QueryTotalsAndTexts)
{
    // The day's vouchers in either calendar, each read with its adjustment.
    const QString sql = DailyTransSql(20260115, 0);
    // The first argument is a prefix for the column names. The list query joins other tables and
    // needs `Vouchers.`, while the totals pass an empty prefix.
    const QString day = VouchersOfDay(QStringLiteral("Vouchers."), 20260115, 0);
    EXPECT_TRUE(sql.contains(QStringLiteral("Where\r\n    ") + day));
    EXPECT_TRUE(day.contains(QStringLiteral("Vouchers.Trans_date = 20260115")));
    // The Hijri form of the same day is tied to its adjustment, because a Hijri number names a
    // real day only together with it.
    EXPECT_TRUE(day.contains(QStringLiteral("(Vouchers.Trans_date = 14470728 And Vouchers.iAdjust = 1)")))
        << day.toStdString();
    // A date that is no day has no counterpart in the other calendar, so the condition falls back
    // to comparing the number as it stands.
    EXPECT_EQ(VouchersOfDay({}, 14480830, 0), QStringLiteral("(Trans_date = 14480830)")) << "no day: as typed";
    EXPECT_TRUE(sql.contains(QStringLiteral("VoucherTypes.Name_e AS TransTypeE")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("Order By Vouchers.Trans_Time DESC")));
    EXPECT_FALSE(sql.contains(QStringLiteral("Deleted = 0"))) << "deleted vouchers are listed";
    // The totals leave deleted vouchers out although the list shows them, so a deleted voucher can
    // be seen in the journal without counting in its sums.
    EXPECT_EQ(DayTotalsCriteria(14470728, 1), VouchersOfDay({}, 14470728, 1) + QStringLiteral("and (Deleted = 0)"));
    // Asking with the Hijri date or with the Gregorian one has to produce the identical text, not
    // just the same rows.
    EXPECT_EQ(VouchersOfDay({}, 14470728, 1), VouchersOfDay({}, 20260115, 0)) << "the same real day";
    // A cashier closing the day reads the halalas: 103.50 never shows as 104.
    const struct
    {
        const char *amount;
        const char *shown;
    } days[] = {
        {"1234567", "1,234,567.00"}, {"103.5", "103.50"}, {"218.5", "218.50"}, {"0.05", "0.05"}, {"0", "0.00"},
        {"-12.345", "-12.35"},
    };
    // Two places are always shown and a third is rounded half away from zero: -12.345 becomes
    // -12.35. The amounts are parsed from text so that this half is exact.
    for (const auto &d : days)
        EXPECT_EQ(DayAmountText(*Currency::parse(QString::fromLatin1(d.amount))), QString::fromLatin1(d.shown))
            << d.amount;
    // The label brings its own equals sign; the function adds the leading space and the space
    // before the number.
    EXPECT_EQ(RecordCountText(QStringLiteral("Record count ="), 2), QStringLiteral(" Record count = 2"));
    EXPECT_EQ(DeleteQuestionText(QStringLiteral("Attempt to delete this transaction:"),
                                 QStringLiteral("Collecting slip"), 12),
              QStringLiteral("Attempt to delete this transaction: Collecting slip 12"));
}

TEST(RemainingReceivablesRules, OrdersSearchAndTotals)
{
    // An ASSERT, because the lines below read entry 3 and must not run on a shorter list.
    ASSERT_EQ(ReceivablesOrders().size(), 4);
    EXPECT_EQ(ReceivablesOrders()[0].order, QStringLiteral("Cust_name"));
    // Largest remaining amount first, with the name deciding between equal amounts.
    EXPECT_EQ(ReceivablesOrders()[3].order, QStringLiteral("[Debits]-[Credits] Desc, Cust_name"));
    EXPECT_TRUE(ReceivablesSql(QStringLiteral("Cust_name")).endsWith(QStringLiteral("order by   Cust_name")));
    // Customers with nothing on either side are left out, whatever order is asked for.
    EXPECT_TRUE(ReceivablesSql(QStringLiteral("x")).contains(QStringLiteral("not( (  Debits =0) and (Credits=0))")));

    struct Case
    {
        const char *typed;
        bool rightToLeft;
        const char *criteria;
    };
    // The typed text becomes the start of a Like pattern. A quote is doubled so that it cannot end
    // the SQL string, a typed % is wrapped as [%] to match itself, and a typed * becomes the
    // wildcard %. The Arabic row also switches the searched column from Cust_name_e to Cust_name.
    const Case cases[] = {
        {"Ahmad", false, "(Cust_name_e Like 'Ahmad%') And (Debits > Credits)"},
        {"O'Brien", false, "(Cust_name_e Like 'O''Brien%') And (Debits > Credits)"},
        {"50%", false, "(Cust_name_e Like '50[%]%') And (Debits > Credits)"},
        {"a*b", false, "(Cust_name_e Like 'a%b%') And (Debits > Credits)"},
        {"سعيد", true, "(Cust_name Like 'سعيد%') And (Debits > Credits)"},
    };
    // Read as UTF-8 because one row holds Arabic letters, which Latin-1 would turn into other
    // characters.
    for (const Case &c : cases)
        EXPECT_EQ(ReceivablesFindCriteria(QString::fromUtf8(c.typed), c.rightToLeft), QString::fromUtf8(c.criteria))
            << c.typed;

    // The total is followed by a space, which is part of the expected text.
    EXPECT_EQ(DuesTotalText(QStringLiteral("Total dues:"), Currency(450)), QStringLiteral("Total dues: 450.00 "));
    EXPECT_EQ(DuesTotalText(QStringLiteral("Total dues:"), *Currency::parse(u"1234.25")),
              QStringLiteral("Total dues: 1,234.25 "));
    EXPECT_EQ(DuesTotalText(QStringLiteral("Total dues:"), *Currency::parse(u"115.5")),
              QStringLiteral("Total dues: 115.50 "));
    // A count gets the thousands separator but neither decimals nor a trailing space.
    EXPECT_EQ(RecordsText(QStringLiteral("Total records:"), 1200), QStringLiteral("Total records: 1,200"));
}

} // namespace
