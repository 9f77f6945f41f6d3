// The diagnostics front desk and the analysis waiting list against the real
// server on loopback, over a day holding all four kinds with numbers the
// kinds share: the union and its kinds, a voided record greyed and refused a
// second void, a void touching its own kind only, the timer keeping a row by
// kind and number, the waiting list by the user's flags (also with the
// Hijri calendar), a patient sent on from the doctor's list, and the lower
// list and print 424 of the waiting patient.
#include "client/diagnostics/DiagnosticsOnServer.h"

#include "client/billing/Doctor_Waiting_List.h"
#include "client/core/CommandRegistry.h"
#include "client/core/SettingsCalendar.h"
#include "client/diagnostics/AnalysisFrontDesk.h"
#include "client/diagnostics/AnalysisFrontDeskRules.h"
#include "client/diagnostics/AnalysisWaitingList.h"
#include "client/diagnostics/DiagnosticsCommands.h"
#include "client/diagnostics/Rep_424.h"
#include "client/services/WaitingList.h"
#include "common/ScreenRegistry.h"
#include "domain/dates/DaySql.h"
#include "support/TestSupport.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelDates.h"

#include <QImage>
#include <QMenu>

namespace {

// Uses plain TEST and not the fixture: labels, openers and the union's text come from functions of
// their arguments, so no server or window is needed.
TEST(AnalysisDeskRules, LabelsAndOpeners)
{
    // One row per kind. The screen key and command are what a double use of the kind number must
    // lead to, while english and printed are two separate wordings that part only for kind 2:
    // "Senstivity" on the screen, "Analysis-Senstivity" on paper.
    const struct
    {
        int tType;
        const char *screenKey, *command, *english, *printed;
    } kinds[] = {
        {1, "Lab_Analysis", "ShowLabAnalysis", "Analysis", "Analysis"},
        {2, "Lab_Analysis_Sen", "ShowLabAnalysisSen", "Senstivity", "Analysis-Senstivity"},
        {3, "X_Rays", "ShowXRays", "X-Ray", "X-Ray"},
        {4, "UltraSound", "ShowUltraSound", "Ultrasound", "Ultrasound"},
    };
    for (const auto &k : kinds) {
        EXPECT_EQ(DiagnosticsOpenOf(k.tType).screenKey, QString::fromLatin1(k.screenKey));
        EXPECT_EQ(DiagnosticsOpenOf(k.tType).command, QString::fromLatin1(k.command));
        EXPECT_EQ(DiagnosticsKindLabel(k.tType, false), QString::fromLatin1(k.english));
        // The third argument asks for the printed wording. The call above leaves it out and so
        // checks the screen's wording as the default.
        EXPECT_EQ(DiagnosticsKindLabel(k.tType, false, true), QString::fromLatin1(k.printed));
    }
    // The two Arabic wordings of kind 2 differ by a single space after the dash, so a tidied
    // string would fail one of these two checks.
    EXPECT_EQ(DiagnosticsKindLabel(2, true), QStringLiteral("تحليل- حساسية"));
    EXPECT_EQ(DiagnosticsKindLabel(2, true, true), QStringLiteral("تحليل-حساسية"));
    // Kind 0 is outside 1 to 4 and must give an empty command, not the opener of some neighbouring
    // kind.
    EXPECT_TRUE(DiagnosticsOpenOf(0).command.isEmpty());
    EXPECT_EQ(DiagnosticsOpenArgument(0, 6001), QStringLiteral("0|6001"));
    const QString union_ = DiagnosticsUnionSql(20250310, 0, 6001, DiagnosticsOrder::NewestFirst);
    // Four selects need three joints. The count is taken on the exact text, two spaces included,
    // so reformatting the SQL breaks it.
    EXPECT_EQ(union_.count(QStringLiteral("Union  ALL")), 3);
    // The patient filter has to stand in each of the four selects. In a union a Where belongs to
    // its own select, so three filters would let one kind's records of every patient through.
    EXPECT_EQ(union_.count(QStringLiteral("(Customers.Cust_ID= 6001)")), 4);
    // The day's records by the real day each names, read with its own adjustment.
    EXPECT_TRUE(union_.contains(
        days::DateSql({QStringLiteral("XRays.Trans_date"), QStringLiteral("XRays.iAdjust")}, 20250310, 0)));
    // With true as the last argument the selects are joined by a plain union on its own line. In
    // SQL that form also drops duplicate rows, which Union ALL keeps. Passing nullopt asks for the
    // day without a patient.
    EXPECT_EQ(DiagnosticsUnionSql(20250310, 0, std::nullopt, DiagnosticsOrder::ByKind, true)
                  .count(QStringLiteral("\r\nunion\r\n")),
              3);
}

// Seeds one day with five records of four kinds and holds the windows as raw pointers. A test
// stores each window it makes in a field, so that TearDown still deletes it when an ASSERT leaves
// the test early.
class AnalysisDesks : public DiagnosticsOnServer
{
protected:
    void SetUp() override
    {
        DiagnosticsOnServer::SetUp();
        // A fatal failure inside the base SetUp ends that function alone, not this one. Without
        // this check the inserts below would run against a server that did not come up.
        if (HasFatalFailure())
            return;
        day = TodayIntDate();
        run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Is_active) "
                           "Values (6002, 7, 122, 'سالم', 'Salem', 1)"));
        // Numbers 5 and 6 are each taken by two kinds; X-ray 7 is voided.
        run(QStringLiteral("Insert Into Analysis_a (Trans_ID, Cust_ID, Ref_Doctor_ID, Pathologist_ID, Analysis_Date, "
                           "Analysis_time, User_Id, Deleted, AnalysisType) Values "
                           "(5, 6001, 5, 6, ?1, 900, 2, 0, 0), (6, 6002, 5, 6, ?1, 930, 2, 0, 1)")
                .replace(QStringLiteral("?1"), QString::number(day)));
        run(QStringLiteral(
                "Insert Into XRays (Trans_Id, Trans_date, Trans_Time, Cust_ID, Ref_doctor_ID, Rad_Doctor_Id, "
                "User_ID, Deleted) Values (5, ?1, 1000, 6001, 5, 6, 2, 0), (7, ?1, 1100, 6002, 5, 6, 2, 1)")
                .replace(QStringLiteral("?1"), QString::number(day)));
        // Ultrasound 6 shares its number with the sensitivity analysis. Ultrasound 8 is dated
        // yesterday and must stay out of the day's lists, although it belongs to the same patient
        // 6001.
        run(QStringLiteral("Insert Into UltraSoundTrans (Trans_Id, Trans_date, Trans_time, Cust_ID, Ref_Doctor_Id, "
                           "Rad_Doctor_Id, User_ID, Deleted) Values (6, ?1, 1200, 6001, 5, 6, 2, 0), "
                           "(8, ?2, 1200, 6001, 5, 6, 2, 0)")
                .replace(QStringLiteral("?1"), QString::number(day))
                .replace(QStringLiteral("?2"), QString::number(Vel::QDateToIntDate(QDate::currentDate().addDays(-1)))));
    }

    void TearDown() override
    {
        // The windows go before the base class ends its own set-up, and deleting a null pointer is
        // harmless for the windows a test did not open.
        delete desk;
        delete waiting;
        delete doctors;
        // Objects that asked for deleteLater are deleted here, while what the base class holds is
        // still there, instead of in a later test's event loop.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The screenshot test ends in Arabic, so the direction is put back for whichever test runs
        // next.
        Vel::SetAppRightToLeft(false);
        DiagnosticsOnServer::TearDown();
    }

    // Walks the set from the first row and leaves it at the end, so a caller that needs a current
    // row must locate one afterwards.
    static QList<std::pair<int, int>> rowsOf(ClientDataSet &set)
    {
        QList<std::pair<int, int>> rows;
        for (set.First(); !set.Eof(); set.Next())
            rows << std::pair{set.FieldByName(QStringLiteral("T_type")).AsInteger(),
                              set.FieldByName(QStringLiteral("Trans_ID")).AsInteger()};
        return rows;
    }
    // The key is the pair of kind and number. The number alone would be ambiguous: 5 is both an
    // analysis and an X-ray, 6 both a sensitivity analysis and an ultrasound.
    bool locate(ClientDataSet &set, int tType, int id)
    {
        return set.Locate(DiagnosticsRowKey(), QVariantList{tType, id});
    }
    // Reads the flag from the table itself and not from a window's dataset, so a true answer
    // proves that the void was stored. The extra text is appended to the Where clause as it
    // stands.
    bool deleted(const char *table, int id, const char *extra = "")
    {
        return db
            ->execute(QStringLiteral("Select Deleted From %1 Where Trans_Id = %2%3")
                          .arg(QLatin1String(table))
                          .arg(id)
                          .arg(QLatin1String(extra)))
            .rows.value(0)
            .value(0)
            .toBool();
    }
    // Returns the patients in the list's own order, and like rowsOf moves the cursor to the end.
    QList<qint64> waitingPatients()
    {
        QList<qint64> out;
        for (waiting->db().First(); !waiting->db().Eof(); waiting->db().Next())
            out << waiting->db().FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
        return out;
    }

    int day = 0;
    TAnalysisFrontDesk *desk = nullptr;
    TAnalysisWaitingList *waiting = nullptr;
    TDoctorWaitingList *doctors = nullptr;
};

