// The company claims window against the real server on loopback, over two
// contracts with company invoices (one voided) and a cash invoice: the
// period refused here with its message before anything is sent, a new claim
// numbered by the server and stamped on exactly its contract's non-voided
// invoices of the period, a shortened period releasing the dropped days, a
// delete asked with its period and releasing every invoice of the claim,
// voided ones included, the server's refusal shown with the claim kept in
// edit, a claim another user changed meanwhile not overwritten, the
// contract list enabled for a new claim only, the count label, a
// cancelled New using up no number, the statement printed, the rights and
// the command, and screenshots in both languages.
#include "DiagnosticsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/diagnostics/Company_Claim.h"
#include "client/diagnostics/Company_ClaimRules.h"
#include "client/diagnostics/DiagnosticsCommands.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "platform/dataset/Field.h"
#include "support/WorkingCalendars.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QLabel>

using namespace CompanyClaimRules;
using billing::ClaimPeriodFault;

namespace {

// These helpers need neither the window nor the server, so they are tested as plain functions:
// text and numbers go in, a finished text or the box to focus comes out.
TEST(CompanyClaimRulesTest, LabelQuestionAndFocus)
{
    // The count text gets a space in front and another before the number. Without a count it
    // shrinks to a single space, which is also what the window shows for an empty list.
    EXPECT_EQ(CountText(QStringLiteral("Record count inside claim="), 3),
              QStringLiteral(" Record count inside claim= 3"));
    EXPECT_EQ(CountText(QStringLiteral("Record count inside claim="), std::nullopt), QStringLiteral(" "));
    // The two dates replace @1 and @2 as plain yyyymmdd numbers, with no slashes, and the rest of
    // the sentence stays as it was passed in.
    EXPECT_EQ(
        DeleteQuestion(QStringLiteral("Claims bills from date (@1) To date (@2) will deleted."), 20240301, 20240315),
        QStringLiteral("Claims bills from date (20240301) To date (20240315) will deleted."));
    // Every fault has one box to go back to. A missing period and an overlap both concern two
    // dates, and for both the start date is the box chosen; only an end outside the contract leads
    // to the end date.
    const std::pair<ClaimPeriodFault, ClaimBox> cases[] = {
        {ClaimPeriodFault::ContractMissing, ClaimBox::Contract},
        {ClaimPeriodFault::ClaimDateMissing, ClaimBox::ClaimDate},
        {ClaimPeriodFault::PeriodMissing, ClaimBox::DateFrom},
        {ClaimPeriodFault::FromOutsideContract, ClaimBox::DateFrom},
        {ClaimPeriodFault::ToOutsideContract, ClaimBox::DateTo},
        {ClaimPeriodFault::Overlap, ClaimBox::DateFrom},
    };
    // The fault's number is added to the failure text, since the comparison itself prints only the
    // boxes and not which pair failed.
    for (const auto &[fault, focus] : cases)
        EXPECT_EQ(FocusOf(fault), focus) << int(fault);
}

// Each test works on the same seeded contracts and invoices. open() builds the window over them,
// save() presses its button and hands back the message, and stamps() reads the invoices straight
// from the database, so what the server stored is compared separately from what the screen shows.
class CompanyClaim : public DiagnosticsOnServer
{
protected:
    void SetUp() override
    {
        DiagnosticsOnServer::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here; otherwise the inserts below would run on a setup that never finished.
        if (HasFatalFailure())
            return;
        // SetupData is shared by the whole process and the seeded dates are Gregorian. The two
        // Hijri tests switch this on again for themselves after SetUp.
        SetupData.UseHijri = false;
        // Contract 71 of Al Noor and 72 of Gulf, both for 2024. Company
        // invoices 1 to 4 of contract 71 (4 voided), 5 of contract 72 and
        // a cash invoice, all in March 2024.
        run(QStringLiteral("Insert Into Company (Company_id, Name_a, Name_e) Values (55, 'شركة النور', 'Al Noor Co'), "
                           "(56, 'شركة الخليج', 'Gulf Co')"));
        run(QStringLiteral("Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (8, 'التعاونية', 'Tawuniya')"));
        run(QStringLiteral(
            "Insert Into company_Contracts (Contract_id, Company_id, IC_id, Contract_Name_a, Contract_Name_e, "
            "Responsible_Name_a, Responsible_Name_e, Date_Start, Date_End, Date_Stop) Values "
            "(71, 55, 8, 'عقد النور', 'Noor contract', 'م', 'R', 20240101, 20241231, 20241231), "
            "(72, 56, 8, 'عقد الخليج', 'Gulf contract', 'م', 'R', 20240101, 20241231, 20241231)"));
        run(QStringLiteral("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (901, 1, 'كشف', 'Visit')"));
        // The days are picked to separate the cases for a claim of 1 to 15 March: invoices 1 (the
        // 5th) and 2 (the 10th) fall inside, 3 (the 20th) outside, 4 (the 6th) inside but voided,
        // and 5 shares the day of invoice 1 under the other contract.
        run(QStringLiteral(
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Contract_id, Claim_id, Deleted) Values "
            "(2, 1, 20240305, 6001, 71, 0, 0), (2, 2, 20240310, 6001, 71, 0, 0), "
            "(2, 3, 20240320, 6001, 71, 0, 0), (2, 4, 20240306, 6001, 71, 0, 1), "
            "(2, 5, 20240305, 6001, 72, 0, 0), (1, 9, 20240305, 6001, 0, 0, 0)"));
        // Only invoices 1 and 2 have detail rows. Their prices add up to 200 + 150 = 350 and their
        // company discounts to 160 + 120 = 280, the totals looked for on the printed statement.
        run(QStringLiteral(
            "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc, Pat_disc) "
            "Values (2, 1, 1, 901, 1, 200, 160, 0), (2, 2, 1, 901, 1, 150, 120, 0)"));
    }

    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    // A window that fails to open is therefore reported and still handed back. It is not shown
    // here; tests that need it visible call show() themselves.
    std::unique_ptr<TCompanyClaimForm> open()
    {
        auto f = std::make_unique<TCompanyClaimForm>();
        EXPECT_TRUE(f->Open()) << messages.lastText().toStdString();
        return f;
    }
    // Reads the record the window stands on, including values entered and not yet saved, and not
    // the table on the server.
    static int intField(TCompanyClaimForm &f, const char *name)
    {
        return f.db().FieldByName(QString::fromLatin1(name)).AsInteger();
    }
    // The claim stamped on each invoice of bill type 2, "id:claim" in order.
    QString stamps()
    {
        // The inner query puts the invoices in order before they are joined, so the result can be
        // compared as one string. "1:1 2:0" means invoice 1 belongs to claim 1 and invoice 2 to no
        // claim. The cash invoice, type 1, never appears.
        return value(QStringLiteral("Select Group_Concat(Bill_id || ':' || Claim_id, ' ') From "
                                    "(Select Bill_id, Claim_id From Bills_a Where Bill_type = 2 Order By Bill_id)"))
            .toString();
    }
    // Saves the claim on the screen; the text of the box it showed, if any.
    QString save(TCompanyClaimForm &f)
    {
        // Earlier messages are dropped first, so a returned text can only come from this click. An
        // empty result means the save showed no box at all, which the tests take as success.
        messages.clear();
        f.btnSave->click();
        return messages.count() ? messages.lastText() : QString();
    }
};

