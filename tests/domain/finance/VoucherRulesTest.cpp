// The voucher kinds: their effects on both ledgers and on the invoice's paid
// amount, an edit as the old effect out and the new one in, the checks
// before saving, an edit's own amount left out of its invoice's limits, and
// the refusal messages.
#include "domain/finance/VoucherRules.h"

#include <gtest/gtest.h>

using namespace finance;

namespace {

// One row of the effects table: the voucher's kind, amounts and pay method go in, the rest is
// expected. The amounts are whole currency units, turned into Currency when compared. The two
// flags tell which ledgers the voucher touches at all.
struct EffectCase
{
    int kind;
    int debits, credits, payMethod;
    int custDebits, custCredits, cashDebits, cashCredits, billAmount;
    bool cust, cash;
};

class Effects : public ::testing::TestWithParam<EffectCase>
{};

TEST_P(Effects, OfEachKind)
{
    const EffectCase &c = GetParam();
    const VoucherEffect e = EffectOf(c.kind, c.debits, c.credits, c.payMethod);
    EXPECT_EQ(e.custDebits, Currency(c.custDebits));
    EXPECT_EQ(e.custCredits, Currency(c.custCredits));
    EXPECT_EQ(e.cashDebits, Currency(c.cashDebits));
    EXPECT_EQ(e.cashCredits, Currency(c.cashCredits));
    EXPECT_EQ(e.billAmount, Currency(c.billAmount));
    EXPECT_EQ(e.touchesCust, c.cust);
    EXPECT_EQ(e.touchesCash, c.cash);
    // An edit takes the old effect out by adding its negation, so an effect and its negation must
    // sum to zero, or repeated edits would leave a remainder in the ledgers.
    const VoucherEffect back = Negated(e);
    EXPECT_EQ(back.custCredits + e.custCredits, Currency());
    EXPECT_EQ(back.cashDebits + e.cashDebits, Currency());
    EXPECT_EQ(back.billAmount + e.billAmount, Currency());
}

// In these rows the bill amount equals customer credits less customer debits: collecting 100 gives
// +100, an outlay of 30 gives -30. The cash side mirrors the customer side, and is used when the
// pay method is Cash; a cheque or card leaves it untouched, and so does an adjustment even when
// marked Cash. Deposit and Draw skip the customer and the invoice, and swap sides: a deposit's
// credits of 1000 become cash debits of 1000.
INSTANTIATE_TEST_SUITE_P(Table, Effects,
                         ::testing::Values(EffectCase{Collecting, 0, 100, Cash, 0, 100, 100, 0, 100, true, true},
                                           EffectCase{Collecting, 0, 100, Cheque, 0, 100, 0, 0, 100, true, false},
                                           EffectCase{Outlay, 30, 0, Cash, 30, 0, 0, 30, -30, true, true},
                                           EffectCase{Outlay, 30, 0, CreditCard, 30, 0, 0, 0, -30, true, false},
                                           EffectCase{Adjustment, 50, 0, Cash, 50, 0, 0, 0, -50, true, false},
                                           EffectCase{Adjustment, 0, 30, Cash, 0, 30, 0, 0, 30, true, false},
                                           EffectCase{Deposit, 0, 1000, Cash, 0, 0, 1000, 0, 0, false, true},
                                           EffectCase{Draw, 400, 0, Cash, 0, 0, 0, 400, 0, false, true}));

// One row of the checks table. The text is printed when the row fails, since the generated test
// names are just index numbers.
struct CheckCase
{
    const char *what;
    VoucherFields voucher;
    VoucherLimits limits;
    MoneyRefusal refusal;
};

class Checks : public ::testing::TestWithParam<CheckCase>
{};

// A voucher gets a single refusal, the one CheckVoucher reports for it, so a row expecting a later
// check must pass the earlier ones.
TEST_P(Checks, InTheScreensOrder)
{
    const CheckCase &c = GetParam();
    EXPECT_EQ(CheckVoucher(c.voucher, c.limits), c.refusal) << c.what;
}

// Builds a voucher by position, so the order here must match the declaration of VoucherFields. The
// defaults describe a plain cash voucher with no cheque details.
VoucherFields fields(int kind, int debits, int credits, int payMethod = Cash, const char *checkId = "",
                     int checkDate = 0, const char *bank = "")
{
    return {kind, debits, credits, payMethod, QString::fromUtf8(checkId), checkDate, QString::fromUtf8(bank)};
}

// A cap of -1 means no cap: with it, 150 may be collected against 150 due. Cash matters to draws
// and overpaid to refunds, so other rows leave them at 0.
VoucherLimits limits(int due, int overpaid = 0, int cap = -1, int cash = 0)
{
    return {due, overpaid, cap, cash};
}

// A collection is held to both the due amount and the cap: 100 fits 150 due but not a cap of 90. A
// refund is held to what was overpaid, so with 30 overpaid 30 passes and 40 does not. A cheque
// needs a bank and a date that exists in its calendar: 14450130 passes, while 14450230 fails
// because that month has 29 days. An adjustment needs exactly one positive side. Limits are
// inclusive, as drawing 400 out of 400 shows.
INSTANTIATE_TEST_SUITE_P(
    Table, Checks,
    ::testing::Values(
        CheckCase{"collect what is due", fields(Collecting, 0, 150), limits(150), MoneyRefusal::None},
        CheckCase{"collect more", fields(Collecting, 0, 200), limits(150), MoneyRefusal::AmountTooHigh},
        CheckCase{"collect nothing", fields(Collecting, 0, 0), limits(150), MoneyRefusal::IncorrectAmount},
        CheckCase{"collect above the cap", fields(Collecting, 0, 100), limits(150, 0, 90), MoneyRefusal::AmountTooHigh},
        CheckCase{"cheque without bank", fields(Collecting, 0, 10, Cheque, "77", 20240301), limits(150),
                  MoneyRefusal::ChequeInfo},
        CheckCase{"cheque with a wrong date", fields(Collecting, 0, 10, Cheque, "77", 20241301, "Bank"), limits(150),
                  MoneyRefusal::ChequeInfo},
        CheckCase{"cheque maturing on a day that does not exist",
                  fields(Collecting, 0, 10, Cheque, "77", 20260231, "Bank"), limits(150), MoneyRefusal::ChequeInfo},
        CheckCase{"cheque maturing on the 30th of a Hijri month of 30 days",
                  fields(Collecting, 0, 10, Cheque, "77", 14450130, "Bank"), limits(150), MoneyRefusal::None},
        CheckCase{"cheque maturing on 30 Safar, which has 29 days",
                  fields(Collecting, 0, 10, Cheque, "77", 14450230, "Bank"), limits(150), MoneyRefusal::ChequeInfo},
        CheckCase{"complete cheque", fields(Collecting, 0, 10, Cheque, "77", 14450101, "Bank"), limits(150),
                  MoneyRefusal::None},
        CheckCase{"card without number", fields(Collecting, 0, 10, CreditCard), limits(150), MoneyRefusal::None},
        CheckCase{"refund what was overpaid", fields(Outlay, 30, 0), limits(-30, 30), MoneyRefusal::None},
        CheckCase{"refund more", fields(Outlay, 40, 0), limits(-30, 30), MoneyRefusal::AmountTooHigh},
        CheckCase{"adjust one side", fields(Adjustment, 50, 0), limits(0), MoneyRefusal::None},
        CheckCase{"adjust both sides", fields(Adjustment, 50, 10), limits(0), MoneyRefusal::DebitsOrCredits},
        CheckCase{"adjust neither", fields(Adjustment, 0, 0), limits(0), MoneyRefusal::DebitsOrCredits},
        CheckCase{"adjust negative", fields(Adjustment, -5, 0), limits(0), MoneyRefusal::DebitsOrCredits},
        CheckCase{"deposit nothing", fields(Deposit, 0, 0), limits(0), MoneyRefusal::IncorrectAmount},
        CheckCase{"draw above the cash", fields(Draw, 500, 0), limits(0, 0, -1, 400), MoneyRefusal::NotEnoughCash},
        CheckCase{"draw all the cash", fields(Draw, 400, 0), limits(0, 0, -1, 400), MoneyRefusal::None},
        CheckCase{"negative collection", fields(Collecting, 0, -1), limits(150), MoneyRefusal::IncorrectAmount}),
    [](const auto &info) { return std::to_string(info.index); });

// An edit's stored amount has already left the cash. Keeping or lowering it on the same day takes
// nothing more out, so the limit becomes the new amount itself: with 100 in cash, 300 lowered to
// 250 gives a limit of 250. Raising it, or moving it to another day, falls back to the cash at
// hand: 350 against 100 is refused, and so is 250 on the next day.
TEST(VoucherRules, TheCashADrawMayTake)
{
    struct Case
    {
        const char *what;
        int cash;
        bool edit;
        int storedDate, stored, date, debits;
        int limit;
    };
    const Case cases[] = {
        {"new draw", 400, false, 0, 0, 20260110, 500, 400},
        {"raised: the old 300 still counts as drawn", 100, true, 20260110, 300, 20260110, 350, 100},
        {"lowered on its day", 100, true, 20260110, 300, 20260110, 250, 250},
        {"kept on its day", 0, true, 20260110, 300, 20260110, 300, 300},
        {"lowered onto another day", 100, true, 20260110, 300, 20260111, 250, 100},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DrawCashLimit(c.cash, c.edit, c.storedDate, c.stored, c.date, c.debits), Currency(c.limit)) << c.what;
        VoucherFields draw;
        draw.kind = Draw;
        draw.debits = c.debits;
        // The limit is fed into the real check, so the two functions are shown to agree. The other
        // limits are neutral: nothing due, nothing overpaid and no cap.
        EXPECT_EQ(
            CheckVoucher(draw, {0, 0, -1, DrawCashLimit(c.cash, c.edit, c.storedDate, c.stored, c.date, c.debits)}),
            c.debits <= c.limit ? MoneyRefusal::None : MoneyRefusal::NotEnoughCash)
            << c.what;
    }
}

