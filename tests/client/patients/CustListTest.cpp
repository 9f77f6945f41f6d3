// The patient files browser against the real server: it does not open
// without file types; the patients of the selected type, narrowed by the
// filter (file numbers, and a company as the patient's class belonging to
// it) and moved to the patient found; a patient with a dental-laboratory
// transaction (or any row naming him) is not deleted, one without is, and
// the next patient gets a new number with no history; a move to the
// patient's own place is refused and to a free place moves and reselects
// him; an editor's return goes to the patient it hands back, and an editor
// closing inside the main window's area brings the open browser to the front
// on his file type and on him (a browser not open takes nothing); the list and
// the card print their fields; screenshots in both languages.
#include "PatientsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/core/ScreenHost.h"
#include "client/patients/Cust_Edit.h"
#include "client/patients/Ask_For_Move.h"
#include "client/patients/Cust_Filter.h"
#include "client/patients/Cust_Find.h"
#include "client/patients/Cust_List.h"
#include "client/patients/PatientFileCalls.h"
#include "client/patients/Rep_427.h"
#include "client/core/RemoteCallError.h"
#include "client/core/ReportLoader.h"
#include "domain/dates/RealDays.h"
#include "platform/dataset/Field.h"
#include "platform/report/Report.h"
#include "support/TestSupport.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class CustListOnServer : public PatientsOnServer
{
protected:
    void SetUp() override
    {
        PatientsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        Vel::SetAppRightToLeft(false);
        run(QStringLiteral(
            "Insert Into Company (Company_id, Name_a, Name_e, Is_active) Values (6, 'شركة', 'Acme', 1)"));
        run(QStringLiteral("Insert Into Classes (Class_id, Company_id, Name_a, Name_e) Values (9, 6, 'أ', 'A')"));
        patient(521, 1, 1, QStringLiteral("سالم عمر"), QStringLiteral("Salem Omar"), QStringLiteral("0551"));
        patient(522, 1, 3, QStringLiteral("هدى علي"), QStringLiteral("Huda Ali"), QString(), true, 9);
        patient(523, 1, 7, QStringLiteral("منى سعد"), QStringLiteral("Mona Saad"));
        patient(524, 2, 1, QStringLiteral("نادر سالم"), QStringLiteral("Nader Salem"));
    }

    static QList<qint64> listed(ClientDataSet &ds)
    {
        QList<qint64> ids;
        for (ds.First(); !ds.Eof(); ds.Next())
            ids << ds.FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
        return ids;
    }
    static qint64 current(ClientDataSet &ds) { return ds.FieldByName(QStringLiteral("Cust_id")).AsCurrency().units(); }
};

TEST_F(CustListOnServer, WithoutFileTypesTheBrowserDoesNotOpen)
{
    run(QStringLiteral("Delete From FileTypes"));
    TCustList list;
    EXPECT_FALSE(list.Open());
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("No records for file types. Please define file types before calling this function."));
}

TEST_F(CustListOnServer, TheListFollowsTheFileTypeTheFilterAndTheFind)
{
    TCustList list;
    ASSERT_TRUE(list.Open());
    EXPECT_EQ(listed(list.patients()), (QList<qint64>{521, 522, 523}));
    list.GoTo(2, 524);
    EXPECT_EQ(listed(list.patients()), QList<qint64>{524});

    // File numbers "1-5" of type 1, then a company: the patients of its classes.
    onModal<TCustFilter>([](TCustFilter &f) {
        f.cbFileType->setData(QStringLiteral("1"));
        f.xFileNumbers->setText(QStringLiteral("1-5"));
        f.btnOk->click();
    });
    list.btnFilter->click();
    EXPECT_EQ(list.types().FieldByName(QStringLiteral("Item_id")).AsInteger(), 1);
    EXPECT_EQ(listed(list.patients()), (QList<qint64>{521, 522}));
    onModal<TCustFilter>([](TCustFilter &f) {
        f.cbCompany->setData(QStringLiteral("6"));
        f.CompanyChanged();
        f.btnOk->click();
    });
    list.btnFilter->click();
    EXPECT_EQ(listed(list.patients()), QList<qint64>{522});
    // File numbers without a file type are refused and the dialog stays.
    onModal<TCustFilter>([this](TCustFilter &f) {
        f.xFileNumbers->setText(QStringLiteral("7"));
        f.btnOk->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("Please specify file type."));
        EXPECT_TRUE(f.isVisible());
        f.btnCancel->click();
    });
    list.btnFilter->click();
    EXPECT_EQ(listed(list.patients()), QList<qint64>{522}) << "a cancelled filter keeps the list";

    // The find's patient: his file type, his row, the filter dropped.
    onModal<TCustFind>([](TCustFind &find) { find.done(QDialog::Rejected); });
    list.btnFind->click();
    EXPECT_EQ(listed(list.patients()), QList<qint64>{522});
    list.btnRefresh->click();
    EXPECT_EQ(listed(list.patients()), (QList<qint64>{521, 522, 523}));
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
}

