// The patient and periodic-procedure reports against the application
// server on loopback (fixture in PatientReportsOnServer.h): the statement
// of a picked patient without his voided bill and deleted voucher, with his
// balance; the visit card with the doctor's clinics once each and an age
// only for a birth date (a Hijri one converted); the teeth file's checks
// and its calculated fields; the reservations by each input and their
// refusals; the periodic procedures of patients in both layouts with and
// without completed procedures, narrowed by patient, bill and period, the
// bill number refused unless it is a whole number; the sessions of a
// doctor. Each report's figures are checked in its dataset or its pages.
#include "client/reports/PatientReportsOnServer.h"

#include "client/reports/Rep_411.h"
#include "client/reports/Rep_418.h"
#include "client/reports/Rep_423b.h"
#include "client/reports/Rep_452.h"
#include "client/reports/Rep_456.h"
#include "client/reports/Rep_457.h"
#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "client/services/CustomerLookups.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelLabel.h"
#include "platform/report/ReportPreview.h"

#include <QTest>

namespace {

using PatientReports = PatientReportsOnServer;

// Runs the statement once per language and reads the captured pages back as text. Names and card
// data are looked up anywhere in the joined text, while the amounts must equal a whole line, so
// "35.00" is not satisfied by the tail of "335.00".
TEST_F(PatientReports, StatementListsThePatientsBillsAndVouchersWithoutVoidedOnes)
{
    // Taken before the language is set and checked just for not being empty. Inside the loop the
    // text is formed again, so that the expected balance is built under the same direction as the
    // page it is compared with.
    const QString balance = CustBalanceText(0, 0, Currency(5001));
    ASSERT_FALSE(balance.isEmpty());
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        outputs.clear();
        // The handler has to be armed before PrintRep411, because the picker is modal and opens
        // inside that call; armed afterwards, it would come too late to answer it.
        pickNext(5001);
        PrintRep411();
        // Must stop the test here: the lines below index outputs[0]. The last message is printed
        // because a refusal is the likely reason for a missing preview.
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QStringLiteral("411.json"));
        const QStringList lines = texts(outputs[0].pages).split(u'\n');
        const QString all = lines.join(u'\n');
        EXPECT_TRUE(all.contains(arabic ? QStringLiteral("سالم علي") : QStringLiteral("Salem Ali")))
            << all.toStdString();
        EXPECT_TRUE(all.contains(CustBalanceText(0, 0, Currency(5001)))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("C-77")));
        EXPECT_TRUE(all.contains(arabic ? QStringLiteral("ذهبية") : QStringLiteral("Gold")));
        EXPECT_TRUE(all.contains(QStringLiteral("First session")));
        // Bill 1 (146) and its voucher, bill 3 (335) and its 35: the running
        // balance 146, 0, 335, 300; the totals 481 and 181.
        for (const char *money : {"146.00", "335.00", "35.00", "300.00", "481.00", "181.00"})
            EXPECT_TRUE(lines.contains(QString::fromLatin1(money))) << money << "\n" << all.toStdString();
        // Neither the voided bill 2 nor its deleted voucher of 80.
        EXPECT_FALSE(all.contains(QStringLiteral("80.00")));
    }

    // A closed picker prints nothing; a refused Open asks no patient.
    outputs.clear();
    // PrintRep411 is not called through okLines, so outputs had to be emptied by hand; otherwise
    // the preview of the loop's last pass would still be counted.
    pickNext(0);
    PrintRep411();
    EXPECT_TRUE(outputs.empty());
    // With this entry Open is refused. No picker handler is armed for the next call, so the
    // refusal has to come before the patient is asked for, and it has to be silent: neither a
    // preview nor a message.
    UserPrivileges.append({QStringLiteral("Rep_411"), {}, {}, false, true, true, true});
    messages.clear();
    PrintRep411();
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(messages.count(), 0);
}