TEST_F(CompanyClaim, ANewClaimIsCheckedHereThenSavedAndStampedByTheServer)
{
    auto f = open();
    f->show();
    EXPECT_FALSE(f->btnDelete->isEnabled()); // an empty list
    EXPECT_EQ(f->lbCount->text(), QStringLiteral(" "));
    f->btnNew->click();
    ASSERT_EQ(f->db().State(), DataSetState::Insert);
    EXPECT_TRUE(f->cbContract->isEnabled());
    // A new claim carries 0 until it is saved; the number is known only after the server has
    // answered.
    EXPECT_EQ(intField(*f, "Claim_id"), 0);
    EXPECT_EQ(intField(*f, "Claim_Date"), TodayIntDate({}));

    // Each refusal is shown at once and nothing reaches the database.
    struct Step
    {
        // Changes the same unsaved claim that the earlier steps have already filled in part.
        std::function<void()> fill;
        const char *refusal;
    };
    // The steps build on each other, so their order matters. With nothing filled the contract is
    // complained of before the period. Contract 71 then stays chosen: 10 March to 1 March is
    // reversed, 20 December 2023 lies before the contract's start of 20240101, and 5 January 2025
    // lies after its end of 20241231.
    const Step steps[] = {
        {[] {}, "Incorrect contract id."},
        {[&] { choose(f->cbContract, 71); }, "Incorrect period date of claim."},
        {[&] { f->SetDate(QStringLiteral("Date_From"), 20240310), f->SetDate(QStringLiteral("Date_To"), 20240301); },
         "Claim date start greater than date end."},
        {[&] { f->SetDate(QStringLiteral("Date_From"), 20231220); }, "claim is out of contract period."},
        {[&] { f->SetDate(QStringLiteral("Date_From"), 20240301), f->SetDate(QStringLiteral("Date_To"), 20250105); },
         "claim is out of contract period."},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.refusal);
        step.fill();
        EXPECT_EQ(save(*f), QString::fromLatin1(step.refusal));
        EXPECT_EQ(f->db().State(), DataSetState::Insert);
        // The table must still be empty after each refusal, which shows that the insert was not
        // sent and then rolled back on the screen only.
        EXPECT_EQ(count(QStringLiteral("Company_Claims")), 0);
    }
    EXPECT_EQ(f->xCompanyName->text(), QStringLiteral("Al Noor Co"));
    // A date typed into its box.
    f->xDate_To->setFocus();
    // The box still holds the refused 5 January 2025, so its text is selected for the typing to
    // replace it. The start date of 1 March remains from the last step.
    f->xDate_To->selectAll();
    QTest::keyClicks(f->xDate_To, QStringLiteral("15/03/2024"));
    // A click made in code does not move the focus out of the date box, so the typed date has to
    // reach the record without the user leaving the box first.
    EXPECT_EQ(save(*f), QString());
    ASSERT_EQ(f->db().State(), DataSetState::Browse);
    EXPECT_FALSE(f->cbContract->isEnabled());
    EXPECT_EQ(intField(*f, "Claim_id"), 1);
    // Read from the table and not from the window, to prove that the number, the contract and the
    // typed end date were really stored.
    EXPECT_EQ(
        value(QStringLiteral("Select Claim_id || '/' || Contract_id || '/' || Date_From || '/' || Date_To || '/' || "
                             "Claim_Date From Company_Claims"))
            .toString(),
        QStringLiteral("1/71/20240301/20240315/%1").arg(TodayIntDate({})));
    // The contract's non-voided company invoices of the period only.
    EXPECT_EQ(stamps(), QStringLiteral("1:1 2:1 3:0 4:0 5:0"));
    EXPECT_EQ(count(QStringLiteral("Bills_a"), QStringLiteral("Bill_type = 1 And Claim_id <> 0")), 0);
    EXPECT_EQ(f->lbCount->text(), QStringLiteral(" Record count inside claim= 2"));

    // A shorter period releases the days it drops; the contract stays as saved.
    f->SetDate(QStringLiteral("Date_To"), 20240308);
    // Setting a date on a saved claim is enough to start editing it; there is no separate edit
    // step.
    ASSERT_EQ(f->db().State(), DataSetState::Edit);
    EXPECT_FALSE(f->cbContract->isEnabled());
    EXPECT_EQ(save(*f), QString());
    // The period now ends on the 8th, so invoice 1 of the 5th keeps its stamp and invoice 2 of the
    // 10th goes back to 0.
    EXPECT_EQ(stamps(), QStringLiteral("1:1 2:0 3:0 4:0 5:0"));
    EXPECT_EQ(f->lbCount->text(), QStringLiteral(" Record count inside claim= 1"));

    // A second claim ending on claim 1's first day is refused here; one
    // starting on its last day, the 8th, takes the next number.
    f->btnNew->click();
    choose(f->cbContract, 71);
    f->SetDate(QStringLiteral("Date_From"), 20240220);
    f->SetDate(QStringLiteral("Date_To"), 20240301);
    EXPECT_EQ(save(*f), QStringLiteral("there is overlap with other claim period."));
    // The refused claim is still being inserted, so only its dates are corrected and the contract
    // need not be chosen again.
    f->SetDate(QStringLiteral("Date_From"), 20240308);
    f->SetDate(QStringLiteral("Date_To"), 20240325);
    EXPECT_EQ(save(*f), QString());
    EXPECT_EQ(intField(*f, "Claim_id"), 2);
    // Claim 2 runs from the 8th to the 25th and takes invoices 2 and 3. Invoice 1 of the 5th stays
    // with claim 1.
    EXPECT_EQ(stamps(), QStringLiteral("1:1 2:2 3:2 4:0 5:0"));
    f->btnFirst->click();
    EXPECT_EQ(intField(*f, "Claim_id"), 1);
    // The label has to follow the record: moving back to claim 1 must show its one invoice and not
    // keep the count of claim 2.
    EXPECT_EQ(f->lbCount->text(), QStringLiteral(" Record count inside claim= 1"));
    f->btnLast->click();
    EXPECT_EQ(f->lbCount->text(), QStringLiteral(" Record count inside claim= 2"));
}