TEST_F(AnalysisDesks, DayUnionGreysAVoidedXRayAndVoidsByKindAndNumber)
{
    desk = new TAnalysisFrontDesk;
    ASSERT_TRUE(desk->Open());
    // The stored times are 1200, 1100, 1000, 930 and 900, which gives this order. The voided X-ray
    // 7 is still listed and yesterday's ultrasound 8 is not.
    EXPECT_EQ(rowsOf(desk->db()), (QList<std::pair<int, int>>{{4, 6}, {3, 7}, {3, 5}, {2, 6}, {1, 5}}));
    EXPECT_EQ(desk->LCount->text(), QStringLiteral(" Record count = 5"));
    ASSERT_TRUE(locate(desk->db(), 2, 6));
    EXPECT_EQ(desk->db().FieldByName(QStringLiteral("Trans_Type")).AsString(), QStringLiteral("Senstivity"));

    // The voided X-ray is grey, and a second void is refused.
    ASSERT_TRUE(locate(desk->db(), 3, 7));
    // The handler takes both colours by reference and changes them for the current row, so each
    // check first gives it known starting values and a located row.
    QColor font = Qt::black, cell = Qt::white;
    desk->G->_OnCellColor(*desk->G, 0, font, cell);
    EXPECT_EQ(font, GridEngine::colorOf(0x808080));
    EXPECT_EQ(cell, GridEngine::colorOf(0xEFEFEF));
    ASSERT_TRUE(locate(desk->db(), 3, 5));
    // The font alone is reset, as it alone is checked next. The cell colour still holds the grey
    // set by the voided row.
    font = Qt::black;
    desk->G->_OnCellColor(*desk->G, 0, font, cell);
    EXPECT_EQ(font, QColor(Qt::black));
    ASSERT_TRUE(locate(desk->db(), 3, 7));
    messages.clear();
    desk->btnDel->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("This record is already deleted."));

    // Voiding X-ray 5 leaves analysis 5 alone; "No" voids nothing.
    ASSERT_TRUE(locate(desk->db(), 3, 5));
    // The answer is queued before the click because the question is asked while the click is being
    // handled. After "No" the same row is still current, so the second click needs no new locate.
    messages.queueAnswer(MessageButton::No);
    desk->btnDel->click();
    EXPECT_FALSE(deleted("XRays", 5));
    messages.queueAnswer(MessageButton::Yes);
    desk->btnDel->click();
    EXPECT_TRUE(deleted("XRays", 5));
    // Analysis 5 carries the same number as the X-ray just voided. A void that went by number
    // without the kind's table would show up here.
    EXPECT_FALSE(deleted("Analysis_a", 5));
    EXPECT_FALSE(deleted("UltraSoundTrans", 5));
    EXPECT_EQ(desk->db().FieldByName(QStringLiteral("T_type")).AsInteger(), 3) << "the row is kept";
    EXPECT_TRUE(desk->db().FieldByName(QStringLiteral("Deleted")).AsBoolean());

    // Without the Delete right of the kind nothing is voided, silently.
    allow("Lab_Analysis", true, true, true, false);
    ASSERT_TRUE(locate(desk->db(), 1, 5));
    messages.clear();
    desk->btnDel->click();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(deleted("Analysis_a", 5));
}

