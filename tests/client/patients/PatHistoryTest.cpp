// The patient history file: the check texts' codec as a table, and the
// screen against the real server on loopback (numbering within the patient,
// one server save per save and nothing stored by a failed one, a list item
// that toggles, texts held to their columns, the close refused while a
// record is being edited, print 507 of one record, the Patient button, the
// invoices page with voided invoices and no negative parts).
#include "client/patients/PatientsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/core/ScreenHost.h"
#include "client/core/ReportLoader.h"
#include "client/patients/MedHistoryCodec.h"
#include "client/patients/Pat_History.h"
#include "client/patients/PatientSaving.h"
#include "client/patients/PatientsCommands.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/ReportsCommands.h"
#include "common/CurrentAccount.h"
#include "common/ScreenRegistry.h"
#include "common/SetupData.h"
#include "domain/patients/MedHistory.h"
#include "server/core/WriteTransaction.h"
#include "support/TestSupport.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelDates.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>

namespace {

using namespace MedHistoryCodec;

// The codec is checked as plain functions, with no server and no form. A ticks text holds one
// character for a box, '1' for ticked, with box n at index n - 1, and a trip through TextToTicks
// and TicksToText has to give a text of exactly the length asked for.
TEST(MedHistoryCodecTable, TicksAndTextsBothWays)
{
    EXPECT_EQ(TicksToText(TextToTicks(QString(), 10)), QStringLiteral("0000000000")) << "all unticked";
    EXPECT_EQ(ListItems(3).size(), 9) << "list 4 holds 9 items";
    EXPECT_EQ(patients::MedHistoryListSizes[3], 9);
    EXPECT_EQ(ListItems(0).size(), 10);
    QList<bool> mental(patients::MentalStateBoxes, false);
    mental[46] = true; // box 47, "intrusive"
    EXPECT_EQ(TicksToText(mental), QString(46, u'0') + u'1');
    EXPECT_EQ(MentalBoxCaption(47), QStringLiteral("intrusive"));
    // A short text is filled up with unticked boxes on the right ("1" for 10 boxes becomes
    // "1000000000") and a long one is cut, so the three ticks after the tenth character of
    // "0000000000111" are lost. The letters in "x1y1" count as unticked and give "0101".
    const struct
    {
        const char *text;
        int count;
        const char *back;
    } cases[] = {
        {"1010000001", 10, "1010000001"},    {"111111111", 9, "111111111"}, {"1", 10, "1000000000"},
        {"0000000000111", 10, "0000000000"}, {"x1y1", 4, "0101"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TicksToText(TextToTicks(QString::fromLatin1(c.text), c.count)), QString::fromLatin1(c.back))
            << c.text;
    // Every box is on exactly one row of the examination.
    QList<int> boxes;
    for (const MentalRow &row : MentalRows())
        boxes += row.boxes;
    // The rows need not name their boxes in number order, so the numbers are sorted first.
    // Comparing the whole list with 1 to 47 then fails on a missing box and also on one that
    // stands on two rows; a set would hide the second.
    std::sort(boxes.begin(), boxes.end());
    QList<int> all;
    for (int i = 1; i <= 47; ++i)
        all << i;
    EXPECT_EQ(boxes, all);
}

TEST(MedHistoryCodecTable, RecordChecks)
{
    // One valid record is the base, and each check below spoils a single value in a fresh copy of
    // it, so a refusal can come from that value alone. An empty text from MedHistoryRefusal means
    // accepted.
    patients::MedHistoryRecord r;
    r.custId = 5;
    r.theDate = 20250310;
    for (int l = 0; l < 4; ++l)
        r.lists[l] = NoTicks(patients::MedHistoryListSizes[l]);
    r.mentalState = NoTicks(47);
    EXPECT_EQ(patients::MedHistoryRefusal(r), QString());
    const std::optional<patients::MedHistoryRecord> back =
        patients::MedHistoryFromJson(patients::MedHistoryToJson(r), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lists[3], QStringLiteral("000000000"));
    patients::MedHistoryRecord bad = r;
    // Ten ticks for the list of nine. The codec would cut such a text to fit, but the record check
    // asks for the exact length and refuses it.
    bad.lists[3] = NoTicks(10);
    EXPECT_FALSE(patients::MedHistoryRefusal(bad).isEmpty());
    bad = r;
    bad.mentalState[3] = u'2';
    EXPECT_FALSE(patients::MedHistoryRefusal(bad).isEmpty());
    bad = r;
    bad.remarks = QString(256, u'a');
    EXPECT_FALSE(patients::MedHistoryRefusal(bad).isEmpty());
    bad = r;
    bad.custId = 0;
    EXPECT_FALSE(patients::MedHistoryRefusal(bad).isEmpty());
}

// Each test gets two patients without history, a report environment of its own and a print output
// that collects instead of showing: previews end up in printed and designed files in designed. The
// form belongs to the fixture; open() makes it and TearDown deletes it.
class PatHistoryOnServer : public PatientsOnServer
{
protected:
    void SetUp() override
    {
        PatientsOnServer::SetUp();
        // A failing ASSERT in the base SetUp ends that function and not this one, so the failure
        // is looked up before the server is used.
        if (HasFatalFailure())
            return;
        patient(1001, 1, 12, QStringLiteral("أحمد"), QStringLiteral("Ahmad"));
        patient(1002, 1, 13, QStringLiteral("سالم"), QStringLiteral("Salem"));
        // Both objects are global and outlive the test, so they are copied before the first change
        // and put back in TearDown. The preview and design lambdas set below hold this fixture's
        // address and must not stay behind after it.
        savedEnv = CurrentReportEnvironment();
        savedOutput = CurrentPrintOutput();
        ReportEnvironment &env = CurrentReportEnvironment();
        env.reportsPath = testsupport::sourcePath(QStringLiteral("reports")) + u'/';
        env.arabic = [] { return Vel::AppRightToLeft(); };
        env.printers = [] { return QStringList{QStringLiteral("Reports")}; };
        CurrentPrintOutput().preview = [this](Report &r) { printed.push_back(r.prepared()); };
        CurrentPrintOutput().design = [this](Report &r) { designed.push_back(r.fileName()); };
        RegisterReportsCommands();
    }

    void TearDown() override
    {
        // The hook goes first: a test may have set one that refers to its own local variables,
        // such as the saves counter, and these are gone by the time TearDown runs.
        WriteTransaction::SetFaultHook(nullptr);
        delete form;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CurrentReportEnvironment() = savedEnv;
        CurrentPrintOutput() = savedOutput;
        PatientsOnServer::TearDown();
    }

    void open(qint64 cust)
    {
        // The fixture keeps one form at a time: a second call overwrites the pointer, so a test
        // that opens again deletes the earlier form first. A failing ASSERT here ends open() and
        // not the test that called it.
        form = new TPatHistory;
        ASSERT_TRUE(form->OpenFor(cust));
    }

    QString column(const char *name, int row, qint64 cust = 1001)
    {
        return value(QStringLiteral("Select %1 From Cust_Med_History Where Cust_id = %2 And Row_id = %3")
                         .arg(QLatin1String(name))
                         .arg(cust)
                         .arg(row))
            .toString();
    }

    CommandRegistryScope commands;
    ReportEnvironment savedEnv;
    PrintOutput savedOutput;
    std::vector<PreparedReport> printed;
    QStringList designed;
    TPatHistory *form = nullptr;
};

TEST_F(PatHistoryOnServer, RecordsAreNumberedWithinThePatientOneSaveCallEach)
{
    int saves = 0;
    // The hook is handed the names of steps in the write transactions, and returning false lets a
    // step pass. Names starting with "history " are counted, so one save that reached the server
    // twice would show as 2.
    WriteTransaction::SetFaultHook([&saves](const QString &name) {
        if (name.startsWith(QLatin1String("history ")))
            ++saves;
        return false;
    });
    open(1001);
    EXPECT_EQ(form->lbCounter->text(), QStringLiteral(" 0 "));
    EXPECT_EQ(form->lbPatient->text(), QStringLiteral(" Ahmad"));

    // Typing on a patient without records starts his first.
    form->ClickListItem(0, 2);
    // Lists and items are both counted from 0, while MentalBox counts from 1: item 8 of list 3 is
    // the last of nine and is stored as "000000001", and box 47 is the character after 46 zeros.
    form->ClickListItem(3, 8);
    form->MentalBox(47)->click();
    form->edDiagnose->setText(QStringLiteral("Gout, O'Brien's type"));
    form->SetPickedDate(1, 20240105);
    ASSERT_TRUE(form->Editing());
    form->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_FALSE(form->Editing());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(column("Arthritis", 1), QStringLiteral("0010000000"));
    EXPECT_EQ(column("PastMedical_3", 1), QStringLiteral("000000001"));
    EXPECT_EQ(column("PastMedical_1", 1), QStringLiteral("0000000000"));
    EXPECT_EQ(column("Mental_state", 1), QString(46, u'0') + u'1');
    EXPECT_EQ(column("Diagnose", 1), QStringLiteral("Gout, O'Brien's type"));
    EXPECT_EQ(column("LasteyeExam_date", 1), QStringLiteral("20240105"));
    EXPECT_EQ(column("ResultLastTBTest", 1), QStringLiteral("000"));
    EXPECT_EQ(column("Symp_wor_1", 1), QString(14, u'0'));
    EXPECT_EQ(column("User_id", 1), QStringLiteral("2"));
    EXPECT_EQ(column("TheDate", 1).toInt(), Vel::QDateToIntDate(QDate::currentDate()));

    // The second record is 2; a click toggles an item back off.
    form->btnAdd->click();
    form->ClickListItem(1, 0);
    form->ClickListItem(1, 0);
    EXPECT_FALSE(form->ListItemTicked(1, 0));
    form->ClickListItem(1, 9);
    form->btnSave->click();
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(column("PastMedical_1", 2), QStringLiteral("0000000001"));
    EXPECT_EQ(form->lbCounter->text(), QStringLiteral(" 2 "));

    // Editing the first record again: untick everything.
    form->btnFirst->click();
    EXPECT_TRUE(form->ListItemTicked(0, 2));
    EXPECT_TRUE(form->MentalBox(47)->isChecked());
    form->ClickListItem(0, 2);
    form->ClickListItem(3, 8);
    form->MentalBox(47)->click();
    form->btnSave->click();
    // Clicking an item on a saved record starts its editing, and the three clicks are one edit
    // with one save. The count of rows below stays 2 because the row is changed in place.
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(column("Arthritis", 1), QStringLiteral("0000000000"));
    EXPECT_EQ(column("Mental_state", 1), QString(47, u'0'));
    EXPECT_EQ(count(QStringLiteral("Cust_Med_History")), 2);
    // A second patient starts at 1 again.
    form->SwitchPatient(1002);
    form->ClickListItem(2, 1);
    form->btnSave->click();
    EXPECT_EQ(column("PastMedical_2", 1, 1002), QStringLiteral("0100000000"));
}

// A record whose date or one of whose examination dates is no day of its
// calendar (30 Sha'ban 1448, 29 February 2027) is refused by the server with
// the date named and nothing is stored; real days of either calendar are taken.
TEST_F(PatHistoryOnServer, DatesThatAreNoDaysAreRefused)
{
    patients::MedHistoryRecord r;
    r.custId = 1001;
    for (int l = 0; l < 4; ++l)
        r.lists[l] = QString(patients::MedHistoryListSizes[l], u'0');
    r.mentalState = QString(patients::MentalStateBoxes, u'0');
    // The calendar follows from the year, 1448 being Hijri and 2026 Gregorian, and the two may be
    // mixed in one record, as the last row shows. In the third row the record's date is good and
    // the X-ray's has month 13; a lastXray of 0 means no date and is taken.
    const struct
    {
        int theDate, lastXray;
        bool taken;
    } cases[] = {
        {14480830, 0, false},        {20270229, 0, false}, {14480829, 14481301, false},
        {20260310, 20270229, false}, {14480829, 0, true},  {20260310, 14471230, true},
    };
    int stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.theDate);
        r.theDate = c.theDate;
        r.lastXrayDate = c.lastXray;
        const MedHistorySaveAnswer a = SaveMedHistoryOnServer(r);
        EXPECT_EQ(a.ok(), c.taken) << a.error.toStdString();
        if (!c.taken) {
            // The message must name the date at fault. In the refused rows with an X-ray date that
            // date is the bad one, since theDate is valid there; in the others it is theDate.
            EXPECT_TRUE(a.error.contains(QString::number(c.lastXray ? c.lastXray : c.theDate)))
                << a.error.toStdString();
        }
        stored += c.taken ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("Cust_Med_History")), stored);
    }
}