TEST_F(CompanyClaim, TheServersRefusalIsShownAndTheClaimStaysInEdit)
{
    run(QStringLiteral("Insert Into Company_Claims (Claim_id, Contract_id, Date_From, Date_To, Claim_Date) Values "
                       "(4, 71, 20240301, 20240315, 20240401)"));
    run(QStringLiteral("Update Bills_a Set Claim_id = 4 Where Bill_type = 2 And Bill_id In (1, 2)"));
    auto f = open();
    f->show();
    ASSERT_EQ(intField(*f, "Claim_id"), 4);
    // Another workstation deletes the claim while it is shown here.
    run(QStringLiteral("Delete From Company_Claims Where Claim_id = 4"));
    f->SetDate(QStringLiteral("Date_To"), 20240312);
    EXPECT_EQ(save(*f), QStringLiteral("Record changed or deleted by another user"));
    EXPECT_EQ(f->db().State(), DataSetState::Edit);
    // The failed save must not bring the deleted claim back as a new row.
    EXPECT_EQ(count(QStringLiteral("Company_Claims")), 0);
    f->btnCancel->click();
    // Cancel restores the end date read when the window opened, the 15th, and drops the 12th
    // entered here.
    EXPECT_EQ(intField(*f, "Date_To"), 20240315);
    // The answer is queued before the click because the question is asked and answered while the
    // click is still running.
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Record changed or deleted by another user"));
    // The claim is gone from the table, yet a refused delete leaves its row in the window's list.
    EXPECT_EQ(f->db().RecordCount(), 1);
}