TEST_F(AnalysisDesks, TimerKeepsTheRowByKindAndNumber)
{
    desk = new TAnalysisFrontDesk;
    ASSERT_TRUE(desk->Open());
    // Visits every seeded row, including both pairs that share a number, so that keeping the row
    // by number alone would land on the wrong kind.
    const std::pair<int, int> kept[] = {{1, 5}, {3, 5}, {2, 6}, {4, 6}, {3, 7}};
    int newId = 20;
    for (const auto &[kind, id] : kept) {
        ASSERT_TRUE(locate(desk->db(), kind, id));
        // A new record of each kind lands above or between the rows.
        run(QStringLiteral(
                "Insert Into XRays (Trans_Id, Trans_date, Trans_Time, Cust_ID, Deleted) Values (%1, %2, 1300, "
                "6001, 0)")
                .arg(newId++)
                .arg(day));
        // The refresh is called directly, so the test does not wait out the 50000 millisecond
        // interval checked at the end.
        desk->TimerRefresh();
        EXPECT_EQ(desk->db().FieldByName(QStringLiteral("T_type")).AsInteger(), kind) << kind << "/" << id;
        EXPECT_EQ(desk->db().FieldByName(QStringLiteral("Trans_ID")).AsInteger(), id) << kind << "/" << id;
    }
    EXPECT_EQ(desk->Timer1->interval(), 50000);
    EXPECT_TRUE(desk->Timer1->isActive());
}