TEST(VoucherRules, AnEditMayKeepOrLowerItsOwnAmountOnTheInvoice)
{
    // An invoice of net 100: `paid` is its stored paid amount, `stored` the
    // saved voucher's own amount (0 for a new one), `amount` what it is to be.
    struct Case
    {
        const char *what;
        int kind, paid, stored, amount;
        MoneyRefusal refusal;
    };
    const Case cases[] = {
        {"new collection of all that is due", Collecting, 50, 0, 50, MoneyRefusal::None},
        {"new collection above the due", Collecting, 50, 0, 51, MoneyRefusal::AmountTooHigh},
        {"saved collection of the whole net kept", Collecting, 100, 100, 100, MoneyRefusal::None},
        {"saved collection lowered", Collecting, 100, 100, 60, MoneyRefusal::None},
        {"saved collection raised past the net", Collecting, 100, 100, 101, MoneyRefusal::AmountTooHigh},
        {"new refund of all that was overpaid", Outlay, 130, 0, 30, MoneyRefusal::None},
        {"new refund above the overpaid", Outlay, 130, 0, 31, MoneyRefusal::AmountTooHigh},
        {"saved refund kept", Outlay, 100, 30, 30, MoneyRefusal::None},
        {"saved refund raised", Outlay, 100, 30, 31, MoneyRefusal::AmountTooHigh},
    };
    for (const Case &c : cases) {
        // A collection's amount sits on the credit side and a refund's on the debit side, so this
        // flag picks the side for both the stored and the new amount.
        const bool collecting = c.kind == Collecting;
        // The saved voucher's own share of the paid amount: +100 for a stored collection of 100,
        // -30 for a stored refund of 30, and 0 for a new voucher.
        const VoucherEffect own = EffectOf(c.kind, collecting ? 0 : c.stored, collecting ? c.stored : 0, Cash);
        // This local hides the helper function of the same name for the rest of the loop body.
        VoucherLimits limits;
        // The balance still contains the voucher being edited, so its own share is added back. A
        // stored collection of 100 on a fully paid invoice gives 0 + 100 = 100 due, so 101 is
        // refused. A stored refund of 30 with 100 paid gives 0 - 30, that is 30 overpaid, so 31 is
        // refused. Without the share, saving either one unchanged would be refused.
        SetInvoiceLimits(limits, Currency(100 - c.paid), own.billAmount);
        VoucherFields v;
        v.kind = c.kind;
        (collecting ? v.credits : v.debits) = c.amount;
        EXPECT_EQ(CheckVoucher(v, limits), c.refusal) << c.what;
    }
}