// Another workstation changes the claim's dates while this screen edits it:
// the screen's save is refused, and the other user's dates stay; after a
// fresh read the screen's change is taken.
TEST_F(CompanyClaim, AClaimAnotherUserChangedIsNotOverwritten)
{
    run(QStringLiteral("Insert Into Company_Claims (Claim_id, Contract_id, Date_From, Date_To, Claim_Date) Values "
                       "(4, 71, 20240301, 20240315, 20240401)"));
    // Each case changes another column. In the last two the other user leaves the end date alone,
    // while the screen changes only that one, so a conflict is found even when the two edits touch
    // different columns.
    const struct
    {
        const char *what;
        const char *theirs;
    } cases[] = {
        {"its end", "Date_To = 20240310"},
        {"its start", "Date_From = 20240302"},
        {"its date", "Claim_Date = 20240402"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back all three dates, since the round before left the other user's change in the
        // table. The window opened next then reads the same starting values each time.
        run(QStringLiteral(
            "Update Company_Claims Set Date_From = 20240301, Date_To = 20240315, Claim_Date = 20240401"));
        auto f = open();
        f->show();
        ASSERT_EQ(intField(*f, "Claim_id"), 4);
        f->SetDate(QStringLiteral("Date_To"), 20240312);
        // This has to come after the window has read the claim and begun its edit; an earlier
        // change would simply be read in and there would be no conflict.
        run(QStringLiteral("Update Company_Claims Set ") + QLatin1String(c.theirs));
        EXPECT_EQ(save(*f), QStringLiteral("Record changed or deleted by another user"));
        EXPECT_EQ(f->db().State(), DataSetState::Edit);
        // Two checks are needed: the other user's value is still there, and the screen's 12 March
        // was not written beside it.
        EXPECT_EQ(count(QStringLiteral("Company_Claims"), QLatin1String(c.theirs)), 1);
        EXPECT_EQ(count(QStringLiteral("Company_Claims"), QStringLiteral("Date_To = 20240312")), 0);
    }
    // A new window reads the claim as the last round left it, so the same change of the end date
    // now meets no conflict.
    auto f = open();
    f->SetDate(QStringLiteral("Date_To"), 20240312);
    EXPECT_EQ(save(*f), QString());
    EXPECT_EQ(count(QStringLiteral("Company_Claims"), QStringLiteral("Date_To = 20240312")), 1);
}

TEST_F(CompanyClaim, ADeleteIsAskedWithItsPeriodAndReleasesEveryInvoiceOfTheClaim)
{
    run(QStringLiteral("Insert Into Company_Claims (Claim_id, Contract_id, Date_From, Date_To, Claim_Date) Values "
                       "(4, 71, 20240301, 20240315, 20240401), (6, 72, 20240301, 20240315, 20240401)"));
    // Invoice 4 is voided and gets its stamp by hand, as a save leaves voided invoices out. It
    // makes the difference visible between what is counted and what a delete releases.
    run(QStringLiteral("Update Bills_a Set Claim_id = 4 Where Bill_type = 2 And Bill_id In (1, 2, 4)"));
    run(QStringLiteral("Update Bills_a Set Claim_id = 6 Where Bill_type = 2 And Bill_id = 5"));
    auto f = open();
    f->show();
    EXPECT_EQ(f->lbCount->text(), QStringLiteral(" Record count inside claim= 2")); // the voided one not counted
    EXPECT_FALSE(f->cbContract->isEnabled());
    // Answering No must leave both the claims and the stamps untouched, which the next checks read
    // from the database.
    messages.queueAnswer(MessageButton::No);
    f->btnDelete->click();
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Claims bills from date (20240301) To date (20240315) will deleted. Are you sure?"));
    EXPECT_EQ(count(QStringLiteral("Company_Claims")), 2);
    EXPECT_EQ(stamps(), QStringLiteral("1:4 2:4 3:0 4:4 5:6"));
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Company_Claims"), QStringLiteral("Claim_id = 4")), 0);
    EXPECT_EQ(stamps(), QStringLiteral("1:0 2:0 3:0 4:0 5:6")); // the voided invoice released too
    // With claim 4 gone the window moves to the remaining claim 6, and the label counts its
    // invoice anew.
    ASSERT_EQ(f->db().RecordCount(), 1);
    EXPECT_EQ(intField(*f, "Claim_id"), 6);
    EXPECT_EQ(f->lbCount->text(), QStringLiteral(" Record count inside claim= 1"));
}

TEST_F(CompanyClaim, ACancelledNewUsesNoNumberAndTheStatementPrintsTheClaim)
{
    auto f = open();
    f->show();
    f->btnNew->click();
    choose(f->cbContract, 71);
    f->btnCancel->click();
    // Cancelling leaves no trace of the new record, so the claim saved next still gets number 1.
    EXPECT_TRUE(f->db().IsEmpty());
    EXPECT_FALSE(f->cbContract->isEnabled());
    f->btnNew->click();
    choose(f->cbContract, 71);
    f->SetDate(QStringLiteral("Date_From"), 20240301);
    f->SetDate(QStringLiteral("Date_To"), 20240331);
    ASSERT_EQ(save(*f), QString());
    EXPECT_EQ(intField(*f, "Claim_id"), 1);

    SetupData.Audit_1[2] = QStringLiteral("Claims officer");
    outputs.clear();
    f->btnPrint->click();
    // Must be fatal, because the lines below read the first output and there may be none.
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("505.json"));
    const QString all = texts(outputs[0].pages);
    // 350.00 and 280.00 are the sums over invoices 1 and 2. Invoice 3 also falls into the period
    // up to 31 March, but it has no detail rows and adds nothing.
    for (const char *shown : {"Claim no.: 1", "Huda Saeed", "350.00", "280.00", "Claims officer", "Company: Al Noor Co",
                              "Insurance company: Tawuniya", "Period from 01/03/2024 to 31/03/2024"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(shown))) << shown << "\n" << all.toStdString();

    // Refresh reads another workstation's claim and stays on the one shown.
    run(QStringLiteral("Insert Into Company_Claims (Claim_id, Contract_id, Date_From, Date_To, Claim_Date) Values "
                       "(7, 72, 20240301, 20240315, 20240401)"));
    f->btnRefresh->click();
    EXPECT_EQ(f->db().RecordCount(), 2);
    // The claim read in belongs to the other contract. The window must stay on claim 1, and the
    // new one is reached by moving on.
    EXPECT_EQ(intField(*f, "Claim_id"), 1);
    f->btnNext->click();
    EXPECT_EQ(f->xCompanyName->text(), QStringLiteral("Gulf Co"));
}