// Takes three patients through the same dialog steps: the refusal without a doctor, the refusal
// without a clinic, then the preview. They differ in how the birth date is stored: a Gregorian
// one, a Hijri one and 0.
TEST_F(PatientReports, VisitCardShowsThePatientTheDoctorsClinicsAndAnAgeOnlyForABirthDate)
{
    struct Case
    {
        int patient;
        const char *name;
        QString age; // empty: no age text
        // The first number of the stored phone text: '-0500111/0500222' gives 0500111 and '0500333
        // 0500444' gives 0500333, so a leading dash, a slash and a blank all have to be handled.
        const char *phone;
    };
    // The age of 5001 grows with the calendar, so it is computed with the current date. That of
    // 5002 can be a fixed text because the seed places the birth 61 days before today; its Hijri
    // year, read as Gregorian, would give centuries instead.
    const Case cases[] = {
        {5001, "Salem Ali", PatientReportTexts::AgeName(19800101, QDate::currentDate()), "0551234"},
        {5002, "Nora Saad", QStringLiteral("شهران"), "0500111"},
        {5003, "No Date", QString(), "0500333"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.patient);
        // Armed before the dialog is constructed, since the card asks for its patient on its own
        // while it opens, with no button pressed.
        pickNext(c.patient);
        TRep418 dialog;
        dialog.show();
        // A card without a patient closes itself, so being visible shows that the pick was
        // accepted.
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.patient(), Currency(c.patient));
        EXPECT_EQ(dialog.lblName->text(), QString::fromLatin1(c.name));
        // The clinics depend on the doctor, so the list stays empty until one is chosen.
        EXPECT_EQ(dialog.Clinic_id->count(), 0);
        if (c.patient == 5001) {
            EXPECT_EQ(dialog.lblBalance->text(), CustBalanceText(0, 0, Currency(5001)));
        }

        // Ok asks for the doctor, then for one of his clinics, each listed once.
        messages.clear();
        // okLines clears the captured outputs before it clicks Ok, so an empty result means that
        // this very click previewed nothing.
        EXPECT_TRUE(okLines(dialog).isEmpty());
        EXPECT_EQ(messages.lastText(), QStringLiteral("Doctor must be specified."));
        dialog.Doctor_id->setData(QStringLiteral("43"));
        // Doctor 43 has three duty rows: clinic 42 on days 1 and 2, and clinic 4 on day 2. Listed
        // once each, that makes two entries, not three.
        EXPECT_EQ(dialog.Clinic_id->count(), 2);
        // Filling the list does not choose a clinic, so Ok is still refused, now with the second
        // message and with the focus moved to the clinic list.
        EXPECT_TRUE(okLines(dialog).isEmpty());
        EXPECT_EQ(messages.lastText(), QStringLiteral("Clinic must be specified."));
        EXPECT_EQ(dialog.focusWidget(), dialog.Clinic_id);
        dialog.Clinic_id->setData(QStringLiteral("42"));

        const QStringList lines = okLines(dialog);
        ASSERT_FALSE(lines.isEmpty()) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QStringLiteral("418.json"));
        EXPECT_EQ(dialog.db.ProviderName(), QStringLiteral("Rep_418"));
        EXPECT_TRUE(lines.contains(QStringLiteral("Patient: ") + QString::fromLatin1(c.name)))
            << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Doctor: Dr. Mona")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Clinic: Dental")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Phone: ") + QString::fromLatin1(c.phone)))
            << lines.join(u'|').toStdString();
        // For 5003 the expected value is a null QString, which compares equal to an empty one, so
        // this also checks that the field is blank when the birth date is 0.
        EXPECT_EQ(dialog.db.FieldByName(QStringLiteral("AgeName")).AsString(), c.age);
        if (!c.age.isEmpty()) {
            EXPECT_TRUE(lines.contains(QStringLiteral("Age: ") + c.age)) << lines.join(u'|').toStdString();
        } else {
            EXPECT_FALSE(anyContains(lines, QStringLiteral("عام"))); // no age counted from 1899
        }
        // The focus is back on the doctor list.
        EXPECT_EQ(dialog.focusWidget(), dialog.Doctor_id);
    }
}

// Opens the card through the report browser and closes its picker. The card must then remove
// itself, and the browser must be left with a single page.
TEST_F(PatientReports, VisitCardClosesAtOnceWithoutAPatient)
{
    ReportEntryScope entries;
    RegisterReportsEntries();
    TRepGenric browser;
    browser.show();
    pickNext(0);
    TRep418 *dialog = openFromBrowser<TRep418>(browser, QStringLiteral("PrintRep418"));
    // Becomes null when the dialog is destroyed. The raw pointer may dangle by then, so from here
    // on only the guard is looked at.
    QPointer<TRep418> guard(dialog);
    // Polls while events are processed, because the dialog need not be gone yet when
    // openFromBrowser returns.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    EXPECT_EQ(browser.pgc1->PageCount(), 1);
}

