// The doctors' waiting list: its rules as tables, and the screen against the
// real server on loopback with rows put on the list through
// AddToWaitingList, with the Hijri calendar off and on (only the doctor's
// own rows of the day in states 2, 7 and 8; the visit buttons; sending a
// patient on; one row per patient a day; the timer keeping the row).
#include "client/FreshServerClient.h"

#include "client/billing/BillingCommands.h"
#include "client/billing/Doctor_Waiting_List.h"
#include "client/billing/Doctor_Waiting_ListRules.h"
#include "client/core/CommandRegistry.h"
#include "client/core/SettingsCalendar.h"
#include "client/services/WaitingList.h"
#include "common/CurrentAccount.h"
#include "common/ClientDates.h"
#include "common/ScreenRegistry.h"
#include "common/SetupData.h"
#include "support/TestSupport.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Tests the doctor's waiting list at two levels. The first tests call plain rule functions that
// turn a shown day into the stored Gregorian day, build the SQL filter and choose row colours. The
// server tests then open TDoctorWaitingList on rows that putPatientsOnTheList stores, so each of
// them calls it before opening the screen. The helpers read through the shared `list` pointer and
// move its current row. The last test looks only at command and screen registration.
TEST(DoctorWaitingListRules, ShownDayToTheStampedGregorianDay)
{
    // A Hijri shown day is today's Hijri date moved on by the adjustment.
    const int hijri = SwapIntDateCalendar(20250310);
    // Dividing a yyyymmdd number by 10000 leaves the year. The table below mixes both calendars,
    // so the test stops here if the conversion does not give a Hijri date.
    ASSERT_EQ(hijri / 10000, 1446);
    const struct
    {
        // `gregorian` is 0 when the shown number is no real day. With an adjustment of 1 the shown
        // Hijri day runs one ahead: the Hijri form of 11 March goes back to 20250310.
        int shown, adjust, gregorian;
    } cases[] = {
        {20250310, 0, 20250310}, // Gregorian days stay
        {20250310, 2, 20250310}, // the adjustment moves Hijri days only
        {hijri, 0, 20250310},
        {SwapIntDateCalendar(20250311), 1, 20250310},
        {SwapIntDateCalendar(20250309), -1, 20250310},
        {20251340, 0, 0}, // no real day
        {14461450, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WaitingListDay(c.shown, c.adjust), c.gregorian) << c.shown << " " << c.adjust;
}

TEST(DoctorWaitingListRules, StatesFiltersAndColours)
{
    // The first flag adds state 4, the second state 3. With neither, -1 keeps the SQL In list from
    // being empty, which would be a syntax error, while matching none of the states used here.
    EXPECT_EQ(AnalysisWaitingStates(true, true), QStringLiteral("3,4"));
    EXPECT_EQ(AnalysisWaitingStates(true, false), QStringLiteral("4"));
    EXPECT_EQ(AnalysisWaitingStates(false, true), QStringLiteral("3"));
    EXPECT_EQ(AnalysisWaitingStates(false, false), QStringLiteral("-1"));
    EXPECT_EQ(WaitingListFilter(20250310, DoctorWaitingStates(), 4),
              QStringLiteral(" Where (Wait_List.InsertDate=20250310)  and  (Wait_List.[State]in (2,7,8)) and "
                             "(Wait_List.Doctor_ID=4) "));
    // Without a doctor argument the doctor condition is left out altogether; it is not compared
    // with 0.
    EXPECT_EQ(WaitingListFilter(20250310, QStringLiteral("4")),
              QStringLiteral(" Where (Wait_List.InsertDate=20250310)  and  (Wait_List.[State]in (4)) "));
    EXPECT_TRUE(WaitingListSql(QStringLiteral(" Where X ")).contains(QStringLiteral("\r\n Where X \r\nOrder By")));
    const struct
    {
        // Of the states tried, only 2 and 7 have a colour of their own; 4 and 0 get the same one
        // as 8.
        int state;
        uint32_t colour;
    } colours[] = {{2, 0xF0FBFF}, {7, 0xC0C0C0}, {8, 0xA4A0A0}, {4, 0xA4A0A0}, {0, 0xA4A0A0}};
    for (const auto &c : colours)
        EXPECT_EQ(WaitingRowColour(c.state), c.colour) << c.state;
}

class DoctorWaitingOnServer : public FreshServerClient
{
protected:
    // Replaces the process-wide user, rights and settings with known values. The user is number 2
    // and linked to doctor 4, which is what limits the screen to that doctor's rows.
    void SetUp() override
    {
        FreshServerClient::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here before the server is used.
        if (HasFatalFailure())
            return;
        Vel::SetAppRightToLeft(false);
        UserPrivileges.clear();
        CurrentUser = TzSecUserInfo();
        CurrentUser.User_id = 2;
        CurrentUser.Doctor_id = 4;
        SetupData = TAppSetupDataRec();
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Is_active) Values "
            "(1001, 1, 12, 'أحمد', 'Ahmad', 1), (1002, 1, 13, 'سالم', 'Salem', 1), (1003, 1, 14, 'منى', 'Mona', 1), "
            "(1004, 1, 15, 'هدى', 'Huda', 1), (1005, 1, 16, 'علي', 'Ali', 1)",
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (4, 'د. سالم', 'Dr Salem'), (5, 'د. منى', 'Dr Mona')",
        }));
        // Held as a Gregorian date whatever the calendar setting, because Wait_List.InsertDate is
        // stamped that way.
        today = Vel::QDateToIntDate(QDate::currentDate());
        // A cash and a company invoice of the same number: the row shows once,
        // with its own bill type's invoice.
        ASSERT_NO_FATAL_FAILURE(store(
            {QStringLiteral(
                 "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, Clinic_id, "
                 "Total_cost, Co_disc, Pat_disc, Amount, Deleted, IsPeriodic, Claim_id, Contract_id, Contract_class_id) "
                 "Values (1, 7, %1, 900, 1001, 4, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(2, 7, %1, 905, 1002, 4, 1, 100, 50, 0, 0, 0, 1, 0, 3, 2)")
                 .arg(TodayIntDate())}));
    }

    // The screen goes first, while the server is still there. No event loop runs between tests, so
    // objects waiting for deferred deletion are flushed by hand before the base class shuts down.
    void TearDown() override
    {
        delete list;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Vel::SetAppRightToLeft(false);
        SetupData = TAppSetupDataRec();
        CurrentUser = TzSecUserInfo();
        FreshServerClient::TearDown();
    }

    // Today's rows: the doctor's own in states 2, 7 (and 4, 2 of another
    // doctor), and one of yesterday.
    void putPatientsOnTheList()
    {
        // The first three arguments are state, invoice number and bill type. Patients 1001 and
        // 1002 both carry invoice 7, one as type 1 and one as type 2, so only the type tells their
        // invoices apart.
        ASSERT_GT(AddToWaitingList(2, 7, 1, QString(), true, false, false, Currency(1001), 1, 4), Currency());
        ASSERT_GT(AddToWaitingList(2, 7, 2, QString(), true, false, false, Currency(1002), 1, 4), Currency());
        ASSERT_GT(AddToWaitingList(4, 0, 1, QString(), true, false, false, Currency(1003), 1, 4), Currency());
        ASSERT_GT(AddToWaitingList(2, 0, 1, QString(), true, false, false, Currency(1004), 1, 5), Currency());
        // Written directly in SQL because the row needs yesterday's date, which the calls above
        // have no argument for.
        ASSERT_TRUE(RemoteExec(QStringLiteral("Insert Into Wait_List (WaitingId, Cust_id, Doctor_id, Counter, "
                                              "InsertDate, State) Values (900, 1005, 4, 1, %1, 2)")
                                   .arg(Vel::QDateToIntDate(QDate::currentDate().addDays(-1)))));
    }

    // Leaves the dataset at its end, so a test must Locate a patient again before it uses a button
    // that acts on the current row.
    QList<qint64> shownPatients()
    {
        QList<qint64> out;
        ClientDataSet &db = list->db();
        for (db.First(); !db.Eof(); db.Next())
            out << db.FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
        return out;
    }

    // Also makes the patient's row current, which the visit test relies on for its next click.
    // EXPECT is used because ASSERT cannot return from a function with a result.
    int stateOf(qint64 cust)
    {
        EXPECT_TRUE(list->db().Locate(QStringLiteral("Cust_id"), QVariant(cust)));
        return list->db().FieldByName(QStringLiteral("State")).AsInteger();
    }

    int today = 0;
    // Deleted by TearDown, so a test that deletes it earlier must assign a new screen or nullptr.
    TDoctorWaitingList *list = nullptr;
};

