// The patient picker, the find dialog with its result list and the last-visit
// window against the real server: inactive patients never in the picker, the
// name column of the interface language, phones containing the text in the
// picker and equal to it in the find dialog, a typed "%" matching only itself,
// Select on an empty list and Close answering 0, a patient saved through New
// returned, find → result list → last visit, the message for a patient
// without invoices, a Hijri invoice date shown as that Hijri date, and
// screenshots of the picker and the last-visit window.
#include "PatientsOnServer.h"

#include "client/patients/Cust_Find.h"
#include "client/patients/Cust_Find_Result.h"
#include "client/patients/Cust_New.h"
#include "client/patients/Cust_Select.h"
#include "client/patients/Last_Patient_Info.h"
#include "client/patients/PatientFile.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "support/TestSupport.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/core/HijriCalendar.h"

#include <QTest>

namespace {

// The fixture fills the server with six patients picked so that each search rule has a row that
// breaks if the rule is lost. Patient 2 is inactive, patient 6 alone is in class 2, patient 3 has
// exactly the phone "055" while 1, 2 and 6 merely contain it, and patients 4 and 5 differ only in
// "100%" against "1000", which a wildcard percent could not tell apart. Changing a row here
// changes the expected ids in the tests below.
class PatientPickers : public PatientsOnServer
{
protected:
    void SetUp() override
    {
        PatientsOnServer::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this check
        // the inserts would run on a half-prepared server.
        if (HasFatalFailure())
            return;
        patient(1, 1, 11, QStringLiteral("سالم عمر"), QStringLiteral("Salem Omar"), QStringLiteral("0551234"));
        patient(2, 1, 12, QStringLiteral("سالم عادل"), QStringLiteral("Salem Adel"), QStringLiteral("1055"), false);
        patient(3, 2, 13, QStringLiteral("هدى علي"), QStringLiteral("Huda Ali"), QStringLiteral("055"));
        patient(4, 2, 14, QStringLiteral("علي 100%"), QStringLiteral("Ali 100%"), QString());
        patient(5, 2, 15, QStringLiteral("علي 1000"), QStringLiteral("Ali 1000"), QString());
        patient(6, 1, 16, QStringLiteral("منى سعد"), QStringLiteral("Mona Saad"), QStringLiteral("0559"), true, 2);
    }