TEST_F(AnalysisDesks, WaitingListFollowsTheUsersFlagsInBothCalendars)
{
    // The whole scenario runs again in the Hijri calendar with an adjustment of -1, so a day that
    // is written and read with different calendar settings would leave the list empty. The table
    // is emptied first to give both rounds the same start.
    for (const bool hijri : {false, true}) {
        SCOPED_TRACE(hijri ? "Hijri" : "Gregorian");
        SetupData.UseHijri = hijri;
        SetupData.iHijriAdjust = hijri ? -1 : 0;
        ASSERT_TRUE(RemoteExec(QStringLiteral("Delete From Wait_List")));
        ASSERT_GT(AddToWaitingList(4, 0, 1, QString(), true, false, false, Currency(6001), 1, 5), Currency());
        ASSERT_GT(AddToWaitingList(3, 0, 1, QString(), true, false, false, Currency(6002), 1, 5), Currency());
        // Patient 6002 was just added with state 3. This call must turn that same row to state 2
        // instead of adding a second one, which the count of 2 at the end of the round confirms.
        ASSERT_GT(AddToWaitingList(2, 0, 1, QString(), true, false, false, Currency(6002), 1, 5), Currency())
            << "the same patient's row changes";
        ASSERT_TRUE(RemoteExec(QStringLiteral("Update Wait_List Set State = 3 Where Cust_id = 6002")));
        // Patient 6001 waits in state 4 and 6002 in state 3. The laboratory flag shows the first,
        // the radiology flag the second, both flags show both, and a user with neither sees an
        // empty list.
        const struct
        {
            bool lab, rad;
            QList<qint64> shown;
        } users[] = {{true, false, {6001}}, {false, true, {6002}}, {true, true, {6001, 6002}}, {false, false, {}}};
        for (const auto &u : users) {
            CurrentUser.IS_Analyzes = u.lab;
            CurrentUser.IS_Radiology = u.rad;
            // The flags are set before the window is built and opened, so each user gets a new
            // window. The old one is deleted first, since the field holds one pointer.
            delete waiting;
            waiting = new TAnalysisWaitingList;
            ASSERT_TRUE(waiting->Open());
            EXPECT_EQ(waitingPatients(), u.shown) << u.lab << u.rad;
        }
        EXPECT_EQ(RemoteDCount(QStringLiteral("Wait_List"), QString()), 2) << "one row per patient a day";
    }
}