TEST_F(PatHistoryOnServer, AFailedSaveStoresNothingAndKeepsWhatWasTyped)
{
    open(1001);
    // Returning true makes the save fail at that step of the transaction. No row may be found
    // afterwards, so whatever the save had written by then has to be rolled back.
    WriteTransaction::SetFaultHook([](const QString &name) { return name == QLatin1String("history inserted"); });
    form->ClickListItem(0, 0);
    form->edRemarks->setText(QStringLiteral("kept"));
    messages.clear();
    form->btnSave->click();
    EXPECT_EQ(count(QStringLiteral("Cust_Med_History")), 0);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    // The form stays in editing with its ticks and texts. The second btnSave click below relies on
    // this: it stores "kept" with nothing typed again.
    EXPECT_TRUE(form->Editing());
    EXPECT_TRUE(form->ListItemTicked(0, 0));
    EXPECT_EQ(form->edRemarks->text(), QStringLiteral("kept"));
    EXPECT_EQ(form->edRemarks->maxLength(), 255);

    // While editing, closing is refused with the form manager's request.
    messages.clear();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(messages.lastText().endsWith(QStringLiteral("Please save or cancel changes first.")))
        << messages.lastText().toStdString();
    WriteTransaction::SetFaultHook(nullptr);
    form->btnSave->click();
    EXPECT_EQ(count(QStringLiteral("Cust_Med_History")), 1);
    EXPECT_EQ(column("Remarks", 1), QStringLiteral("kept"));

    // Without the Edit right a saved record cannot be changed.
    allowOnly(QStringLiteral("Pat_History"), 1 | 2);
    messages.clear();
    RunGuarded([this] { form->ClickListItem(0, 5); });
    EXPECT_FALSE(form->Editing());
    EXPECT_FALSE(form->ListItemTicked(0, 5));
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
}