// One dialog serves the whole test, so the order of steps matters: no input, then a patient, then
// a doctor, then other patients with that doctor kept, and last a typed name.
TEST_F(PatientReports, TeethFileRefusesAMissingPatientOrDoctorAndLeavesOutPhoneAndAgeWithoutABirthDate)
{
    TRep452 dialog;
    dialog.show();
    EXPECT_TRUE(dialog.PatientBox->text().isEmpty());
    messages.clear();
    // Both inputs are missing here, and the message names the patient: the patient is checked
    // before the doctor.
    EXPECT_TRUE(okLines(dialog).isEmpty());
    EXPECT_EQ(messages.lastText(), QStringLiteral("You must enter patient name."));

    // This picker opens from the button of the box, so its handler is armed just before
    // ButtonClick.
    pickNext(5001);
    dialog.PatientBox->ButtonClick();
    EXPECT_EQ(dialog.PatientBox->text(), QStringLiteral("Salem Ali"));
    EXPECT_TRUE(okLines(dialog).isEmpty());
    EXPECT_EQ(messages.lastText(), QStringLiteral("You must select doctor name."));
    EXPECT_EQ(dialog.focusWidget(), dialog.Doctor_id);

    dialog.Doctor_id->setData(QStringLiteral("43"));
    QStringList lines = okLines(dialog);
    ASSERT_FALSE(lines.isEmpty()) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("452.json"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Patient: Salem Ali")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Doctor: 43: Dr. Mona")));
    EXPECT_TRUE(anyContains(lines, QStringLiteral("File no.: 120      Class: Gold")));
    // Reg_date 20200115 is printed as 15/01/2020. The search is by part of a line because the
    // printed line may hold more than this text.
    EXPECT_TRUE(anyContains(lines, QStringLiteral("Phone: 0551234      Registered: 15/01/2020")));

    struct Case
    {
        int patient;
        // Empty for 5003 although '0500333 0500444' is stored for that patient: without a birth
        // date this report leaves out the phone together with the age.
        const char *phone;
        bool age;
        QDate registered;
    };
    // 5002 was registered on a Hijri day, read as its Gregorian day.
    const Case cases[] = {{5002, "0500111", true, Vel::IntDateToQDate(SwapIntDateCalendar(14450301))},
                          {5003, "", false, QDate(2024, 1, 1)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.patient);
        pickNext(c.patient);
        dialog.PatientBox->ButtonClick();
        ASSERT_FALSE(okLines(dialog).isEmpty());
        // The patient in the box replaces the former one, so each pass must find exactly one
        // record, which is also the one whose fields are read below.
        ASSERT_EQ(dialog.db.RecordCount(), 1);
        EXPECT_EQ(dialog.db.FieldByName(QStringLiteral("OnePhone")).AsString(), QString::fromLatin1(c.phone));
        EXPECT_EQ(dialog.db.FieldByName(QStringLiteral("AgeName")).AsString().isEmpty(), !c.age);
        EXPECT_EQ(dialog.db.FieldByName(QStringLiteral("Reg_Date")).AsDateTime().date(), c.registered);
    }
    // Guards the expected value itself: if the conversion of 14450301 gave an invalid date, an
    // equally invalid date in the dataset would have matched it above.
    EXPECT_TRUE(cases[0].registered.isValid());

    // A name typed without a pick selects nobody.
    dialog.PatientBox->setFocus();
    // The box still shows the last picked name, and one typed character is enough to drop the
    // patient behind it. The text is not empty, so Ok gets past the missing-name message and
    // previews a report whose dataset has no records.
    QTest::keyClicks(dialog.PatientBox, QStringLiteral("x"));
    EXPECT_TRUE(dialog.PatientBox->patient().isZero());
    ASSERT_FALSE(okLines(dialog).isEmpty());
    EXPECT_EQ(dialog.db.RecordCount(), 0);
}