TEST_F(DoctorWaitingOnServer, OnlyTheDoctorsRowsOfTheDayWithTheVisitStatesInBothCalendars)
{
    ASSERT_NO_FATAL_FAILURE(putPatientsOnTheList());
    for (const bool hijri : {false, true}) {
        SCOPED_TRACE(hijri ? "Hijri" : "Gregorian");
        SetupData.UseHijri = hijri;
        // With the adjustment the shown day moves, yet the filter must still name the same
        // Gregorian day and find the same rows.
        SetupData.iHijriAdjust = hijri ? 1 : 0;
        delete list;
        list = new TDoctorWaitingList;
        ASSERT_TRUE(list->Open());
        EXPECT_EQ(list->ShownDay(), TodayIntDate());
        EXPECT_TRUE(list->LastSql().contains(QStringLiteral("(Wait_List.InsertDate=%1)").arg(today)));
        // Left out are 1003 (state 4), 1004 (doctor 5) and 1005 (yesterday).
        EXPECT_EQ(shownPatients(), (QList<qint64>{1001, 1002}));
        EXPECT_EQ(list->LCount->text(), QStringLiteral(" Record count = 2"));
        EXPECT_EQ(list->LDoctor->text(), QStringLiteral(" Doctor : Dr Salem"));
        // The row of each bill type carries its own invoice.
        ASSERT_TRUE(list->db().Locate(QStringLiteral("Cust_id"), QVariant(1002)));
        // The cash invoice 7 has contract 0 and is not periodic, so these values can only come
        // from the company invoice.
        EXPECT_EQ(list->db().FieldByName(QStringLiteral("Contract_id")).AsInteger(), 3);
        EXPECT_TRUE(list->db().FieldByName(QStringLiteral("IsPeriodic")).AsBoolean());
        list->Prior();
        EXPECT_EQ(shownPatients(), (QList<qint64>{1005})) << "yesterday's row";
        list->Next();
        EXPECT_EQ(shownPatients().size(), 2);
    }
}