TEST_F(PatHistoryOnServer, PrintsOneRecord)
{
    open(1001);
    // Both records tick box 3 and differ in the diagnosis. A printout that took in both records
    // would therefore hold two ticked boxes and both texts.
    for (const char *diagnosis : {"First visit", "Second visit"}) {
        form->btnAdd->click();
        form->edDiagnose->setText(QString::fromLatin1(diagnosis));
        form->MentalBox(3)->click();
        form->btnSave->click();
    }
    ASSERT_EQ(count(QStringLiteral("Cust_Med_History")), 2);
    form->btnFirst->click();
    form->btnPrint->click();
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].pages.size(), 1u);
    const QStringList texts = printed[0].pages[0].texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("First visit"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Second visit")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ahmad")));
    int ticked = 0;
    for (const PageItem &item : printed[0].pages[0].items)
        ticked += item.kind == PageItem::Kind::CheckBox && item.checked;
    EXPECT_EQ(ticked, 1) << "box 3 only";
    form->btnDesign->click();
    EXPECT_EQ(designed.size(), 1);
}

TEST_F(PatHistoryOnServer, PatientButtonSwitchesEveryPageAndTheInvoicesShowNoNegativeParts)
{
    // Debit is the cost less what was paid, credit is what was paid: bill 1 gives 100 - 30 = 70
    // and 30. Bill 2 is voided and paid above its cost, 50 - 80 = -30, which shows as 0. Bill 3
    // belongs to the other patient.
    run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, Clinic_id, "
                       "Total_cost, Co_disc, Pat_disc, Amount, Deleted, IsPeriodic, Claim_id) Values "
                       "(1, 1, 20250310, 900, 1001, 0, 1, 100, 0, 0, 30, 0, 0, 0), "
                       "(1, 2, 20250311, 900, 1001, 0, 1, 50, 0, 0, 80, 1, 0, 0), "
                       "(1, 3, 20250311, 1000, 1002, 0, 1, 70, 0, 0, 0, 0, 0, 0)"));
    run(QStringLiteral(
        "Insert Into XRays (Trans_Id, Trans_date, Trans_Time, Cust_ID, Deleted) Values (4, 20250310, 900, "
        "1001, 0), (5, 20250310, 900, 1002, 0)"));
    // A voided analysis with the same number as this patient's X-ray: the two come from different
    // tables and both have to be listed.
    run(QStringLiteral(
        "Insert Into Analysis_a (Trans_ID, Cust_ID, Analysis_Date, Analysis_time, Deleted, AnalysisType) "
        "Values (4, 1001, 20250309, 900, 1, 1)"));
    open(1001);
    ClientDataSet &bills = form->invoices();
    ASSERT_EQ(bills.RecordCount(), 2) << "the voided invoice too";
    bills.First();
    EXPECT_EQ(bills.FieldByName(QStringLiteral("Bill_id")).AsInteger(), 2) << "latest first";
    EXPECT_TRUE(bills.FieldByName(QStringLiteral("Deleted")).AsBoolean());
    EXPECT_EQ(bills.FieldByName(QStringLiteral("debit")).AsCurrency(), Currency()) << "50 - 80 shows 0";
    EXPECT_EQ(bills.FieldByName(QStringLiteral("credit")).AsCurrency(), Currency(80));
    bills.Next();
    EXPECT_EQ(bills.FieldByName(QStringLiteral("debit")).AsCurrency(), Currency(70));
    EXPECT_EQ(bills.FieldByName(QStringLiteral("credit")).AsCurrency(), Currency(30));
    ClientDataSet &diagnostics = form->diagnostics();
    EXPECT_EQ(diagnostics.RecordCount(), 2);
    diagnostics.First();
    EXPECT_EQ(diagnostics.FieldByName(QStringLiteral("T_type")).AsInteger(), 3);
    diagnostics.Next();
    EXPECT_EQ(diagnostics.FieldByName(QStringLiteral("Trans_Type")).AsString(), QStringLiteral("Senstivity"));

    form->SwitchPatient(1001);
    EXPECT_EQ(bills.RecordCount(), 2) << "the same patient changes nothing";
    // 0 stands for no patient and is ignored, so the form stays on 1001 and does not become empty.
    form->SwitchPatient(0);
    EXPECT_EQ(form->CustId(), 1001);
    form->SwitchPatient(1002);
    EXPECT_EQ(form->lbPatient->text(), QStringLiteral(" Salem"));
    ASSERT_EQ(bills.RecordCount(), 1);
    EXPECT_EQ(bills.FieldByName(QStringLiteral("Bill_id")).AsInteger(), 3);
    ASSERT_EQ(diagnostics.RecordCount(), 1);
    EXPECT_EQ(diagnostics.FieldByName(QStringLiteral("Trans_ID")).AsInteger(), 5);
    EXPECT_EQ(form->lbCounter->text(), QStringLiteral(" 0 "));
}