TEST_F(CompanyClaim, TheDatesFollowTheHijriSetting)
{
    SetupData.UseHijri = true;
    auto f = open();
    f->btnNew->click();
    // Built from the same SetupData values that are set for this test, so the expected day is
    // today in Hijri with the current adjustment.
    const WorkingCalendar hijri{true, SetupData.iHijriAdjust, SetupData.TimeAM_PM};
    EXPECT_EQ(intField(*f, "Claim_Date"), TodayIntDate(hijri));
    // Dividing the yyyymmdd number by 10000 leaves the year.
    EXPECT_GT(TodayIntDate(hijri) / 10000, 1400);
    f->btnCancel->click();
}

// After a switch to Hijri with the adjustment 1, a claim typed in Hijri on
// the screen takes the Gregorian contract's invoices of the days it names,
// and a second claim ending on its first real day is refused.
TEST_F(CompanyClaim, InHijriAGregorianContractIsClaimedByTheRealDaysOfItsInvoices)
{
    run(QStringLiteral("Delete From Settings Where Setting_id In (146, 147)"));
    // The calendar is set in two places, in the database here and in SetupData below. Both must
    // name Hijri with the adjustment 1, or the window and the server would read the same number as
    // different days.
    run(moneytest::CalendarSettingsSql({"", true, 1}));
    SetupData.UseHijri = true;
    SetupData.iHijriAdjust = 1;
    const moneytest::Calendar hijri{"", true, 1};
    auto f = open();
    f->btnNew->click();
    choose(f->cbContract, 71);
    // DayIn turns a Gregorian day into its Hijri number, so the periods below can still be read
    // against the Gregorian dates of the invoices.
    f->SetDate(QStringLiteral("Date_From"), moneytest::DayIn(hijri, 20240301));
    f->SetDate(QStringLiteral("Date_To"), moneytest::DayIn(hijri, 20240315));
    EXPECT_EQ(save(*f), QString());
    ASSERT_EQ(f->db().State(), DataSetState::Browse);
    // The claim keeps its date in Hijri as entered, together with the adjustment 1 it was entered
    // under.
    EXPECT_EQ(value(QStringLiteral("Select Date_From || '/' || iAdjust From Company_Claims")).toString(),
              QStringLiteral("%1/1").arg(moneytest::DayIn(hijri, 20240301)));
    // The invoices are stored with Gregorian dates, so comparing the bare numbers would match none
    // of them. Invoices 1 and 2 are found because the 5th and the 10th lie within the real days 1
    // to 15 March.
    EXPECT_EQ(stamps(), QStringLiteral("1:1 2:1 3:0 4:0 5:0"));
    EXPECT_EQ(f->lbCount->text(), QStringLiteral(" Record count inside claim= 2"));

    f->btnNew->click();
    choose(f->cbContract, 71);
    f->SetDate(QStringLiteral("Date_From"), moneytest::DayIn(hijri, 20240220));
    f->SetDate(QStringLiteral("Date_To"), moneytest::DayIn(hijri, 20240301));
    EXPECT_EQ(save(*f), QStringLiteral("there is overlap with other claim period."));
    f->SetDate(QStringLiteral("Date_From"), moneytest::DayIn(hijri, 20240315));
    f->SetDate(QStringLiteral("Date_To"), moneytest::DayIn(hijri, 20240325));
    // As in Gregorian, a claim may start on the last day of the one before it. This one covers 15
    // to 25 March and takes invoice 3 of the 20th.
    EXPECT_EQ(save(*f), QString());
    EXPECT_EQ(stamps(), QStringLiteral("1:1 2:1 3:2 4:0 5:0"));
}

