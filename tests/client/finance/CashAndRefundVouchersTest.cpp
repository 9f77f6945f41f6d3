// The outlay, adjustment, deposit and draw vouchers against the application
// server on loopback, their windows driven offscreen: what each proposes and
// refuses, the exact postings of a save and of an edit, a cash refund the
// cash box cannot pay, the draw's rule for raising and lowering, "Cash :",
// each screen's Open, Add, Edit and Delete rights, and the draw window in both
// languages; the money flows in the Gregorian and the Hijri working calendar.
#include "client/finance/VouchersOnServer.h"

#include "client/finance/Voucher_Adjust.h"
#include "client/finance/Voucher_Deposit.h"
#include "client/finance/Voucher_Draw.h"
#include "client/finance/Voucher_Outlay.h"
#include "support/TestSupport.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"

using namespace financetest;

namespace {

const QString tooHigh = QStringLiteral("The amount paid is greater than required amount.");
const QString incorrectAmount = QStringLiteral("Incorrect amount of money.");
const QString oneSide = QStringLiteral("Please enter debits or credits correctly but not both of them.");
const QString notEnoughCash = QStringLiteral("Not enough cash to draw.");

class CashAndRefunds : public VouchersOnServer
{
protected:
    template <class Form, class... Args>
    std::unique_ptr<Form> open(Args... args)
    {
        auto form = std::make_unique<Form>(args...);
        if (!form->Open())
            return nullptr;
        return form;
    }
    static Field &field(TVoucherForm &form, const char *name)
    {
        return form.db().FieldByName(QString::fromLatin1(name));
    }
    // Saves the window; the message shown, empty when it saved.
    QString save(TVoucherForm &form)
    {
        messages.clear();
        form.btnSave->click();
        return messages.count() ? messages.lastText() : QString();
    }
    // A cash deposit of `amount` today.
    void deposit(const char *amount)
    {
        auto form = open<TVoucherDeposit>(0);
        ASSERT_TRUE(form);
        field(*form, "Credits").SetAsCurrency(money(amount));
        ASSERT_EQ(save(*form), QString());
    }
};

// The money flows of the windows run in each working calendar: Gregorian,
// and Hijri with the adjustments 0 and 1.
class CashInEitherCalendar : public CashAndRefunds, public ::testing::WithParamInterface<moneytest::Calendar>
{
protected:
    moneytest::Calendar calendar() const override { return GetParam(); }
};

TEST_P(CashInEitherCalendar, AnOutlayRefundsWhatWasPaidBeyondTheNet)
{
    invoice(1, 1, "100", "130");
    auto form = open<TVoucherOutlay>(1, 1, 0);
    ASSERT_TRUE(form) << messages.lastText().toStdString();
    EXPECT_EQ(field(*form, "Debits").AsCurrency(), Currency(30)) << "the overpaid amount is proposed";
    EXPECT_EQ(field(*form, "Credits").AsCurrency(), Currency());

    field(*form, "Debits").SetAsCurrency(40);
    EXPECT_EQ(save(*form), tooHigh);
    // A cash refund the month's cash cannot pay is refused, and says why.
    field(*form, "Debits").SetAsCurrency(30);
    const QString refused = save(*form);
    EXPECT_TRUE(refused.contains(QStringLiteral("cash box"))) << refused.toStdString();
    EXPECT_EQ(voucherCount(1), 0);
    EXPECT_EQ(cashMonth(today), Month{});
    // By cheque it needs no cash.
    field(*form, "Pay_method").SetAsInteger(1);
    field(*form, "Check_id").SetAsString(QStringLiteral("981"));
    field(*form, "Check_date").SetAsInteger(intDate(today));
    field(*form, "Check_bank").SetAsString(QStringLiteral("Al Rajhi"));
    EXPECT_EQ(save(*form), QString());
    EXPECT_EQ(custMonth(Patient, today), (Month{Currency(30), {}}));
    EXPECT_EQ(amountOf(1, 1), Currency(100));
    EXPECT_EQ(cashMonth(today), Month{});

    // Changed to 20: the 30 comes out, the 20 goes in.
    form->db().Edit();
    field(*form, "Debits").SetAsCurrency(20);
    EXPECT_EQ(save(*form), QString());
    EXPECT_EQ(custMonth(Patient, today), (Month{Currency(20), {}}));
    EXPECT_EQ(amountOf(1, 1), Currency(110));
    // It may rise again to what is overpaid now (10) plus its own 20, no further.
    form->db().Edit();
    field(*form, "Debits").SetAsCurrency(money("30.01"));
    EXPECT_EQ(save(*form), tooHigh);
    field(*form, "Debits").SetAsCurrency(30);
    EXPECT_EQ(save(*form), QString());
    EXPECT_EQ(custMonth(Patient, today), (Month{Currency(30), {}}));
    EXPECT_EQ(amountOf(1, 1), Currency(100));

    // A cash refund with cash in the box leaves it by the cash credits.
    ASSERT_NO_FATAL_FAILURE(deposit("100"));
    invoice(1, 2, "50", "60");
    auto cash = open<TVoucherOutlay>(1, 2, 0);
    ASSERT_TRUE(cash);
    EXPECT_EQ(save(*cash), QString());
    EXPECT_EQ(cashMonth(today), (Month{Currency(100), Currency(10)}));
    EXPECT_EQ(amountOf(1, 2), Currency(50));
}

TEST_P(CashInEitherCalendar, AnAdjustmentMovesTheBalanceWithoutCash)
{
    invoice(1, 1, "200", "0");
    auto form = open<TVoucherAdjust>(1, 1, 0);
    ASSERT_TRUE(form);
    EXPECT_EQ(field(*form, "Debits").AsCurrency(), Currency());
    EXPECT_EQ(field(*form, "Credits").AsCurrency(), Currency());
    EXPECT_EQ(save(*form), oneSide) << "both empty";
    field(*form, "Debits").SetAsCurrency(5);
    field(*form, "Credits").SetAsCurrency(5);
    EXPECT_EQ(save(*form), oneSide) << "both set";
    EXPECT_FALSE(RunGuarded([&] { field(*form, "Credits").SetText(QStringLiteral("-1")); }));
    EXPECT_EQ(messages.lastText(), oneSide) << "a negative amount is refused as typed";

    field(*form, "Debits").SetAsCurrency(50);
    field(*form, "Credits").SetAsCurrency(0);
    EXPECT_EQ(save(*form), QString());
    EXPECT_EQ(custMonth(Patient, today), (Month{Currency(50), {}}));
    EXPECT_EQ(amountOf(1, 1), Currency(-50));
    EXPECT_EQ(cashMonth(today), Month{});

    // Credits 30, then changed to debits 10.
    auto credit = open<TVoucherAdjust>(1, 1, 0);
    ASSERT_TRUE(credit);
    field(*credit, "Credits").SetAsCurrency(30);
    EXPECT_EQ(save(*credit), QString());
    EXPECT_EQ(custMonth(Patient, today), (Month{Currency(50), Currency(30)}));
    EXPECT_EQ(amountOf(1, 1), Currency(-20));
    credit->db().Edit();
    field(*credit, "Credits").SetAsCurrency(0);
    field(*credit, "Debits").SetAsCurrency(10);
    EXPECT_EQ(save(*credit), QString());
    EXPECT_EQ(custMonth(Patient, today), (Month{Currency(60), {}}));
    EXPECT_EQ(amountOf(1, 1), Currency(-60));
    EXPECT_EQ(cashMonth(today), Month{});
}

TEST_P(CashInEitherCalendar, DepositAndDrawAgainstTheCashOfTheDay)
{
    auto empty = open<TVoucherDeposit>(0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->xCash->text(), QStringLiteral("0.00"));
    EXPECT_EQ(save(*empty), incorrectAmount) << "a deposit of 0";
    field(*empty, "Credits").SetAsCurrency(400);
    EXPECT_EQ(save(*empty), QString());
    EXPECT_EQ(cashMonth(today), (Month{Currency(400), {}}));
    EXPECT_EQ(empty->xCash->text(), QStringLiteral("400.00")) << "read again after the save";

    auto draw = open<TVoucherDraw>(0);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->xCash->text(), QStringLiteral("400.00")) << "a new window shows today's cash";
    field(*draw, "Debits").SetAsCurrency(500);
    EXPECT_EQ(save(*draw), notEnoughCash);
    field(*draw, "Debits").SetAsCurrency(300);
    EXPECT_EQ(save(*draw), QString());
    EXPECT_EQ(cashMonth(today), (Month{Currency(400), Currency(300)}));
    EXPECT_EQ(draw->xCash->text(), QStringLiteral("100.00"));