TEST(VoucherRules, KindsDatesAndMessages)
{
    // The kinds run from 0 to 4, and 5 is the first number past them.
    EXPECT_TRUE(IsVoucherKind(0));
    EXPECT_TRUE(IsVoucherKind(4));
    EXPECT_FALSE(IsVoucherKind(5));
    EXPECT_TRUE(IsPatientVoucher(Adjustment));
    EXPECT_FALSE(IsPatientVoucher(Deposit));
    // Gregorian and Hijri dates share one yyyymmdd form, told apart by the year. Zero, a year
    // before 1900 of the Gregorian range and month 00 are refused.
    EXPECT_TRUE(IsValidIntDate(20240229));
    EXPECT_TRUE(IsValidIntDate(14450930));
    EXPECT_FALSE(IsValidIntDate(0));
    EXPECT_FALSE(IsValidIntDate(18991231));
    EXPECT_FALSE(IsValidIntDate(20240001));
    // A day that exists: leap days, month ends, Hijri months of 30 days.
    EXPECT_TRUE(IsRealIntDate(20240229));
    EXPECT_FALSE(IsRealIntDate(20230229));
    // February and April ends: the 31st passes a plain 1 to 31 day check but is no day of these
    // months.
    EXPECT_FALSE(IsRealIntDate(20260231));
    EXPECT_FALSE(IsRealIntDate(20260431));
    EXPECT_TRUE(IsRealIntDate(14450930));
    EXPECT_FALSE(IsRealIntDate(14450931));
    // The dates a money save stores are real days: Sha'ban 1448 has 29.
    EXPECT_FALSE(IsValidIntDate(20260230));
    EXPECT_FALSE(IsValidIntDate(14480830));
    EXPECT_TRUE(IsValidIntDate(14480829));

    // Every refusal a screen can show has both texts and a name that reads back.
    for (int i = int(MoneyRefusal::RecordChanged); i < int(MoneyRefusal::BadRequest); ++i) {
        // Casting every number of the range relies on the refusals being numbered without gaps.
        // The bounds leave out values before RecordChanged, and BadRequest itself.
        const auto code = MoneyRefusal(i);
        EXPECT_FALSE(MoneyRefusalText(code, false).isEmpty()) << i;
        EXPECT_FALSE(MoneyRefusalText(code, true).isEmpty()) << i;
        // The name must lead back to the same refusal, so two refusals sharing a name would fail
        // here.
        EXPECT_EQ(MoneyRefusalFromName(MoneyRefusalName(code)), code);
    }
    EXPECT_EQ(MoneyRefusalText(MoneyRefusal::AmountTooHigh, false),
              QStringLiteral("The amount paid is greater than required amount."));
    // An unknown name is not an error of its own: it reads as BadRequest.
    EXPECT_EQ(MoneyRefusalFromName(QStringLiteral("NoSuchReason")), MoneyRefusal::BadRequest);
}

} // namespace