// The filter's registration dates take the patients registered on the real
// days the typed dates name, in either calendar: under Hijri with the
// adjustment 1 a Hijri day lists the Gregorian registrations of its day and
// the Hijri ones written under any adjustment that name it, and leaves out a
// Hijri date that reads the same but was written under another adjustment.
TEST_F(CustListOnServer, TheFilterTakesThePatientsRegisteredOnTheDaysTheTypedDatesName)
{
    const long long dec10 = QDate(2026, 12, 10).toJulianDay(), dec11 = dec10 + 1, dec9 = dec10 - 1;
    const struct
    {
        qint64 custId;
        int regDate, adjust;
    } rows[] = {
        {531, 20261210, 0},
        {532, days::DateOf(dec10, true, 1), 1},
        {533, days::DateOf(dec10, true, -1), -1},
        {534, days::DateOf(dec10, true, 1), 0}, // 532's number under 0: 11 December
        {535, 20261211, 0},
        {536, days::DateOf(dec11, true, 2), 2},
        {537, 20261209, 1}, // a Gregorian date takes no adjustment
    };
    for (const auto &r : rows) {
        patient(r.custId, 1, int(r.custId - 520), QStringLiteral("ع"), QStringLiteral("P%1").arg(r.custId));
        run(QStringLiteral("Update Customers Set Reg_date = ?, iAdjust = ? Where Cust_id = ?"),
            {r.regDate, r.adjust, r.custId});
    }
    const auto text = [](int date) {
        return QStringLiteral("%1/%2/%3")
            .arg(date % 100, 2, 10, QLatin1Char('0'))
            .arg(date / 100 % 100, 2, 10, QLatin1Char('0'))
            .arg(date / 10000);
    };
    SetupData.UseHijri = true;
    SetupData.iHijriAdjust = 1;
    const struct
    {
        const char *what;
        long long first, last;
        bool typedHijri;
    } cases[] = {
        {"a Hijri day", dec10, dec10, true},
        {"two Hijri days", dec10, dec11, true},
        {"two Gregorian days", dec9, dec10, false},
    };
    TCustList list;
    ASSERT_TRUE(list.Open());
    for (const auto &c : cases) {
        QString typed = text(days::DateOf(c.first, c.typedHijri, 1));
        if (c.last != c.first)
            typed += QStringLiteral(" ") + text(days::DateOf(c.last, c.typedHijri, 1));
        onModal<TCustFilter>([typed](TCustFilter &f) {
            f.cbFileType->setData(QStringLiteral("1"));
            f.xRegDate->setText(typed);
            f.btnOk->click();
        });
        list.btnFilter->click();
        QList<qint64> want; // in the browser's order, by file number
        for (const auto &r : rows) {
            const long long day = days::RealDay(r.regDate, r.adjust);
            if (day >= c.first && day <= c.last)
                want << r.custId;
        }
        ASSERT_GE(want.size(), 3) << c.what;
        EXPECT_EQ(listed(list.patients()), want) << c.what << ": " << typed.toStdString();
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(CustListOnServer, APatientWithATransactionCannotBeDeletedFromTheBrowser)
{
    run(QStringLiteral("Insert Into DentalLabTrans (Trans_Id, Tooth_id, Cust_ID) Values (1, 11, 523)"));
    TCustList list;
    ASSERT_TRUE(list.Open());
    ASSERT_TRUE(list.patients().Locate(QStringLiteral("Cust_id"), QVariant::fromValue(Currency(523))));
    messages.queueAnswer(MessageButton::Yes);
    list.btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete record because it appears in another related data."));
    EXPECT_EQ(count(QStringLiteral("Customers"), QStringLiteral("Cust_id = 523")), 1);

    // Without rows naming him, the newest patient goes; the next takes a new number.
    run(QStringLiteral("Delete From DentalLabTrans"));
    list.GoTo(2, 524);
    messages.queueAnswer(MessageButton::Yes);
    list.btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Customers"), QStringLiteral("Cust_id = 524")), 0);
    run(QStringLiteral("Insert Into Cust_Med_History (Cust_id, TheDate, Row_id, Arthritis, PastMedical_1, "
                       "PastMedical_2, PastMedical_3, ResultLastTBTest, Symp_wor_1, Symp_wor_2, Mental_state) "
                       "Values (524, 20250101, 1, '0', '0', '0', '0', '0', '0', '0', '0')"));
    patients::PatientRecord row;
    row.File_type = 1;
    row.Cust_name = row.Cust_name_e = QStringLiteral("Reem Saad");
    run(QStringLiteral("Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 1, 'أ', 'A')"));
    const PatientFileCalls::Saved saved = PatientFileCalls::SaveCompanyPatient(row, 3, 1, QString());
    EXPECT_EQ(saved.custId, 525);
}

TEST_F(CustListOnServer, AMoveGoesToAFreePlaceAndReselectsThePatient)
{
    TCustList list;
    ASSERT_TRUE(list.Open());
    ASSERT_TRUE(list.patients().Locate(QStringLiteral("Cust_id"), QVariant::fromValue(Currency(523))));
    onModal<TAskForMove>([this](TAskForMove &move) {
        move.cbFileType->setData(QStringLiteral("1"));
        move.xFileId->setText(QStringLiteral("7"));
        move.btnOk->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("A patient already has this file type and file number."))
            << "his own place";
        move.xFileId->setText(QStringLiteral("0"));
        move.btnOk->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect file number."));
        move.cbFileType->setData(QStringLiteral("2"));
        move.xFileId->setText(QStringLiteral("9"));
        move.btnOk->click();
    });
    list.btnMove->click();
    EXPECT_EQ(count(QStringLiteral("Customers"), QStringLiteral("Cust_id = 523 And File_type = 2 And File_id = 9")), 1);
    EXPECT_EQ(list.types().FieldByName(QStringLiteral("Item_id")).AsInteger(), 2);
    EXPECT_EQ(current(list.patients()), 523);

    // A closing editor hands back a patient of another type.
    CustListReturnToPatient(QStringLiteral("1|3|522"));
    list.Activated();
    EXPECT_EQ(list.types().FieldByName(QStringLiteral("Item_id")).AsInteger(), 1);
    EXPECT_EQ(current(list.patients()), 522);
    // An activation otherwise keeps where the browser was.
    list.Activated();
    EXPECT_EQ(current(list.patients()), 522);
}

// The screen of the area's current frame, when it is a T.
template <class T>
T *currentScreen(QMdiArea &area)
{
    QMdiSubWindow *frame = area.currentSubWindow();
    return frame ? dynamic_cast<T *>(frame->widget()) : nullptr;
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CustListOnServer, AClosingEditorBringsTheBrowserForwardOnItsPatient)
{
    CommandRegistryScope commands;
    RegisterCommand(QStringLiteral("CustListReturnToPatient"), CommandTextProc(&CustListReturnToPatient));
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    SetScreenArea(&area);

    // No browser open: the closing editor hands nothing over.
    ShowCustEdit(0, 0, Currency(524));
    auto *lone = currentScreen<TCustEdit>(area);
    ASSERT_NE(lone, nullptr);
    QTest::keyClick(lone, Qt::Key_Escape);
    settle();
    ShowCustList();
    auto *list = currentScreen<TCustList>(area);
    ASSERT_NE(list, nullptr);
    settle();
    EXPECT_EQ(list->types().FieldByName(QStringLiteral("Item_id")).AsInteger(), 1);
    EXPECT_EQ(current(list->patients()), 521);

    // A patient of the other file type, in an editor opened over the browser
    // and another screen.
    auto *other = new QWidget;
    other->setObjectName(QStringLiteral("OtherScreen"));
    ShowInMainWindow(other);
    ASSERT_EQ(area.currentSubWindow()->widget(), other);
    ShowCustEdit(0, 0, Currency(524));
    auto *editor = currentScreen<TCustEdit>(area);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(currentScreen<TCustList>(area), list) << "the browser is in front";
    EXPECT_EQ(list->types().FieldByName(QStringLiteral("Item_id")).AsInteger(), 2);
    EXPECT_EQ(current(list->patients()), 524);

    // Edit (Ctrl+E) on a patient of the browser's first type, then Esc.
    ASSERT_TRUE(list->types().Locate(QStringLiteral("Item_id"), 1));
    ASSERT_TRUE(list->patients().Locate(QStringLiteral("Cust_id"), QVariant::fromValue(Currency(523))));
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    editor = currentScreen<TCustEdit>(area);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(list->patients().Locate(QStringLiteral("Cust_id"), QVariant::fromValue(Currency(521))));
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(currentScreen<TCustList>(area), list);
    EXPECT_EQ(current(list->patients()), 523);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    SetScreenArea(nullptr);
}

TEST_F(CustListOnServer, TheListAndTheCardPrintTheirFields)
{
    run(QStringLiteral("Update Customers Set Address = 'Main Street 5' Where Cust_id = 521"));
    CurrentReportEnvironment().reportsPath = testsupport::sourcePath(QStringLiteral("reports")) + u'/';
    QStringList texts;
    PatientPrintPreview() = [&](Report &report) {
        for (const PreparedPage &page : report.prepared().pages)
            texts << page.texts();
    };
    PrintRep427(521);
    EXPECT_TRUE(texts.contains(QStringLiteral("Name: Salem Omar"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Address: Main Street 5")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Phone: 0551")));
    texts.clear();
    TCustList list;
    ASSERT_TRUE(list.Open());
    list.btnPrint->click();
    EXPECT_TRUE(texts.contains(QStringLiteral("Nader Salem"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Mona Saad")));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    PatientPrintPreview() = [](Report &report) { report.showPreview(); };
}

TEST_F(CustListOnServer, ScreenshotsInBothLanguages)
{
    ToolkitStart::run();
    for (const bool arabic : {true, false}) {
        Vel::SetAppRightToLeft(arabic);
        TCustList list;
        ASSERT_TRUE(list.Open());
        shoot(list, "cust-list", arabic);
        TCustFilter filter;
        filter.Load();
        shoot(filter, "cust-filter", arabic);
        TAskForMove move;
        move.Load();
        shoot(move, "ask-for-move", arabic);
    }
    Vel::SetAppRightToLeft(false);
}

} // namespace