TEST_F(PatHistoryOnServer, ScreenshotsInBothLanguages)
{
    run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, Clinic_id, "
                       "Total_cost, Co_disc, Pat_disc, Amount, Deleted, IsPeriodic, Claim_id) Values "
                       "(1, 1, 20250310, 900, 1001, 0, 1, 100, 0, 0, 30, 0, 0, 0), "
                       "(1, 2, 20250311, 900, 1001, 0, 1, 50, 0, 0, 80, 1, 0, 0), "
                       "(2, 3, 20250312, 900, 1001, 0, 1, 30, 30, 0, 0, 0, 0, 0)"));
    run(QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price) Values "
                       "(2, 3, 1, 1, 1, 30), (2, 3, 2, 6, 1, 100)"));
    // The bound mental state is 10 + 36 + 1 = 47 characters and ticks boxes 1, 5 and 47, so the
    // first and the last box are both in the picture.
    run(QStringLiteral(
            "Insert Into Cust_Med_History (Cust_id, TheDate, Row_id, Arthritis, PastMedical_1, PastMedical_2, "
            "PastMedical_3, ResultLastTBTest, Symp_wor_1, Symp_wor_2, Mental_state, Diagnose, Remarks) Values "
            "(1001, 20250310, 1, '0100000001', '1000000000', '0000000000', '000000001', '000', "
            "'00000000000000', '00000000000000', ?, 'التهاب المفاصل', 'Follow up in two weeks')"),
        {QStringLiteral("1000100000") + QString(36, u'0') + u'1'});
    QImage images[2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        open(1001);
        form->resize(1100, 1000);
        form->show();
        QApplication::processEvents();
        images[arabic] = form->grab().toImage();
        const QString language = arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png");
        images[arabic].save(testsupport::screenshotFolder() + QStringLiteral("/Pat_History") + language);
        // The examination below the lists, and the invoices page.
        auto *mental = form->findChild<QWidget *>(QStringLiteral("gbMental"));
        ASSERT_TRUE(mental);
        mental->grab().save(testsupport::screenshotFolder() + QStringLiteral("/Pat_History-mental") + language);
        form->Pages->setCurrentIndex(1);
        QApplication::processEvents();
        // The company bill is current: its type ("Company patient") and its
        // services ("General Physician ...") show whole in their columns.
        ASSERT_TRUE(form->invoices().Locate(QStringLiteral("Bill_id"), 3));
        QApplication::processEvents();
        for (TqalDBGrid *grid : {form->gInvoices, form->gLines}) {
            ASSERT_GT(grid->model()->rowCount(), 0) << grid->objectName().toStdString();
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                for (int column = 0; column < grid->model()->columnCount(); ++column) {
                    const QString text = grid->model()->index(row, column).data(Qt::DisplayRole).toString();
                    // A text has to fit in its cell less 5 pixels, so a cell 100 wide takes a text
                    // of up to 95. The width is measured in the column's own font, which can
                    // differ from the grid's.
                    const int room = grid->visualRect(grid->model()->index(row, column)).width() - 5;
                    EXPECT_LE(QFontMetrics(grid->Columns(column).Font).horizontalAdvance(text), room)
                        << grid->objectName().toStdString() << " cuts \"" << text.toStdString() << "\"";
                }
            }
        }
        form->grab().save(testsupport::screenshotFolder() + QStringLiteral("/Pat_History-invoices") + language);
        // open() makes a new form in the next language, and TearDown deletes whatever the pointer
        // holds; so the form is deleted here and the pointer cleared, or it would be deleted
        // twice.
        delete form;
        form = nullptr;
    }
    EXPECT_NE(images[0], images[1]);
}

