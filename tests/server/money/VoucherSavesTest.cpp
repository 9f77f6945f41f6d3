// Every voucher kind saved and edited, with its postings, its cash checks
// and the rights of its screens.
#include "tests/server/money/MoneySavesFixture.h"

using namespace billing;
using namespace moneysavestest;
using finance::MoneyRefusal;

namespace {

// Saves vouchers through the money server's SaveVoucher and checks the answers against the
// invoice, the patient's ledger and the month's cash ledger. The tests start from one cash invoice
// of 200, so bill 1 of type CashBill is what the patient vouchers pay, adjust or refund. A voucher
// goes in without a stamp when it is new, and with the stored row's stamp when it is edited. Steps
// inside a test build on each other: the amount accepted next depends on what was saved before.
class VoucherSaves : public MoneySavesTest
{
protected:
    void SetUp() override
    {
        MoneySavesTest::SetUp();
        // Set before the invoice is saved, so that the due amount is exactly 200 and the sums
        // below hold.
        setTaxRatio(0);
        InvoiceSaveRequest r = newCash();
        r.lines = {insert(ServiceA, 200, 1, 0, 0)}; // 200 due, no VAT
        save(r);
    }
    // Without a stamp the voucher is saved as new; with one it is an edit, and the stamp tells the
    // server which state of the row the edit started from.
    finance::VoucherSaveAnswer saveVoucher(const finance::VoucherRecord &v,
                                           std::optional<finance::VoucherStamp> original = {})
    {
        return saves().SaveVoucher({v, original, Currency(-1)});
    }
    // The transId stays unset, so a test that edits a voucher or types its own number has to fill
    // it in.
    static finance::VoucherRecord voucher(int kind, Currency debits, Currency credits, int payMethod = finance::Cash)
    {
        finance::VoucherRecord v;
        v.transType = kind;
        v.transDate = March10;
        v.billType = finance::IsPatientVoucher(kind) ? CashBill : 0;
        v.billId = finance::IsPatientVoucher(kind) ? 1 : 0;
        v.debits = debits;
        v.credits = credits;
        v.payMethod = payMethod;
        return v;
    }
    // Reads the row as it is stored now, so call it after the last save that changed the voucher.
    // The result is filled by position: the order of the selected columns must follow that of the
    // stamp's fields.
    finance::VoucherStamp stampOf(int kind, int id)
    {
        const auto v = exec("Select Trans_date, Cust_id, Debits, Credits, Pay_method, Deleted From Vouchers Where "
                            "Trans_type = ? And Trans_id = ?",
                            {kind, id})
                           .rows.value(0);
        return {v.value(0).toInt(),
                money(v.value(1)).units(),
                money(v.value(2)),
                money(v.value(3)),
                v.value(4).toInt(),
                v.value(5).toBool(),
                {}};
    }
    // The bill's voucher credits less its debits: 100 after collecting 100, -50 after a debit
    // adjustment of 50.
    Currency amount() { return stamp(CashBill, 1).amount; }
    // Month 3 is the month of March10, the date voucher() gives; money coming into the box is a
    // debit, money leaving it a credit.
    Currency cashDebits() { return money(value("Select Trans_debits From Cash_ledger Where Month_id = 3")); }
    Currency cashCredits() { return money(value("Select Trans_credits From Cash_ledger Where Month_id = 3")); }
};

TEST_F(VoucherSaves, CollectingEditedFromCashHundredToSixtyThenToCheque)
{
    const auto first = saveVoucher(voucher(finance::Collecting, {}, 100));
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_EQ(first.transId, 1);
    EXPECT_EQ(first.custId, Patient);
    EXPECT_EQ(amount(), Currency(100));
    EXPECT_EQ(custMonth(Patient).second, Currency(100));
    EXPECT_EQ(cashDebits(), Currency(100));

    finance::VoucherRecord sixty = voucher(finance::Collecting, {}, 60);
    // The number together with the stamp makes this an edit: 60 replaces the 100 instead of adding
    // up to 160.
    sixty.transId = 1;
    // The 0 has to be the value of finance::Collecting, or the query would not find this voucher.
    ASSERT_TRUE(saveVoucher(sixty, stampOf(0, 1)).ok());
    EXPECT_EQ(amount(), Currency(60));
    EXPECT_EQ(custMonth(Patient).second, Currency(60));
    EXPECT_EQ(totals(Patient), std::make_pair(Currency(140), Currency()));
    EXPECT_EQ(cashDebits(), Currency(60));

    finance::VoucherRecord cheque = sixty;
    cheque.payMethod = finance::Cheque;
    cheque.checkId = QStringLiteral("77");
    cheque.checkDate = 20240401;
    cheque.checkBank = QStringLiteral("بنك");
    ASSERT_TRUE(saveVoucher(cheque, stampOf(0, 1)).ok());
    EXPECT_EQ(cashDebits(), Currency()) << "a cheque leaves the cash ledger";
    EXPECT_EQ(custMonth(Patient).second, Currency(60));

    // The edit may keep the whole due amount; more is refused.
    cheque.credits = 200;
    // With 60 already collected only 140 is open, so the voucher's own 60 must be given back
    // first: 140 + 60 = 200.
    EXPECT_TRUE(saveVoucher(cheque, stampOf(0, 1)).ok());
    cheque.credits = 201;
    EXPECT_EQ(saveVoucher(cheque, stampOf(0, 1)).refusal, MoneyRefusal::AmountTooHigh);
    // A stale stamp is refused.
    finance::VoucherStamp stale = stampOf(0, 1);
    stale.credits = 5;
    // The credits are still 201, too high as well, so this answer also shows that the stamp is
    // checked before the amount.
    EXPECT_EQ(saveVoucher(cheque, stale).refusal, MoneyRefusal::RecordChanged);
    expectLedgersAsRebuilt();
}

TEST_F(VoucherSaves, DrawAgainstTheCashOfItsDate)
{
    ASSERT_TRUE(saveVoucher(voucher(finance::Deposit, {}, 400)).ok());
    EXPECT_EQ(saveVoucher(voucher(finance::Draw, 500, {})).refusal, MoneyRefusal::NotEnoughCash);
    // Drawing exactly what is in the box is allowed; the refused 500 took nothing from it.
    const auto drawn = saveVoucher(voucher(finance::Draw, 400, {}));
    ASSERT_TRUE(drawn.ok()) << drawn.message.toStdString();
    EXPECT_EQ(cashCredits(), Currency(400));
    // Editing that draw counts its own 400 as still in the box.
    finance::VoucherRecord less = voucher(finance::Draw, 350, {});
    less.transId = drawn.transId;
    EXPECT_TRUE(saveVoucher(less, stampOf(finance::Draw, drawn.transId)).ok());
    EXPECT_EQ(cashCredits(), Currency(350));
    expectLedgersAsRebuilt();
}

TEST_F(VoucherSaves, ADrawRaisedMustFitTheCashItLeftButLoweredAlwaysFits)
{
    ASSERT_TRUE(saveVoucher(voucher(finance::Deposit, {}, 400)).ok());
    const auto drawn = saveVoucher(voucher(finance::Draw, 300, {}));
    ASSERT_TRUE(drawn.ok()) << drawn.message.toStdString();
    // 100 left in the box: the old 300 still counts as drawn for a raise.
    finance::VoucherRecord more = voucher(finance::Draw, 350, {});
    more.transId = drawn.transId;
    // The whole 350 is held against the 100 left, not just the 50 it adds to the old draw.
    EXPECT_EQ(saveVoucher(more, stampOf(finance::Draw, drawn.transId)).refusal, MoneyRefusal::NotEnoughCash);
    EXPECT_EQ(cashCredits(), Currency(300));
    finance::VoucherRecord less = voucher(finance::Draw, 250, {});
    less.transId = drawn.transId;
    // 250 is also more than the 100 left, but it is below the old 300 and so puts 50 back.
    EXPECT_TRUE(saveVoucher(less, stampOf(finance::Draw, drawn.transId)).ok());
    EXPECT_EQ(cashCredits(), Currency(250));
    expectLedgersAsRebuilt();
}

TEST_F(VoucherSaves, AdjustmentRefundAndTheirRefusals)
{
    const auto adjust = saveVoucher(voucher(finance::Adjustment, 50, {}));
    ASSERT_TRUE(adjust.ok()) << adjust.message.toStdString();
    EXPECT_EQ(custMonth(Patient), std::make_pair(Currency(250), Currency())) << "200 of the invoice, 50 adjusted";
    EXPECT_EQ(amount(), Currency(-50));
    EXPECT_EQ(value("Select Count(*) From Cash_ledger").toInt(), 0) << "no cash";
    // An adjustment goes one way, so filling both sides is refused even when they cancel out.
    EXPECT_EQ(saveVoucher(voucher(finance::Adjustment, 50, 50)).refusal, MoneyRefusal::DebitsOrCredits);

    EXPECT_EQ(saveVoucher(voucher(finance::Outlay, 10, {})).refusal, MoneyRefusal::AmountTooHigh)
        << "nothing was overpaid";
    // Collecting 250 is possible only because the adjustment raised the due amount from 200.
    ASSERT_TRUE(saveVoucher(voucher(finance::Collecting, {}, 250)).ok());
    // The credit lowers the net from 250 to 220, while 250 is paid: 30 too much.
    ASSERT_TRUE(saveVoucher(voucher(finance::Adjustment, {}, 30)).ok());
    // 30 paid beyond the net: 40 is refused, 30 refunded from the cash box.
    EXPECT_EQ(saveVoucher(voucher(finance::Outlay, 40, {})).refusal, MoneyRefusal::AmountTooHigh);
    EXPECT_TRUE(saveVoucher(voucher(finance::Outlay, 30, {})).ok());
    EXPECT_EQ(cashCredits(), Currency(30));

    finance::VoucherRecord orphan = voucher(finance::Collecting, {}, 1);
    orphan.billId = 0;
    EXPECT_EQ(saveVoucher(orphan).refusal, MoneyRefusal::SourceMissing);
    finance::VoucherRecord typed = voucher(finance::Deposit, {}, 1);
    typed.transId = 7;
    ASSERT_TRUE(saveVoucher(typed).ok());
    // Saved again without a stamp, it counts as a new voucher, and number 7 is taken.
    EXPECT_EQ(saveVoucher(typed).refusal, MoneyRefusal::VoucherIdExists);
    expectLedgersAsRebuilt();
}

TEST_F(VoucherSaves, TheRightsOfTheVoucherScreens)
{
    TzSecUsersFormPreviliges addOnly;
    addOnly.ScreenKey = QStringLiteral("Voucher_Collect");
    addOnly.CanOperate = addOnly.CanAdd = true;
    TzSecUsersFormPreviliges none;
    none.ScreenKey = QStringLiteral("Voucher_Deposit");
    // Bound after SetUp, whose invoice is saved under the fixture's own rights.
    UserRights::BindValues(&user, 0, {addOnly, none});
    const auto saved = saveVoucher(voucher(finance::Collecting, {}, 10));
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    finance::VoucherRecord edit = voucher(finance::Collecting, {}, 20);
    edit.transId = saved.transId;
    // The stamp is current and 20 is within the due 200, so the missing edit right is what refuses
    // it.
    EXPECT_EQ(saveVoucher(edit, stampOf(finance::Collecting, saved.transId)).refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(saveVoucher(voucher(finance::Deposit, {}, 10)).refusal, MoneyRefusal::NoPermission);
}

TEST_F(VoucherSaves, ARefundTheCashBoxCannotPayIsRefusedWhole)
{
    // A cheque collection puts no cash in the box; a cash refund then would
    // take the month below zero.
    finance::VoucherRecord cheque = voucher(finance::Collecting, {}, 200, finance::Cheque);
    cheque.checkId = QStringLiteral("1");
    cheque.checkDate = March10;
    cheque.checkBank = QStringLiteral("B");
    ASSERT_TRUE(saveVoucher(cheque).ok());
    // Lowers the net to 150 against 200 paid. The refund of 50 then passes the overpayment check
    // and gets as far as the cash box, which holds nothing.
    ASSERT_TRUE(saveVoucher(voucher(finance::Adjustment, {}, 50)).ok());
    // Taken after the two accepted saves, so that a difference could come only from the refused
    // refund.
    const auto before = snapshot();
    EXPECT_EQ(saveVoucher(voucher(finance::Outlay, 50, {})).refusal, MoneyRefusal::CashBoxRefused);
    EXPECT_EQ(snapshot(), before);
}

// Every step of every save, failing in turn, leaves every table as it was.

} // namespace