TEST_F(CompanyClaim, TheRightsOfCompanyClaimAndTheCommand)
{
    // Runs first and ends the test if it fails fatally, since the refusals below depend on a user
    // who may open the window but not add, edit or delete.
    ASSERT_NO_FATAL_FAILURE(expectOneWindowUnderTheOpenRight("Company_Claim", QStringLiteral("CompanyClaimForm"),
                                                             QStringLiteral("ShowCompanyClaim"),
                                                             QStringLiteral("CompanyClaimForm")));
    run(QStringLiteral("Insert Into Company_Claims (Claim_id, Contract_id, Date_From, Date_To, Claim_Date) Values "
                       "(4, 71, 20240301, 20240315, 20240401)"));
    auto f = open();
    messages.clear();
    f->btnNew->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to add."));
    // The date is set directly and not through a button, so the guard is needed to turn the
    // refusal into a message instead of letting it leave the test.
    RunGuarded([&] { f->SetDate(QStringLiteral("Date_To"), 20240310); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to edit."));
    // The refused change must not have started an edit.
    EXPECT_EQ(f->db().State(), DataSetState::Browse);
    f->btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to delete."));
    EXPECT_EQ(count(QStringLiteral("Company_Claims")), 1);
}

TEST_F(CompanyClaim, Screenshots)
{
    ToolkitStart::run();
    run(QStringLiteral("Insert Into Company_Claims (Claim_id, Contract_id, Date_From, Date_To, Claim_Date) Values "
                       "(4, 71, 20240301, 20240315, 20240401)"));
    run(QStringLiteral("Update Bills_a Set Claim_id = 4 Where Bill_type = 2 And Bill_id In (1, 2)"));
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        // The direction is set before the window is opened, so that a new window is built for each
        // language.
        Vel::SetAppRightToLeft(arabic);
        auto f = open();
        f->show();
        EXPECT_EQ(f->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(f->xCompanyName->text(), arabic ? QStringLiteral("شركة النور") : QStringLiteral("Al Noor Co"));
        EXPECT_EQ(f->lbCount->text(), arabic ? QStringLiteral(" عدد الفواتير داخل المطالبة= 2")
                                             : QStringLiteral(" Record count inside claim= 2"));
        // The flag serves as the index: 0 holds the English picture and 1 the Arabic one.
        shots[arabic] = f->grab().toImage();
        EXPECT_TRUE(shots[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/Company_Claim-%1.png").arg(arabic ? "ar" : "en")));
    }
    // The direction belongs to the whole application and would otherwise stay right to left for
    // the tests that follow.
    Vel::SetAppRightToLeft(false);
    // Equal pictures would mean that the switch of language had no effect on the window.
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