// In a main window lower than the whole history page (a laptop's screen) the
// window fits its work area: its bottom and its buttons show, and the page
// scrolls instead.
TEST_F(PatHistoryOnServer, TheWindowFitsAWorkAreaLowerThanItsPage)
{
    QMdiArea area;
    area.resize(1280, 560);
    area.show();
    // From here screens open as windows inside this area. It is a local object, so it has to be
    // taken back with SetScreenArea(nullptr) before the test returns.
    SetScreenArea(&area);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        ShowPatHistoryFor(Currency(1001));
        ASSERT_EQ(area.subWindowList().size(), 1);
        QMdiSubWindow *frame = area.subWindowList().first();
        auto *history = dynamic_cast<TPatHistory *>(frame->widget());
        ASSERT_TRUE(history);
        QApplication::processEvents();
        const QRect work = area.viewport()->rect();
        EXPECT_TRUE(work.contains(frame->geometry())) << "the frame inside the work area";
        // The button's place is known relative to its parent, so its corner is mapped to the
        // viewport first; both rectangles are then in the same coordinates.
        const QRect close(history->btnClose->mapTo(area.viewport(), QPoint()), history->btnClose->size());
        EXPECT_TRUE(work.contains(close)) << "its buttons show";
        EXPECT_TRUE(area.grab().save(testsupport::screenshotFolder()
                                     + QStringLiteral("/Pat_History-fits-%1.png").arg(arabic ? "ar" : "en")));
        area.closeAllSubWindows();
        // Closed windows are destroyed by a deferred delete. Running it here lets the second pass
        // find exactly one window in the area, which the ASSERT above needs.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SetScreenArea(nullptr);
}

TEST(PatHistoryCommands, Registered)
{
    // The scopes come first, so that the commands and screens registered here stay within this
    // test and go when it ends.
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    RegisterPatientsCommands();
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowPatHistory")));
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowPatHistoryFor")));
    EXPECT_EQ(ScreenCaption(u"Pat_History", true), QStringLiteral("الملف الإلكتروني"));
}

} // namespace