    // 100 left: a raise to 350 is refused, lowering to 250 always fits.
    draw->db().Edit();
    field(*draw, "Debits").SetAsCurrency(350);
    EXPECT_EQ(save(*draw), notEnoughCash);
    field(*draw, "Debits").SetAsCurrency(250);
    EXPECT_EQ(save(*draw), QString());
    EXPECT_EQ(cashMonth(today), (Month{Currency(400), Currency(250)}));

    // A draw of exactly the cash there is.
    auto all = open<TVoucherDraw>(0);
    ASSERT_TRUE(all);
    field(*all, "Debits").SetAsCurrency(150);
    EXPECT_EQ(save(*all), QString());
    EXPECT_EQ(cashMonth(today), (Month{Currency(400), Currency(400)}));

    // "Cash :" is read when the date changes, not at every recalculation.
    SetupData.DateTime_allowed = true;
    auto later = open<TVoucherDraw>(0);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->xCash->text(), QStringLiteral("0.00"));
    store({QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Pay_method, Deleted, "
                          "iAdjust) Values (3, 99, %1, 70, 0, 0, %2)")
               .arg(intDate(today))
               .arg(calendar().adjust)
               .toLatin1()
               .constData()});
    field(*later, "Remarks").SetAsString(QStringLiteral("x"));
    EXPECT_EQ(field(*later, "DeletedStatus").AsString(), QString());
    EXPECT_EQ(later->xCash->text(), QStringLiteral("0.00"));
    field(*later, "Trans_date").SetAsInteger(intDate(today.addDays(1)));
    EXPECT_EQ(later->xCash->text(), QStringLiteral("70.00"));
}