TEST_F(DoctorWaitingOnServer, VisitButtonsShowAtTheNextRefreshAndStateFourLeavesTheList)
{
    ASSERT_NO_FATAL_FAILURE(putPatientsOnTheList());
    list = new TDoctorWaitingList;
    ASSERT_TRUE(list->Open());
    ASSERT_TRUE(list->db().Locate(QStringLiteral("Cust_id"), QVariant(1001)));
    list->btnVisitStart->click();
    EXPECT_EQ(list->db().FieldByName(QStringLiteral("State")).AsInteger(), 2) << "not re-queried";
    list->btnrefresh->click();
    EXPECT_EQ(stateOf(1001), 7);
    list->btnEndVisit->click();
    list->TimerRefresh();
    EXPECT_EQ(stateOf(1001), 8);
    // ManId holds the number of the signed-in user, 2 in this fixture.
    EXPECT_EQ(
        RemoteDLookup(QStringLiteral("Wait_List"), QStringLiteral("ManId"), QStringLiteral("Cust_id=1001")).toInt(), 2);

    // The state menu offers 3 to 8; state 4 sends the patient to the laboratory.
    list->FillStateMenu();
    QList<int> offered;
    for (QAction *a : list->Menu2->actions())
        offered << a->data().toInt();
    EXPECT_EQ(offered, (QList<int>{3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(list->db().Locate(QStringLiteral("Cust_id"), QVariant(1001)));
    // Unlike the visit buttons, this reads the list again at once: the patient is gone without a
    // refresh.
    list->SetWaitState(4);
    EXPECT_EQ(shownPatients(), (QList<qint64>{1002}));
    EXPECT_EQ(RemoteDCount(QStringLiteral("Wait_List"), QStringLiteral("Cust_id=1001")), 1) << "one row a day";
    EXPECT_EQ(
        RemoteDLookup(QStringLiteral("Wait_List"), QStringLiteral("State"), QStringLiteral("Cust_id=1001")).toInt(), 4);
}

TEST_F(DoctorWaitingOnServer, TimerKeepsTheRowByItsWaitingIdAndOpensTheRowsInvoice)
{
    CommandRegistryScope commands;
    QStringList calls;
    RegisterCommand(QStringLiteral("ShowEditNormalInvoice"),
                    CommandTextProc([&calls](const QString &a) { calls << QStringLiteral("normal ") + a; }));
    RegisterCommand(QStringLiteral("ShowPatHistoryFor"),
                    CommandTextProc([&calls](const QString &a) { calls << QStringLiteral("history ") + a; }));
    ASSERT_NO_FATAL_FAILURE(putPatientsOnTheList());
    list = new TDoctorWaitingList;
    ASSERT_TRUE(list->Open());
    ASSERT_TRUE(list->db().Locate(QStringLiteral("Cust_id"), QVariant(1002)));
    // A patient put on the list earlier in the day moves above the kept row.
    ASSERT_TRUE(RemoteExec(QStringLiteral("Update Wait_List Set InsertTime = 0, Doctor_id = 4 Where Cust_id = 1004")));
    // Called directly instead of waiting for the timer. Patient 1004 now sorts first and pushes
    // 1002 from record 2 to 3; a position kept by record number would have landed on 1001.
    list->TimerRefresh();
    EXPECT_EQ(list->db().FieldByName(QStringLiteral("Cust_id")).AsCurrency(), Currency(1002));
    EXPECT_EQ(list->db().RecNo(), 3);
    EXPECT_EQ(shownPatients(), (QList<qint64>{1004, 1001, 1002}));
    EXPECT_EQ(list->Timer1->interval(), 50000);
    EXPECT_TRUE(list->Timer1->isActive());

    ASSERT_TRUE(list->db().Locate(QStringLiteral("Cust_id"), QVariant(1001)));
    list->EditInvoice();
    list->PatientHistory();
    list->btnNormalPat->click();
    // The arguments are invoice, doctor and patient. The button for a new cash patient passes 0
    // for the invoice and the patient but keeps doctor 4.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("normal 7|4|1001"), QStringLiteral("history 1001"),
                                  QStringLiteral("normal 0|4|0")}));
}