TEST_F(AnalysisDesks, StateFourFromTheDoctorMovesThePatientToTheLaboratory)
{
    CurrentUser.Doctor_id = 5;
    CurrentUser.IS_Analyzes = true;
    // State 2 puts the patient before the doctor, so at first the doctor's list holds one row and
    // the analysis list none.
    ASSERT_GT(AddToWaitingList(2, 0, 1, QString(), true, false, false, Currency(6001), 1, 5), Currency());
    doctors = new TDoctorWaitingList;
    ASSERT_TRUE(doctors->Open());
    waiting = new TAnalysisWaitingList;
    ASSERT_TRUE(waiting->Open());
    EXPECT_EQ(doctors->db().RecordCount(), 1);
    EXPECT_TRUE(waitingPatients().isEmpty());
    doctors->SetWaitState(4);
    EXPECT_EQ(doctors->db().RecordCount(), 0);
    // The move was made in the other window, so this list shows the patient after its own refresh.
    // The doctor's list, which made the change, is already empty without one.
    waiting->TimerRefresh();
    EXPECT_EQ(waitingPatients(), QList<qint64>{6001});

    // Sent back to the doctor from the laboratory's state menu (2 to 6).
    waiting->FillStateMenu();
    QList<int> offered;
    for (QAction *a : waiting->Menu2->actions())
        offered << a->data().toInt();
    EXPECT_EQ(offered, (QList<int>{2, 3, 4, 5, 6}));
    waiting->SetWaitState(2);
    EXPECT_TRUE(waitingPatients().isEmpty());
    doctors->TimerRefresh();
    EXPECT_EQ(doctors->db().RecordCount(), 1);
}