// Runs the inputs through one dialog and compares the File_id values in dataset order; 120, 121
// and 122 belong to patients 5001, 5002 and 5003. Refusals are told apart by the message.
TEST_F(PatientReports, ReservationsByEachInputAndTheRefusals)
{
    TRep423b dialog;
    dialog.show();
    struct Case
    {
        const char *name;
        const char *first, *last, *from, *to;
        const char *doctor;
        int patient;
        std::vector<int> rows; // File_id of the rows in order; empty: refused
        // Null when a preview is expected, even one without rows. "Both dates from 10:00" is such
        // a case: its row list is empty, yet a report must come out.
        const char *message;
    };
    // A lone first date means that day, so 5 March leaves out the 6th. A lone start time is no
    // open range either: from 10:00 finds neither 10:30 nor 11:00. With 10:00 to 11:00 the end
    // counts, and 11:00 on the 5th (122) comes before 10:30 on the 6th (121), so the date orders
    // before the time.
    const Case cases[] = {
        {"nothing", "", "", "", "", "", 0, {}, "Please specify at least one criteria."},
        {"only the doctor", "", "", "", "", "43", 0, {120, 121}, nullptr},
        {"the first date", "05/03/2024", "", "", "", "", 0, {120, 122}, nullptr},
        {"up to the last date", "", "05/03/2024", "", "", "", 0, {120, 122}, nullptr},
        {"both dates from 10:00", "05/03/2024", "06/03/2024", "10:00", "", "", 0, {}, nullptr},
        {"both dates and times", "05/03/2024", "06/03/2024", "10:00", "11:00", "", 0, {122, 121}, nullptr},
        {"the patient", "", "", "", "", "", 5002, {121}, nullptr},
        {"a day that does not exist", "31/02/2024", "", "", "", "", 0, {}, "Incorrect date."},
        {"a time that does not exist", "", "", "25:00", "", "43", 0, {}, "Incorrect time."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every input is written on each pass, also when it is empty, because the dialog keeps the
        // values of the case before.
        dialog.DateFrom->setText(QString::fromLatin1(c.first));
        dialog.DateTo->setText(QString::fromLatin1(c.last));
        dialog.TimeFrom->setText(QString::fromLatin1(c.from));
        dialog.TimeTo->setText(QString::fromLatin1(c.to));
        dialog.Doctor_id->setData(QString::fromLatin1(c.doctor));
        if (c.patient) {
            pickNext(c.patient);
            dialog.PatientBox->ButtonClick();
        } else {
            // Without this, the patient picked in an earlier case would go on narrowing the later
            // ones.
            dialog.PatientBox->setPatient(Currency(), QString());
        }
        messages.clear();
        const QStringList lines = okLines(dialog);
        if (c.message) {
            EXPECT_TRUE(lines.isEmpty());
            EXPECT_EQ(messages.lastText(), QString::fromLatin1(c.message));
            continue;
        }
        // Counts previews rather than looking at the lines or rows, so that a report without rows
        // is still told from a refusal.
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        std::vector<int> files;
        // Starts with First because printing may have left the dataset's cursor elsewhere.
        for (dialog.db.First(); !dialog.db.Eof(); dialog.db.Next())
            files.push_back(dialog.db.FieldByName(QStringLiteral("File_id")).AsInteger());
        EXPECT_EQ(files, c.rows);
    }
    // Nothing filled puts the focus on the first date.
    dialog.TimeFrom->clear();
    // The last case left 25:00 and doctor 43 behind. Both must go, or the dialog would complain
    // about the time, or find a criterion, instead of reporting that nothing is filled.
    dialog.Doctor_id->setData(QString());
    dialog.PatientBox->setPatient(Currency(), QString());
    okLines(dialog);
    EXPECT_EQ(dialog.focusWidget(), dialog.DateFrom);

    // The pages of the doctor's reservations.
    dialog.Doctor_id->setData(QStringLiteral("43"));
    const QStringList lines = okLines(dialog);
    EXPECT_EQ(outputs[0].file, QStringLiteral("423b.json"));
    // Doctor 43 has reservations 1 and 2, so both states appear: Status_id 1 as Reserved and 3 as
    // Missed. The phone is printed here with both numbers, unlike on the visit card.
    for (const char *t : {"05/03/2024", "09:00", "10:30", "Dr. Mona", "Salem Ali", "Nora Saad", "Reserved", "Missed",
                          "0551234 0559876"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(t))) << t << "\n" << lines.join(u'|').toStdString();
}

// Sends real key events, since setText would not go through the handling of typed keys that is
// checked here.
TEST_F(PatientReports, ReservationsTimeEditsTakeDigitsAndOneColonAndThePatientBoxNoTyping)
{
    TRep423b dialog;
    dialog.show();
    dialog.TimeFrom->setFocus();
    // Key by key: 9 is taken, the point becomes the colon, 3 is taken, the letter is dropped, the
    // second colon is dropped, 0 is taken and the dash is dropped, which leaves 9:30.
    QTest::keyClicks(dialog.TimeFrom, QStringLiteral("9.3a:0-"));
    EXPECT_EQ(dialog.TimeFrom->text(), QStringLiteral("9:30"));
    QTest::keyClick(dialog.TimeFrom, Qt::Key_Backspace);
    // The same text as before the key: Backspace does not delete in this edit.
    EXPECT_EQ(dialog.TimeFrom->text(), QStringLiteral("9:30"));
    dialog.PatientBox->setFocus();
    // Typing has no effect here, whereas the patient box of the teeth file accepts typed text and
    // drops its patient.
    QTest::keyClicks(dialog.PatientBox, QStringLiteral("Salem"));
    EXPECT_TRUE(dialog.PatientBox->text().isEmpty());
}

// Compares the row keys of each input combination in order, then checks the due amount and the
// bill number's validation. The dialog is reused, so each case sets the inputs anew.
TEST_F(PatientReports, PatientPeriodicsInBothLayouts)
{
    const QString yesterday = IntDateToSlashText(Vel::QDateToIntDate(QDate::currentDate().addDays(-1)));
    TRep456 dialog;
    dialog.show();
    EXPECT_TRUE(dialog.rbGeneral->isChecked());
    // The date edits are enabled by the period box, which is not checked at the start.
    EXPECT_FALSE(dialog.DatePair->DateFrom->isEnabled());
    struct Case
    {
        const char *name;
        bool details;
        bool completed;
        int patient;
        const char *bill;
        // Null and empty differ: null leaves the period box unchecked, while an empty text checks
        // it and leaves the dates blank, which must not narrow the report.
        const char *from, *to; // typed into the period's edits (the box checked when given)
        const char *file;
        QStringList rows; // "type/bill/line[/session]" in order: by bill number, then type
        QStringList shown; // printed
    };
    const Case cases[] = {
        {"general, open lines",
         false,
         false,
         0,
         "",
         nullptr,
         nullptr,
         "456_1.json",
         {QStringLiteral("2/1/1"), QStringLiteral("1/3/1")},
         {QStringLiteral("Active"), QStringLiteral("Salem Ali")}},
        {"general with completed",
         false,
         true,
         0,
         "",
         nullptr,
         nullptr,
         "456_1.json",
         {QStringLiteral("2/1/1"), QStringLiteral("1/3/1"), QStringLiteral("1/3/2")},
         {QStringLiteral("Completed")}},
        {"general, the patient",
         false,
         true,
         5001,
         "",
         nullptr,
         nullptr,
         "456_1.json",
         {QStringLiteral("1/3/1"), QStringLiteral("1/3/2")},
         {}},
        {"general, the period",
         false,
         true,
         0,
         "",
         "01/03/2024",
         "11/03/2024",
         "456_1.json",
         {QStringLiteral("1/3/1"), QStringLiteral("1/3/2")},
         {QStringLiteral("Period: 01/03/2024 - 11/03/2024")}},
        {"general, the period box without dates",
         false,
         true,
         0,
         "",
         "",
         "",
         "456_1.json",
         {QStringLiteral("2/1/1"), QStringLiteral("1/3/1"), QStringLiteral("1/3/2")},
         {}},
        {"details, open sessions",
         true,
         false,
         0,
         "",
         nullptr,
         nullptr,
         "456.json",
         {QStringLiteral("2/1/1/1"), QStringLiteral("2/1/1/2"), QStringLiteral("1/3/1/2"), QStringLiteral("1/3/1/3")},
         {QStringLiteral("Expired"), QStringLiteral("Active"), QStringLiteral("Nora Saad"), yesterday}},
        {"details with completed",
         true,
         true,
         0,
         "",
         nullptr,
         nullptr,
         "456.json",
         {QStringLiteral("2/1/1/1"), QStringLiteral("2/1/1/2"), QStringLiteral("1/3/1/1"), QStringLiteral("1/3/1/2"),
          QStringLiteral("1/3/1/3"), QStringLiteral("1/3/2/1")},
         {QStringLiteral("Completed"), QStringLiteral("10:15"), QStringLiteral("10/03/2024")}},
        {"details, bill 3",
         true,
         true,
         0,
         "3",
         nullptr,
         nullptr,
         "456.json",
         {QStringLiteral("1/3/1/1"), QStringLiteral("1/3/1/2"), QStringLiteral("1/3/1/3"), QStringLiteral("1/3/2/1")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (c.details ? dialog.rbDetails : dialog.rbGeneral)->setChecked(true);
        dialog.cbShowCompleted->setChecked(c.completed);
        if (c.patient) {
            pickNext(c.patient);
            dialog.PatientBox->ButtonClick();
        } else {
            dialog.PatientBox->setPatient(Currency(), QString());
        }
        dialog.BillNumber->setText(QString::fromLatin1(c.bill));
        dialog.cbPeriod->setChecked(c.from != nullptr);
        // Clears the dates of the case before. Otherwise "the period box without dates" would
        // inherit 01/03/2024 to 11/03/2024 and lose the row 2/1/1.
        dialog.DatePair->setDates(0, 0);
        if (c.from) {
            dialog.DatePair->DateFrom->setText(QString::fromLatin1(c.from));
            dialog.DatePair->DateTo->setText(QString::fromLatin1(c.to));
        }
        const QStringList lines = okLines(dialog);
        ASSERT_FALSE(lines.isEmpty()) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QString::fromLatin1(c.file));
        // The layouts are served by two providers, so this shows that the radio button changed the
        // query as well as the report file.
        EXPECT_EQ(dialog.db.ProviderName(), c.details ? QStringLiteral("Rep_4561") : QStringLiteral("Rep_4562"));
        QStringList rows;
        for (dialog.db.First(); !dialog.db.Eof(); dialog.db.Next()) {
            QString row = dialog.db.FieldByName(QStringLiteral("Bill_Type")).AsString() + u'/'
                          + dialog.db.FieldByName(QStringLiteral("Bill_id")).AsString() + u'/';
            row += c.details ? dialog.db.FieldByName(QStringLiteral("Proc_Row_Id")).AsString() + u'/'
                                   + dialog.db.FieldByName(QStringLiteral("Row_id")).AsString()
                             : dialog.db.FieldByName(QStringLiteral("Row_id")).AsString();
            rows << row;
        }
        EXPECT_EQ(rows, c.rows);
        for (const QString &t : c.shown)
            EXPECT_TRUE(lines.contains(t) || anyContains(lines, t)) << t.toStdString() << "\n"
                                                                    << lines.join(u'|').toStdString();
        // A planned session has no time of its doing; the voided bill 4 never shows.
        EXPECT_FALSE(lines.contains(QStringLiteral("0:00")));
        EXPECT_FALSE(rows.join(u' ').contains(QStringLiteral("1/4/")));
    }

    // The general layout's due of bill 3: 335 - 35.
    dialog.rbGeneral->setChecked(true);
    // The patient is still cleared and completed lines are still shown from the last case, so the
    // bill number alone narrows the report.
    dialog.BillNumber->setText(QStringLiteral("3"));
    dialog.cbPeriod->setChecked(false);
    ASSERT_FALSE(okLines(dialog).isEmpty());
    // The two lines of bill 3, for 911 and 912. The due amount is that of the bill: its total of 3
    // x 100 + 35, less the 35 collected.
    ASSERT_EQ(dialog.db.RecordCount(), 2);
    EXPECT_EQ(dialog.db.FieldByName(QStringLiteral("Due")).AsCurrency(), Currency(300));

    // A bill number that is no whole number is refused before any query.
    for (const char *typed : {"3x", "3) or (1=1", "1; Delete From Bills_c"}) {
        SCOPED_TRACE(typed);
        // Each text starts with a digit, so reading just the leading number would accept it. The
        // second and third would also change the meaning of a query they were put into, which is
        // why the whole text has to be a number.
        dialog.BillNumber->setText(QString::fromLatin1(typed));
        messages.clear();
        EXPECT_TRUE(okLines(dialog).isEmpty());
        EXPECT_EQ(messages.lastText(), QStringLiteral("The bill number must be a whole number."));
        EXPECT_EQ(dialog.focusWidget(), dialog.BillNumber);
    }
    // The seed writes five sessions for bills 3 and 4 and two for the company bill. Still finding
    // seven shows that the Delete typed above was never carried out.
    EXPECT_EQ(RemoteDLookup(QStringLiteral("Bills_c"), QStringLiteral("Count(*)"), QStringLiteral("1=1")).toInt(), 7);
}

// The sessions are seeded relative to the current day, so the expected ranges are built from it
// too. The expected rows carry the doctor's order as well as the filtering.
TEST_F(PatientReports, DoctorPeriodicsOfThePeriodForOneDoctorOrAll)
{
    const QDate now = QDate::currentDate();
    const QString day = [](QDate d) { return IntDateToSlashText(Vel::QDateToIntDate(d)); }(now);
    // The edit takes a range as two dates with a blank between them; a single date, as in `day`,
    // stands for that one day.
    const QString range = IntDateToSlashText(Vel::QDateToIntDate(now.addDays(-1))) + u' '
                          + IntDateToSlashText(Vel::QDateToIntDate(now.addDays(1)));
    TRep457 dialog;
    dialog.show();
    EXPECT_EQ(dialog.DateRange->text(), day); // today at start
    struct Case
    {
        const char *name;
        QString dates;
        const char *doctor;
        // StatusName is empty for these planned sessions, so each expected text ends with a blank.
        // The bill type is not part of the key: 1/1/1 is company bill 1, not the cash bill of the
        // same number.
        QStringList rows; // "bill/line/session patient status"
        QStringList shown;
    };
    // Rows are grouped by doctor, which puts bill 3 of doctor 43 before bill 1 of doctor 44. The
    // session of voided bill 4 is planned for tomorrow with doctor 43 and must be missing from the
    // three-day cases.
    const Case cases[] = {
        {"today, every doctor",
         day,
         "",
         {QStringLiteral("1/1/1 Nora Saad ")},
         {QStringLiteral("Doctor: Dr. Sami"), QStringLiteral("Nora Saad")}},
        {"the three days, doctor 43",
         range,
         "43",
         {QStringLiteral("3/1/2 Salem Ali "), QStringLiteral("3/1/3 Salem Ali ")},
         {QStringLiteral("Doctor: Dr. Mona"), QStringLiteral("Salem Ali")}},
        {"the three days, every doctor",
         range,
         "",
         {QStringLiteral("3/1/2 Salem Ali "), QStringLiteral("3/1/3 Salem Ali "), QStringLiteral("1/1/1 Nora Saad "),
          QStringLiteral("1/1/2 Nora Saad ")},
         {QStringLiteral("Doctor: Dr. Mona"), QStringLiteral("Doctor: Dr. Sami")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog.DateRange->setText(c.dates);
        dialog.Doctor_id->setData(QString::fromLatin1(c.doctor));
        const QStringList lines = okLines(dialog);
        ASSERT_FALSE(lines.isEmpty()) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QStringLiteral("457.json"));
        QStringList rows;
        for (dialog.db.First(); !dialog.db.Eof(); dialog.db.Next())
            rows << dialog.db.FieldByName(QStringLiteral("bill_id")).AsString() + u'/'
                        + dialog.db.FieldByName(QStringLiteral("Proc_Row_Id")).AsString() + u'/'
                        + dialog.db.FieldByName(QStringLiteral("Row_id")).AsString() + u' '
                        + dialog.db.FieldByName(QStringLiteral("CustNameE")).AsString() + u' '
                        + dialog.db.FieldByName(QStringLiteral("StatusName")).AsString();
        EXPECT_EQ(rows, c.rows);
        for (const QString &t : c.shown)
            EXPECT_TRUE(lines.contains(t)) << t.toStdString() << "\n" << lines.join(u'|').toStdString();
    }
    // The doctor is already empty after the last case, and that alone is accepted; it is the
    // missing range that gets refused.
    dialog.DateRange->clear();
    messages.clear();
    EXPECT_TRUE(okLines(dialog).isEmpty());
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter date range."));
    EXPECT_EQ(dialog.focusWidget(), dialog.DateRange);
}

// Opens the dialogs from the browser in each language and saves pictures of them and of their
// previews. A picture that cannot be saved or a report that is not previewed fails the test; the
// looks are not compared, apart from the check that the two languages differ.
TEST_F(PatientReports, ScreenshotsOfTheDialogsAndThePreviewsInBothLanguages)
{
    ReportEntryScope entries;
    RegisterReportsEntries();
    const QString folder = testsupport::screenshotFolder();
    // Indexed by the language flag: 0 for English, 1 for Arabic.
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        // Renders captured pages in a preview of fixed size. Call it right after the report was
        // made, because the next okLines clears outputs and with it the referenced element. An
        // ASSERT in here leaves just the lambda: the test is marked as failed but runs on.
        const auto save = [&](const Output &out, const QString &name) {
            ReportPreview preview(out.pages, out.printer);
            preview.resize(1200, 850);
            preview.show();
            ASSERT_TRUE(preview.grab().toImage().save(folder + u'/' + name + QStringLiteral("-preview-") + lang
                                                      + QStringLiteral(".png")));
        };
        // Created inside the loop, after the direction was set, so each language gets a newly
        // built browser.
        ShownBrowser browser;

        // 456 on the browser's page, then its details.
        auto *periodics = openFromBrowser<TRep456>(browser, QStringLiteral("PrintRep456"));
        ASSERT_NE(periodics, nullptr);
        periodics->cbShowCompleted->setChecked(true);
        shots[arabic] = browser.grab().toImage();
        ASSERT_TRUE(shots[arabic].save(folder + QStringLiteral("/Rep_Generic-456-") + lang + QStringLiteral(".png")));
        ASSERT_FALSE(okLines(*periodics).isEmpty());
        save(outputs[0], QStringLiteral("456_1"));
        // Same dialog in its other layout; the completed lines stay switched on from above.
        periodics->rbDetails->setChecked(true);
        ASSERT_FALSE(okLines(*periodics).isEmpty());
        save(outputs[0], QStringLiteral("456"));

        auto *doctors = openFromBrowser<TRep457>(browser, QStringLiteral("PrintRep457"));
        ASSERT_NE(doctors, nullptr);
        // Widens the default of today, so that the sessions planned for yesterday and tomorrow are
        // on the page too.
        doctors->DateRange->setText(IntDateToSlashText(Vel::QDateToIntDate(QDate::currentDate().addDays(-1))) + u' '
                                    + IntDateToSlashText(Vel::QDateToIntDate(QDate::currentDate().addDays(1))));
        ASSERT_TRUE(
            doctors->grab().toImage().save(folder + QStringLiteral("/Rep_457-") + lang + QStringLiteral(".png")));
        ASSERT_FALSE(okLines(*doctors).isEmpty());
        save(outputs[0], QStringLiteral("457"));

        auto *reservations = openFromBrowser<TRep423b>(browser, QStringLiteral("PrintRep423b"));
        ASSERT_NE(reservations, nullptr);
        // These two days cover the three seeded reservations, and without any criterion Ok would
        // be refused.
        reservations->DateFrom->setText(QStringLiteral("05/03/2024"));
        reservations->DateTo->setText(QStringLiteral("06/03/2024"));
        ASSERT_TRUE(
            reservations->grab().toImage().save(folder + QStringLiteral("/Rep_423b-") + lang + QStringLiteral(".png")));
        ASSERT_FALSE(okLines(*reservations).isEmpty());
        save(outputs[0], QStringLiteral("423b"));

        auto *teeth = openFromBrowser<TRep452>(browser, QStringLiteral("PrintRep452"));
        ASSERT_NE(teeth, nullptr);
        pickNext(5001);
        teeth->PatientBox->ButtonClick();
        teeth->Doctor_id->setData(QStringLiteral("43"));
        ASSERT_TRUE(teeth->grab().toImage().save(folder + QStringLiteral("/Rep_452-") + lang + QStringLiteral(".png")));
        ASSERT_FALSE(okLines(*teeth).isEmpty());
        save(outputs[0], QStringLiteral("452"));

        // Armed before the page is opened, unlike for the teeth file above: the card asks for its
        // patient while opening and would close itself without one.
        pickNext(5002);
        auto *card = openFromBrowser<TRep418>(browser, QStringLiteral("PrintRep418"));
        ASSERT_NE(card, nullptr);
        // The doctor goes first because choosing one fills the clinic list; clinic 42 could not be
        // found in it before.
        card->Doctor_id->setData(QStringLiteral("43"));
        card->Clinic_id->setData(QStringLiteral("42"));
        ASSERT_TRUE(card->grab().toImage().save(folder + QStringLiteral("/Rep_418-") + lang + QStringLiteral(".png")));
        ASSERT_FALSE(okLines(*card).isEmpty());
        save(outputs[0], QStringLiteral("418"));

        // Drops the visit card's preview, which would otherwise be counted along with the
        // statement, as PrintRep411 does not go through okLines.
        outputs.clear();
        pickNext(5001);
        PrintRep411();
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        save(outputs[0], QStringLiteral("411"));
    }
    // Equal pictures would mean that switching the language had no visible effect on the browser
    // page.
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