TEST_F(DoctorWaitingOnServer, ScreenshotsInBothLanguages)
{
    ASSERT_NO_FATAL_FAILURE(putPatientsOnTheList());
    // Gives the two visible rows different states, so the picture shows two row colours.
    ASSERT_TRUE(RemoteExec(QStringLiteral("Update Wait_List Set State = 7 Where Cust_id = 1002")));
    QImage images[2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        list = new TDoctorWaitingList;
        ASSERT_TRUE(list->Open());
        list->show();
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        images[arabic] = list->grab().toImage();
        images[arabic].save(
            testsupport::screenshotFolder()
            + (arabic ? QStringLiteral("/Doctor_Waiting_List-ar.png") : QStringLiteral("/Doctor_Waiting_List-en.png")));
        delete list;
        list = nullptr;
    }
    EXPECT_NE(images[0], images[1]);
}

TEST(DoctorWaitingCommands, RegisteredWithTheirScreenKeys)
{
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    // Fills both the command and the screen registry; the flag of ScreenCaption below selects the
    // Arabic caption.
    RegisterBillingCommands();
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowDoctorWaitingList")));
    EXPECT_EQ(ScreenCaption(u"Doctor_Waiting_List", false), QStringLiteral("Doctor  Waiting List"));
    EXPECT_EQ(ScreenCaption(u"Doctor_Front_Desk", true), QStringLiteral("اجراءات الاطباء"));
    EXPECT_EQ(ScreenCaption(u"Doctor_Duty", false), QStringLiteral("Doctor Duty"));
}

} // namespace