TEST_F(AnalysisDesks, LowerListAndPrintShowTheWaitingPatientsRecordsNewestFirst)
{
    CurrentUser.IS_Analyzes = true;
    CurrentUser.IS_Radiology = true;
    ASSERT_GT(AddToWaitingList(4, 0, 1, QString(), true, false, false, Currency(6001), 1, 5), Currency());
    ASSERT_GT(AddToWaitingList(3, 0, 1, QString(), true, false, false, Currency(6002), 1, 5), Currency());
    waiting = new TAnalysisWaitingList;
    ASSERT_TRUE(waiting->Open());
    // Moving the upper list's row is enough to change the lower list, which follows the current
    // patient. Patient 6001 has records at 1200, 1000 and 900; 6002 has them at 1100, voided but
    // still shown, and 930.
    ASSERT_TRUE(waiting->db().Locate(QStringLiteral("Cust_id"), QVariant(6001)));
    EXPECT_EQ(rowsOf(waiting->lower()), (QList<std::pair<int, int>>{{4, 6}, {3, 5}, {1, 5}}));
    ASSERT_TRUE(waiting->db().Locate(QStringLiteral("Cust_id"), QVariant(6002)));
    EXPECT_EQ(rowsOf(waiting->lower()), (QList<std::pair<int, int>>{{3, 7}, {2, 6}}));

    // The lower list's void, by kind and number too.
    ASSERT_TRUE(locate(waiting->lower(), 2, 6));
    messages.queueAnswer(MessageButton::Yes);
    waiting->btnDel->click();
    EXPECT_TRUE(deleted("Analysis_a", 6));
    EXPECT_FALSE(deleted("UltraSoundTrans", 6));

    // The print takes the current waiting patient, so the row is put back on 6001. The names of
    // 6002 must then be absent from the page.
    ASSERT_TRUE(waiting->db().Locate(QStringLiteral("Cust_id"), QVariant(6001)));
    outputs.clear();
    waiting->btnPrint->click();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].file, QStringLiteral("424.json"));
    ASSERT_FALSE(outputs[0].pages.pages.empty());
    const QStringList texts = outputs[0].pages.pages[0].texts();
    const QString date = LongDateText(day, 0, false, SettingsCalendar(), false);
    EXPECT_TRUE(texts.contains(date)) << texts.join(u'|').toStdString();
    QStringList kinds;
    // Whole texts are compared, not parts of them, so "Analysis" does not also match a longer
    // title. The page's order is kept, which lets the check below prove that the newest comes
    // first.
    for (const QString &t : texts)
        if (t == QLatin1String("Ultrasound") || t == QLatin1String("X-Ray") || t == QLatin1String("Analysis")
            || t == QLatin1String("Analysis-Senstivity"))
            kinds << t;
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("Ultrasound"), QStringLiteral("X-Ray"), QStringLiteral("Analysis")}));
    EXPECT_FALSE(texts.contains(QStringLiteral("Salem")));
    EXPECT_FALSE(texts.contains(QStringLiteral("سالم")));

    // An empty day is titled with the day asked.
    outputs.clear();
    // No seeded record falls on this day, so the date in the title cannot come from a row and has
    // to come from the argument.
    const int empty = 20200101;
    PrintRep424(empty, std::nullopt);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_TRUE(outputs[0].pages.pages[0].texts().contains(LongDateText(empty, 0, false, SettingsCalendar(), false)));
}

TEST_F(AnalysisDesks, ScreenshotsInBothLanguages)
{
    CurrentUser.IS_Analyzes = true;
    CurrentUser.IS_Radiology = true;
    ASSERT_GT(AddToWaitingList(4, 0, 1, QString(), true, false, false, Currency(6001), 1, 5), Currency());
    ASSERT_GT(AddToWaitingList(3, 0, 1, QString(), true, false, false, Currency(6002), 1, 5), Currency());
    for (const char *screen : {"AnalysisFrontDesk", "AnalysisWaitingList"}) {
        QImage images[2];
        for (const bool arabic : {false, true}) {
            // The direction is set before the window is built, so the window is created in that
            // language from the start.
            Vel::SetAppRightToLeft(arabic);
            QWidget *form = nullptr;
            if (QLatin1String(screen) == QLatin1String("AnalysisFrontDesk")) {
                desk = new TAnalysisFrontDesk;
                ASSERT_TRUE(desk->Open());
                form = desk;
            } else {
                waiting = new TAnalysisWaitingList;
                ASSERT_TRUE(waiting->Open());
                form = waiting;
            }
            form->show();
            QApplication::processEvents();
            images[arabic] = form->grab().toImage();
            images[arabic].save(testsupport::screenshotFolder() + u'/' + QLatin1String(screen)
                                + (arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png")));
            // The window is deleted through form, and both fields are then cleared so that
            // TearDown does not delete it a second time.
            delete form;
            desk = nullptr;
            waiting = nullptr;
        }
        // Two equal pictures would mean that the language change had no visible effect on the
        // window.
        EXPECT_NE(images[0], images[1]) << screen;
    }
}

// Registration is checked without opening a window. Rep_424 is a print and not a window of its
// own, yet it has a caption in the screen registry too.
TEST(AnalysisDeskCommands, RegisteredWithTheirScreenKeys)
{
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    RegisterDiagnosticsCommands();
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowAnalysisFrontDesk")));
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowAnalysisWaitingList")));
    EXPECT_EQ(ScreenCaption(u"Analysis_Front_Desk", false), QStringLiteral("Analysis Front Desk"));
    EXPECT_EQ(ScreenCaption(u"Rep_424", false), QStringLiteral("Analysis for a specific day"));
}

} // namespace