INSTANTIATE_TEST_SUITE_P(Calendars, CashInEitherCalendar, moneytest::EveryCalendar(), moneytest::CalendarName);

TEST_F(CashAndRefunds, EachScreensOpenAddEditAndDeleteRights)
{
    invoice(1, 1, "100", "130");
    ASSERT_NO_FATAL_FAILURE(deposit("500"));
    // A saved voucher of each kind, made by the administrator.
    const auto saved = [&](TVoucherForm &form, const char *field, const char *amount) {
        CashAndRefunds::field(form, field).SetAsCurrency(money(amount));
        EXPECT_EQ(save(form), QString());
        return CashAndRefunds::field(form, "Trans_id").AsInteger();
    };
    auto o = open<TVoucherOutlay>(1, 1, 0);
    auto a = open<TVoucherAdjust>(1, 1, 0);
    auto w = open<TVoucherDraw>(0);
    ASSERT_TRUE(o && a && w);
    const int ids[] = {0, saved(*o, "Debits", "10"), saved(*a, "Credits", "5"), 1, saved(*w, "Debits", "20")};
    o.reset();
    a.reset();
    w.reset();

    // The adjustment, deposit and draw refuse a right of their dataset with
    // the task refusal; the outlay with the right's own words.
    const QString task = QStringLiteral("You do not have permission to do this task");
    struct Screen
    {
        const char *key;
        int kind;
        bool silentOpen;
        QString noAdd, noEdit, noDelete;
    };
    const Screen screens[] = {{"Voucher_Outlay", 1, false, QStringLiteral("Sorry, you are not permitted to add."),
                               QStringLiteral("Sorry, you are not permitted to edit."),
                               QStringLiteral("Sorry, you are not permitted to delete.")},
                              {"Voucher_Adjust", 2, false, task, task, task},
                              {"Voucher_Deposit", 3, true, task, task, task},
                              {"Voucher_Draw", 4, true, task, task, task}};
    const auto make = [](int kind, int number) -> std::unique_ptr<TVoucherForm> {
        switch (kind) {
        case 1:
            return std::make_unique<TVoucherOutlay>(1, 1, number);
        case 2:
            return std::make_unique<TVoucherAdjust>(1, 1, number);
        case 3:
            return std::make_unique<TVoucherDeposit>(number);
        default:
            return std::make_unique<TVoucherDraw>(number);
        }
    };
    int user = 70;
    for (const Screen &s : screens) {
        ASSERT_NO_FATAL_FAILURE(loginAs(user, QStringLiteral("NoOpen%1").arg(user).toLatin1().constData(),
                                        {right(s.key, false, true, true, true)}));
        ++user;
        messages.clear();
        EXPECT_FALSE(VoucherMayOpen(s.kind, 1, 0)) << s.key;
        EXPECT_EQ(messages.count(), s.silentOpen ? 0 : 1) << s.key;

        ASSERT_NO_FATAL_FAILURE(loginAs(user, QStringLiteral("NoAdd%1").arg(user).toLatin1().constData(),
                                        {right(s.key, true, false, true, true)}));
        ++user;
        messages.clear();
        EXPECT_TRUE(VoucherMayOpen(s.kind, 1, 0)) << s.key;
        EXPECT_FALSE(make(s.kind, 0)->Open()) << s.key;
        EXPECT_EQ(messages.lastText(), s.noAdd) << s.key;

        // A figure typed into a saved voucher's amount is refused without the
        // Edit right, and the voucher stays as it was.
        ASSERT_NO_FATAL_FAILURE(loginAs(user, QStringLiteral("NoEdit%1").arg(user).toLatin1().constData(),
                                        {right(s.key, true, true, false, true)}));
        ++user;
        auto form = make(s.kind, ids[s.kind]);
        ASSERT_TRUE(form->Open()) << s.key << messages.lastText().toStdString();
        TveldbEdit *amount = form->xAmount ? form->xAmount : form->xDebits;
        const QString before = amount->text();
        messages.clear();
        QTest::keyClicks(amount, QStringLiteral("9"));
        EXPECT_EQ(messages.lastText(), s.noEdit) << s.key;
        EXPECT_EQ(form->db().State(), DataSetState::Browse) << s.key;
        EXPECT_EQ(amount->text(), before) << s.key;

        // The forms have no delete control; their dataset refuses a delete
        // without the Delete right all the same.
        ASSERT_NO_FATAL_FAILURE(loginAs(user, QStringLiteral("NoDelete%1").arg(user).toLatin1().constData(),
                                        {right(s.key, true, true, true, false)}));
        ++user;
        form = make(s.kind, ids[s.kind]);
        ASSERT_TRUE(form->Open()) << s.key << messages.lastText().toStdString();
        messages.clear();
        EXPECT_FALSE(RunGuarded([&] { form->db().Delete(); })) << s.key;
        EXPECT_EQ(messages.lastText(), s.noDelete) << s.key;
        EXPECT_FALSE(form->db().IsEmpty()) << s.key;
    }
}

TEST_F(CashAndRefunds, TheDrawWindowInBothLanguages)
{
    ASSERT_NO_FATAL_FAILURE(deposit("400"));
    QImage shots[2];
    for (bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        auto form = open<TVoucherDraw>(0);
        ASSERT_TRUE(form);
        field(*form, "Debits").SetAsCurrency(150);
        field(*form, "Remarks").SetAsString(arabic ? QStringLiteral("مصروفات نثرية") : QStringLiteral("Petty cash"));
        form->show();
        QApplication::processEvents();
        shots[arabic] = form->grab().toImage();
        EXPECT_TRUE(shots[arabic].save(
            testsupport::screenshotFolder()
            + (arabic ? QStringLiteral("/Voucher_Draw-ar.png") : QStringLiteral("/Voucher_Draw-en.png"))));
        form->db().Cancel();
    }
    Vel::SetAppRightToLeft(false);
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