    // Collects the patient ids of a result set in ascending order, so the expectations do not
    // depend on the order of the rows. Duplicates are kept, so a patient listed twice fails the
    // comparison.
    static QList<qint64> listed(const ClientDataSet &ds)
    {
        QList<qint64> ids;
        // Walking the rows moves the cursor, which a const set does not allow. The caller's
        // current row is lost, which is why tests call Locate after listed() and not before.
        auto &set = const_cast<ClientDataSet &>(ds);
        for (set.First(); !set.Eof(); set.Next())
            ids << set.FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A bill of the patient (bill type 1) with one service line.
    void bill(int billId, qint64 custId, int date)
    {
        // The doctor, service and technician rows have fixed ids, so each test calls bill() once;
        // a test needing more invoices inserts them into Bills_a itself.
        run(QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (77, 'د. سمير', 'Dr. Samir')"));
        run(QStringLiteral("Insert Into Proc_a (Item_id, Name_a, Name_e) Values (940, 'فحص', 'Checks')"));
        run(QStringLiteral(
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (941, 940, 'تنظيف', 'Cleaning')"));
        run(QStringLiteral("Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e) "
                           "Values (93, 1, 'فني', 'Technician')"));
        // The net total is 250.5 - 0 - 20.25 = 230.25, the figure the last-visit window is
        // expected to show.
        run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Doctor_id, Total_Cost, "
                           "Co_disc, Pat_disc, Amount) Values (1, ?, ?, ?, 77, 250.5, 0, 20.25, 100)"),
            {billId, date, custId});
        run(QStringLiteral(
                "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Tech_id) Values (1, ?, 1, 941, 93)"),
            {billId});
    }
};

} // namespace

TEST_F(PatientPickers, ThePickerListsActivePatientsAndSearchesByTheBoxes)
{
    TCustSelectForm picker;
    picker.Load();
    // Patient 6 is listed although the class box stands on class 1: the first load does not filter
    // by class, while Find does, as the first case below shows.
    EXPECT_EQ(listed(picker.db()), (QList<qint64>{1, 3, 4, 5, 6})) << "the first load: active patients only";
    EXPECT_EQ(picker.cbClass->Data(), QStringLiteral("1")) << "the class box starts on its first class";

    // Each case gives the contents of all the boxes, so nothing carries over from the case before.
    // In "name and family" the percent typed as family must be found literally: as a wildcard it
    // would also let in patient 5, "Ali 1000".
    struct Case
    {
        const char *what;
        bool arabic;
        const char *name, *family, *phone, *fileNo;
        bool clearClass;
        QList<qint64> found;
    } const cases[] = {
        {"the first class still chosen", false, "", "", "", "", false, {1, 3, 4, 5}},
        {"English name in Cust_name_e, inactive left out", false, "Salem", "", "", "", true, {1}},
        {"Arabic text in the English interface", false, "سالم", "", "", "", true, {}},
        {"Arabic name in Cust_name", true, "سالم", "", "", "", true, {1}},
        {"name and family", false, "Ali", "%", "", "", true, {4}},
        {"a typed percent matches itself", false, "Ali 100%", "", "", "", true, {4}},
        {"family alone", false, "", "Saad", "", "", true, {6}},
        {"phone contains", false, "", "", "055", "", true, {1, 3, 6}},
        {"file number", false, "", "", "", "13", true, {3}},
        {"file number as text adds nothing", false, "Huda", "", "", "13x", true, {3}},
    };
    for (const Case &c : cases) {
        // One picker serves all the cases, so the name column has to follow the interface
        // direction at the time of the search, not at the time the window was built.
        Vel::SetAppRightToLeft(c.arabic);
        picker.xName->setText(QString::fromUtf8(c.name));
        picker.xFamily->setText(QString::fromUtf8(c.family));
        picker.xPhone->setText(QString::fromUtf8(c.phone));
        picker.xFileNo->setText(QString::fromUtf8(c.fileNo));
        // With -1 the class takes no part in the search, which is how the family and phone cases
        // reach patient 6 of class 2.
        if (c.clearClass)
            picker.cbClass->setData(QStringLiteral("-1"));
        else
            picker.cbClass->setCurrentIndex(0);
        picker.btnFind->click();
        EXPECT_EQ(listed(picker.db()), c.found) << c.what;
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();

    // Clear empties the boxes but the family and searches again.
    Vel::SetAppRightToLeft(false);
    // Three filters are set and only the family may survive. A class left behind would exclude
    // patient 6, a name left behind would find nobody, and a cleared family would list all five
    // active patients.
    picker.cbClass->setCurrentIndex(0);
    picker.xName->setText(QStringLiteral("Huda"));
    picker.xFamily->setText(QStringLiteral("Saad"));
    picker.btnClear->click();
    EXPECT_TRUE(picker.xName->text().isEmpty());
    EXPECT_TRUE(picker.cbClass->DataIsBlank());
    EXPECT_EQ(picker.xFamily->text(), QStringLiteral("Saad"));
    EXPECT_EQ(listed(picker.db()), (QList<qint64>{6}));
}

TEST_F(PatientPickers, WhatThePickerAnswers)
{
    {
        TCustSelectForm picker;
        picker.Load();
        picker.xName->setText(QStringLiteral("Nobody"));
        picker.btnFind->click();
        ASSERT_TRUE(picker.db().IsEmpty());
        picker.btnSelect->click();
        EXPECT_EQ(picker.Result(), Currency()) << "Select on an empty list";
    }
    {
        TCustSelectForm picker;
        picker.Load();
        // Select answers with the current row, so the cursor is placed first.
        ASSERT_TRUE(picker.db().Locate(QStringLiteral("Cust_id"), 3));
        picker.btnSelect->click();
        EXPECT_EQ(picker.Result(), Currency(3));
    }
    // The handler is set up before SelectPatient because that call returns only once the picker
    // has closed.
    onModal<TCustSelectForm>([](TCustSelectForm &picker) {
        ASSERT_TRUE(picker.db().Locate(QStringLiteral("Cust_id"), 3));
        picker.btnClose->click();
    });
    EXPECT_EQ(SelectPatient(), Currency()) << "Close answers 0 whatever the row";

    // New: the patient saved in the new-patient form is returned.
    onModal<TCustSelectForm>([](TCustSelectForm &picker) {
        // The inner handler must be in place before btnNew is clicked, since the click opens the
        // new-patient form. Nothing presses Select afterwards: saving alone has to close the
        // picker with the new patient.
        onModal<TCustNew>([](TCustNew &form) {
            form.file().xCust_name->setFocus();
            QTest::keyClicks(form.file().xCust_name, QStringLiteral("Reem Saad"));
            form.file().btnSave->click();
        });
        picker.btnNew->click();
    });
    const Currency chosen = SelectPatient();
    // The fixture uses ids 1 to 6, so the saved patient gets 7; reading the row back shows that
    // the answer belongs to the patient just typed.
    EXPECT_EQ(chosen, Currency(7));
    EXPECT_EQ(value(QStringLiteral("Select Cust_name From Customers Where Cust_id = 7")).toString(),
              QStringLiteral("Reem Saad"));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(PatientPickers, FindListsLastVisitAndAnswersThePickedPatient)
{
    bill(501, 1, 20260301);
    TCustFind find;
    find.xPhone->setText(QStringLiteral("055"));
    onModal<TCustFindResult>([this](TCustFindResult &list) {
        EXPECT_EQ(listed(list.db()), (QList<qint64>{3})) << "the phone itself, not phones containing it";
        list.btnCancel->click();
    });
    find.btnOk->click();
    EXPECT_NE(find.result(), QDialog::Accepted);

    // The same dialog is used again, and a phone left in its box would add a second condition to
    // the one checked at the end.
    find.xPhone->clear();
    find.xName->setText(QStringLiteral("Salem"));
    // The expectations inside a handler are skipped silently if its window never opens; this flag
    // makes that a failure.
    bool lastVisitShown = false;
    onModal<TCustFindResult>([&](TCustFindResult &list) {
        EXPECT_EQ(listed(list.db()), (QList<qint64>{1, 2})) << "the browser's find lists inactive patients too";
        ASSERT_TRUE(list.db().Locate(QStringLiteral("Cust_id"), 1));
        onModal<TLastPatientInfo>([&](TLastPatientInfo &info) {
            lastVisitShown = true;
            // The patient's name comes from Cust_name even in the English interface, while the
            // doctor's name follows the interface language.
            EXPECT_EQ(info.xPatientName->text(), QStringLiteral("سالم عمر"));
            EXPECT_EQ(info.xBillNo->text(), QStringLiteral("501"));
            EXPECT_EQ(info.xTotalCost->text(), QStringLiteral("230.25"));
            EXPECT_EQ(info.xPaid->text(), QStringLiteral("100.00"));
            EXPECT_EQ(info.xDoctor->text(), QStringLiteral("Dr. Samir"));
            EXPECT_EQ(info.xDate->text(), QStringLiteral("01/03/2026"));
            EXPECT_EQ(info.lines().RecordCount(), 1);
            info.btnOk->click();
        });
        list.btnOk->click();
    });
    find.btnOk->click();
    EXPECT_TRUE(lastVisitShown);
    EXPECT_EQ(find.result(), QDialog::Accepted);
    EXPECT_EQ(find.CustId(), Currency(1));
    // The name is matched from its beginning, and the condition is kept for the caller along with
    // the picked id.
    EXPECT_EQ(find.Condition(), QStringLiteral("(Cust_name_e Like 'Salem%')"));

    // Earlier messages are dropped so that the last one can only come from this search. No handler
    // is set up, as no list should open.
    messages.clear();
    TCustFind none;
    none.xName->setText(QStringLiteral("Nobody"));
    none.btnOk->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("No matched records."));
    EXPECT_NE(none.result(), QDialog::Accepted);
}

TEST_F(PatientPickers, TheLastVisitWindow)
{
    // No invoices: the message names the patient and no window opens.
    EXPECT_EQ(
        LoadLastPatientInfo(QStringLiteral("Customers.Cust_id = 3 "), QStringLiteral(" Bill_date  DESC"), Currency(3)),
        nullptr);
    // The checks below read the last message, so the test stops here if there is none.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().style, MessageStyle::SystemBox);
    EXPECT_EQ(messages.lastText(), QStringLiteral("No transactions exist to هدى علي, this is first transaction."));

    // A Hijri invoice date stays that Hijri date.
    int day = 1, month = 3, year = 2026;
    // The conversion overwrites day, month and year in place, so from here on they hold the Hijri
    // date, which is then packed as yyyymmdd like every Bill_date.
    Vel::GregorianToHijri(day, month, year);
    const int hijri = year * 10000 + month * 100 + day;
    bill(502, 3, hijri);
    // Set before loading, so that the stored number is read as a Hijri date and not converted a
    // second time.
    SetupData.UseHijri = true;
    const auto info =
        LoadLastPatientInfo(QStringLiteral("Bills_a.Bill_ID = 502"), QStringLiteral(" Bill_date  DESC"), Currency(3));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(
        info->xDate->text(),
        QStringLiteral("%1/%2/%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year));
    EXPECT_EQ(info->xBalance->text(), QString()) << "a patient with no balance";
}

TEST_F(PatientPickers, TheLastVisitIsTheNewestInvoiceOfItsDay)
{
    // Invoices of one day: the later time first, then the larger number.
    const struct
    {
        // The second case shows that a later time beats a larger number. The last two have equal
        // times and swap the order of insertion, so the larger number must win whichever row was
        // stored first.
        int firstId, firstTime, secondId, secondTime, shown;
    } cases[] = {
        {601, 900, 602, 1000, 602},
        {611, 1100, 612, 1000, 611},
        {621, 1000, 622, 1000, 622},
        {632, 1000, 631, 1000, 632},
    };
    // Called for the doctor the invoices below refer to; its own invoice 600 is kept out by the
    // condition on the two numbers.
    bill(600, 1, 20260301);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        // Invoices of earlier cases stay in the table with the same date, so the condition admits
        // only the pair under test.
        const QString where =
            QStringLiteral("(Bills_a.Bill_ID In (%1, %2)) And Customers.Cust_id = 1 ").arg(c.firstId).arg(c.secondId);
        for (const auto &[id, time] : {std::pair{c.firstId, c.firstTime}, std::pair{c.secondId, c.secondTime}})
            run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, "
                               "Total_Cost, Co_disc, Pat_disc, Amount) Values (1, ?, 20261214, ?, 1, 77, 10, 0, 0, 0)"),
                {id, time});
        // The order passed in names the date alone; the ranking by time and number has to come
        // from the loading itself.
        const auto info = LoadLastPatientInfo(where, QStringLiteral(" Bill_date  DESC"), Currency(1));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->xBillNo->text(), QString::number(c.shown));
    }
}

TEST_F(PatientPickers, ScreenshotsInEnglishAndArabic)
{
    ToolkitStart::run();
    bill(503, 1, 20260301);
    const QString folder = testsupport::screenshotFolder();
    QImage pickers[2], visits[2];
    for (const bool arabic : {false, true}) {
        // Set before the windows are built, so that they are laid out in the language under test.
        Vel::SetAppRightToLeft(arabic);
        TCustSelectForm picker;
        picker.Load();
        picker.show();
        // Pending layout and paint events are handled before the grab, so the picture shows the
        // finished window.
        QApplication::processEvents();
        pickers[arabic] = picker.grab().toImage();
        ASSERT_TRUE(pickers[arabic].save(folder + QStringLiteral("/CustSelect-%1.png").arg(arabic ? "ar" : "en")));
        const auto info = LoadLastPatientInfo(QStringLiteral("Customers.Cust_id = 1 "),
                                              QStringLiteral(" Bill_date  DESC"), Currency(1));
        ASSERT_NE(info, nullptr);
        info->show();
        QApplication::processEvents();
        visits[arabic] = info->grab().toImage();
        ASSERT_TRUE(visits[arabic].save(folder + QStringLiteral("/LastPatientInfo-%1.png").arg(arabic ? "ar" : "en")));
    }
    // Equal pictures would mean that switching the language changed nothing on screen.
    EXPECT_NE(pickers[0], pickers[1]);
    EXPECT_NE(visits[0], visits[1]);
}
