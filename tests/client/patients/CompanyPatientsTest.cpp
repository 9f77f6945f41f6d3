// The company patients against the real server: the pickers' and the
// filter's conditions as tables (typed names quoted, numbers parsed, the
// search parts joined so the query still runs); a new company patient saved
// with his link under the next number, a card the contract holds refused; a
// saved patient opened in the same form with his card and saved back (his
// English name kept, another's card refused), in both languages; the
// link dialog's refusals; the contracted-patient picker making an ended
// contract inactive and leaving it out of its box, searching, refusing to
// unlink a patient with an invoice under the contract; the four procedures
// run by name and answering their choice.
#include "PatientsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/patients/Company_Cust_Add.h"
#include "client/patients/Company_Cust_New.h"
#include "client/patients/Company_Cust_Select.h"
#include "client/patients/PatientConditions.h"
#include "client/patients/PatientFile.h"
#include "client/patients/PatientsCommands.h"
#include "domain/patients/ContractRules.h"
#include "client/patients/Select_Company.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "support/ContractRows.h"
#include "support/WorkingCalendars.h"
#include "domain/dates/RealDays.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

// Checks condition text by exact comparison, so spacing, bracket placement and the order of the
// parts all count. A change in the builders that means the same in SQL still has to be carried
// into these strings.
TEST(PatientConditions, ThePickersConditionsQuoteTypedTextAndParseNumbers)
{
    // The contract in force on 1 March 2026 by real days, in either calendar.
    const long long day = QDate(2026, 3, 1).toJulianDay();
    // The outer brackets match the ones the condition builder puts round this part. The rule is
    // taken from the same function the builder relies on, so the table below checks where it
    // stands, and the three checks that follow look at its content.
    const QString inForce =
        QStringLiteral("(") + patients::ContractInForceSql(QStringLiteral("D."), day) + QStringLiteral(")");
    // Dates are yyyymmdd integers and both ends of Between are inclusive: a contract that starts
    // on 20260301 or stops on 20260301 is in force that day.
    EXPECT_TRUE(inForce.contains(QStringLiteral("D.Date_Start Between 19000101 And 20260301")));
    EXPECT_TRUE(inForce.contains(QStringLiteral("D.Date_Stop Between 20260301 And 20991231")));
    // The same real day is 14470914 in a Hijri contract written under adjustment 1, so those rows
    // are compared with their own number and picked out by iAdjust. Gregorian numbers start at
    // 1900, well above the Hijri ceiling of 14991230, so the two kinds of row cannot fall into
    // each other's ranges.
    EXPECT_TRUE(inForce.contains(QStringLiteral("(D.Date_Stop Between 14470914 And 14991230 And D.iAdjust = 1)")))
        << inForce.toStdString();
    // A star typed by the user becomes %, and a lone first name part gets a closing % as well,
    // hence the double %% in the second row. Two filled name parts are joined by % with none at
    // the end. A % typed in the phone box is escaped as [%] so that it matches literally.
    const struct
    {
        const char *what;
        bool rtl;
        // Filled in the order first name part, second name part, phone, file number, and an
        // optional value that stays unset here.
        PickerSearch boxes;
        // UTF-8 text in which @inForce stands for the long date rule, replaced before comparing.
        const char *condition;
    } cases[] = {
        {"contract and class only",
         false,
         {},
         "(a.Is_Active=1) And (z.Contract_id = 3) And (z.Contract_class_ID =1) And @inForce"},
        {"a name with a quote and a star",
         false,
         {QStringLiteral("O'Neil*"), {}, {}, {}, std::nullopt},
         "(a.Is_Active=1) And (z.Contract_id = 3) And (z.Contract_class_ID =1) And @inForce And (a.Cust_name_e Like 'O''Neil%%')"},
        {"Arabic name, phone and file number",
         true,
         {QStringLiteral("سالم"), QStringLiteral("عمر"), QStringLiteral("055"), QStringLiteral("12"), std::nullopt},
         "(a.Is_Active=1) And (z.Contract_id = 3) And (z.Contract_class_ID =1) And @inForce And (a.Cust_name Like 'سالم%عمر') And (Phone Like '%055%') And (a.File_id=12)"},
        {"a file number that is no number adds nothing",
         false,
         {{}, {}, QStringLiteral("5%"), QStringLiteral("12 or 1=1"), std::nullopt},
         "(a.Is_Active=1) And (z.Contract_id = 3) And (z.Contract_class_ID =1) And @inForce And (Phone Like '%5[%]%')"},
    };
    // Contract 3, class 1 and the day are the same for all rows; only the typed boxes and the
    // language vary. The language picks the name column, Cust_name for right to left and
    // Cust_name_e otherwise.
    for (const auto &c : cases)
        EXPECT_EQ(PatientConditions::ContractedPatientsCondition(3, 1, day, c.boxes, c.rtl),
                  QString::fromUtf8(c.condition).replace(QStringLiteral("@inForce"), inForce))
            << c.what;

    // The contract picker looks for the text anywhere in the name, so it puts % on both sides,
    // unlike the patient search, which anchors the start. The quote is doubled and the inner star
    // becomes %.
    EXPECT_EQ(PatientConditions::ContractPickerSql(QStringLiteral("O'N*l"), false),
              QStringLiteral("Select Contract_id, Contract_Name_a, Contract_Name_e From company_Contracts  where "
                             "(Contract_Name_e Like '%O''N%l%') And (Is_Active=1) Order by Contract_Name_e"));
    // Blanks count as an empty box: no name condition is added, leaving just the active contracts,
    // and right to left sorts them by the Arabic name.
    EXPECT_EQ(PatientConditions::ContractPickerSql(QStringLiteral("  "), true),
              QStringLiteral("Select Contract_id, Contract_Name_a, Contract_Name_e From company_Contracts  where "
                             "(Is_Active=1) Order by Contract_Name_a"));
    // Only the name part is looked at here; the link dialog's test runs the whole statement on the
    // server.
    EXPECT_TRUE(PatientConditions::LinkCandidatesSql(3, {QStringLiteral("x'y"), {}, {}, {}, std::nullopt}, false)
                    .contains(QStringLiteral("(a.Cust_name_e Like 'x''y%')")));
}

// Each filled box adds one bracketed part joined with And, and an empty box adds nothing, so an
// untouched filter gives an empty condition and no error.
TEST(PatientConditions, TheFilterBuildsItsConditionFromTheFilledBoxes)
{
    using PatientConditions::CustFilterInput;
    // A number list such as "1-5, 7" becomes a range Or a single number, with one more pair of
    // brackets round both. Without that pair the And with the file type would bind to the range
    // alone and let file 7 of other types through.
    const struct
    {
        const char *what;
        // Filled in the order file type, file numbers, registration dates, name, nationality,
        // company, class. A 0 in a numeric member means nothing was chosen.
        CustFilterInput in;
        bool rtl;
        const char *condition;
        // The English message, empty when the input reads well. It quotes the piece that failed:
        // "1-5; drop" is refused at '1-5;'.
        const char *error;
    } cases[] = {
        {"nothing", {}, false, "", ""},
        {"file type only", {2, {}, {}, {}, 0, 0, 0}, false, "(File_type=2)", ""},
        {"file numbers",
         {2, QStringLiteral("1-5, 7"), {}, {}, 0, 0, 0},
         false,
         "(File_type=2) And ((File_id Between 1 And 5) Or (File_id = 7))",
         ""},
        {"name in the interface's column",
         {0, {}, {}, QStringLiteral("O'Neil*"), 0, 0, 0},
         false,
         "(Cust_name_e Like 'O''Neil%%')",
         ""},
        {"Arabic name", {0, {}, {}, QStringLiteral("سالم"), 0, 0, 0}, true, "(Cust_name Like 'سالم%')", ""},
        {"nationality, company and class",
         {0, {}, {}, {}, 4, 6, 9},
         false,
         "(National_id=4) And (Class_id In (Select Class_id From Classes Where Company_id=6)) And (Class_id=9)",
         ""},
        {"a number list that does not read",
         {1, QStringLiteral("1-5; drop"), {}, {}, 0, 0, 0},
         false,
         "",
         "'1-5;' is not a number or a range of two numbers."},
    };
    for (const auto &c : cases) {
        // A refused input gives an empty condition even when other boxes were good: the last row
        // has file type 1, yet no File_type part comes back. Callers have to look at the error,
        // since an empty condition alone also means no filter.
        const PatientConditions::CustFilterResult r = PatientConditions::CustFilterCondition(c.in, c.rtl);
        EXPECT_EQ(r.condition, QString::fromUtf8(c.condition)) << c.what;
        EXPECT_EQ(r.errorE, QString::fromUtf8(c.error)) << c.what;
    }
    // Typed registration dates take the patients of the real days they name
    // (CustListTest, over rows of both calendars); dates that do not read
    // are refused.
    EXPECT_FALSE(PatientConditions::CustFilterCondition({0, {}, QStringLiteral("next week"), {}, 0, 0, 0}, false).ok());
    // Well formed but not a day of the calendar, so checking the pattern is not enough.
    EXPECT_FALSE(
        PatientConditions::CustFilterCondition({0, {}, QStringLiteral("31/02/2026"), {}, 0, 0, 0}, false).ok());
    // The browser puts its own brackets round the condition it is handed, so an Or inside it
    // cannot reach past the file type.
    EXPECT_EQ(PatientConditions::BrowserPatientsSql(2, QStringLiteral("(Class_id=9)")),
              QStringLiteral("Select File_type, File_id, Cust_id, Cust_name, Cust_name_e From Customers Where "
                             "(File_type = 2) And ((Class_id=9)) Order By File_id, Cust_name;"));
}

// Gives the tests two patients and two contracts: contract 3 in force with patient 520 linked in
// class 1, and contract 5 ended yesterday. Patient 523 starts without a link, and the tests add
// one where they need it.
class CompanyPatients : public PatientsOnServer
{
protected:
    void SetUp() override
    {
        PatientsOnServer::SetUp();
        // A fatal assertion in the base set-up returns from that function only, so this stops the
        // rows below from being written without a working connection.
        if (HasFatalFailure())
            return;
        // The language is application-wide state, so it is set here, and tests that switch it put
        // it back at the end.
        Vel::SetAppRightToLeft(false);
        const int today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt();
        const int yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")).toInt();
        run(testsupport::CompanySql(1, QStringLiteral("Acme")));
        run(testsupport::ContractSql(3, 1, 20200101, 20991231));
        run(testsupport::ContractDetailsSql(3, 1, 520)); // patient 520 holds card-520
        run(testsupport::CompanySql(2, QStringLiteral("Bygone")));
        run(testsupport::ContractSql(5, 2, 20200101, 20991231));
        // Moves the end date alone and leaves Is_active as it was, so that it is the picker that
        // has to notice the contract has ended.
        run(QStringLiteral("Update company_Contracts Set Date_Stop = ? Where Contract_id = 5"), {yesterday});
        Q_UNUSED(today);
        patient(520, 1, 20, QStringLiteral("هدى علي"), QStringLiteral("Huda Ali"), QStringLiteral("0551"));
        // 523 is the highest patient number, with a gap after 520. New patients are therefore
        // expected at 524, not at 521 or by counting rows. The quote in the English name exercises
        // quoting in the searches.
        patient(523, 1, 23, QStringLiteral("سالم عمر"), QStringLiteral("Salem O'Neil"), QStringLiteral("0552"));
    }

    // Gives each link of a patient as contract/class/card, for example 3/1/K-9, joined by
    // semicolons. No link gives an empty string, and an unwanted second link would show up in the
    // comparison.
    QString linkOf(qint64 cust)
    {
        const sql::SqlResult r = db->execute(QStringLiteral("Select Contract_id, Contract_Class_id, Contract_Card_id "
                                                            "From Customer_Contracts Where Cust_id = ?"),
                                             {cust});
        QStringList rows;
        for (const auto &row : r.rows)
            rows << QStringLiteral("%1/%2/%3").arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toString());
        return rows.join(QLatin1Char(';'));
    }
};

TEST_F(CompanyPatients, ANewCompanyPatientTakesTheNextNumberWithHisLink)
{
    TCompanyCustNewForm form(3, 1);
    ASSERT_TRUE(form.Open());
    // Highest number plus one, 523 + 1. The number is only proposed while the form is open, as the
    // later save shows.
    EXPECT_EQ(form.db().FieldByName(QStringLiteral("Cust_id")).AsCurrency(), Currency(524));
    EXPECT_EQ(form.lbContract->text(), QStringLiteral("C3"));
    // isVisibleTo asks whether the box would show if the form were shown; plain isVisible would be
    // false for every box, since the form is never shown here.
    EXPECT_FALSE(form.file().xCust_name_e->isVisibleTo(&form));

    // A card patient 520 holds under the contract: message 9, nothing saved.
    QTest::keyClicks(form.file().xCust_name, QStringLiteral("Reem Saad"));
    form.xContract_Card->setText(QStringLiteral("card-520"));
    // The refusal leaves the form open with its typed name, so the same form is saved again below
    // with another card.
    form.file().btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Duplicated medical card no."));
    EXPECT_EQ(patients(), 2);

    // Meanwhile another workstation saved 524: this one is saved as 525.
    patient(524, 1, 24, QStringLiteral("نادر سالم"));
    form.xContract_Card->setText(QStringLiteral("K-9"));
    form.file().btnSave->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << messages.lastText().toStdString();
    // The number is taken again at saving time: 524 now exists, so the row, the link and the
    // reported result must all agree on 525.
    EXPECT_EQ(form.SavedCustId(), 525);
    EXPECT_EQ(form.SavedCard(), QStringLiteral("K-9"));
    EXPECT_EQ(linkOf(525), QStringLiteral("3/1/K-9"));
    // The English box is hidden in this form, so the name typed in the visible box has to reach
    // this column too.
    EXPECT_EQ(value(QStringLiteral("Select Cust_name_e From Customers Where Cust_id = 525")).toString(),
              QStringLiteral("Reem Saad"));

    // Contract or class 0: nothing shown, the results untouched.
    qint64 cust = 77;
    QString card = QStringLiteral("x");
    // The results are passed by reference, so they start with recognisable values to prove that a
    // refusal writes neither of them. One call has contract 0, the other class 0.
    EXPECT_FALSE(NewCompanyCust(0, 1, cust, card));
    EXPECT_FALSE(AddCompanyCust(3, 0, true, cust, card));
    EXPECT_EQ(cust, 77);
    EXPECT_EQ(card, QStringLiteral("x"));
}

TEST_F(CompanyPatients, TheLinkDialogRefusesATakenCardAndASecondLink)
{
    // Class 2 differs on purpose from patient 520's class 1, so the refusals below show that cards
    // are compared across the whole contract. The last argument turns off single mode, in which
    // the dialog would serve one patient.
    TCompanyCustAdd dialog(3, 2, false);
    run(QStringLiteral("Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 2, 'ب', 'B')"));
    dialog.Load();
    // Candidates exclude patients already linked to the contract, even in another class, which
    // leaves 523 alone.
    ASSERT_EQ(dialog.db().RecordCount(), 1) << "patient 520 is linked already";
    dialog.xName->setText(QStringLiteral("Salem O'N"));
    dialog.btnFind->click();
    EXPECT_EQ(dialog.db().RecordCount(), 1) << messages.lastText().toStdString();
    dialog.xName->setText(QStringLiteral("Nobody"));
    dialog.btnFind->click();
    EXPECT_EQ(dialog.db().RecordCount(), 0);
    // Clearing also brings the unfiltered list back, which the next steps need: adding works on
    // the current row, and the failed search had left none.
    dialog.btnClear->click();
    ASSERT_EQ(dialog.db().RecordCount(), 1);
    dialog.xCard->setText(QStringLiteral("card-520"));
    dialog.btnAdd->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Contract card id is duplicated."));
    EXPECT_EQ(linkOf(523), QString());

    dialog.xCard->setText(QStringLiteral("K-1"));
    dialog.btnAdd->click();
    EXPECT_EQ(linkOf(523), QStringLiteral("3/2/K-1"));
    EXPECT_TRUE(dialog.xCard->text().isEmpty()) << "not single: it stays for more";
    // The second click acts on the same patient with the card box now empty, so it is the existing
    // link that is refused, not the card.
    dialog.btnAdd->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("This patient already following this company."));
    EXPECT_EQ(dialog.CustId(), 523);
}

TEST_F(CompanyPatients, ThePickerMakesEndedContractsInactiveAndSearchesTheChosenClass)
{
    run(QStringLiteral("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, Contract_Card_id) "
                       "Values (523, 3, 1, 'K-5')"));
    TCompanyCustSelectForm picker;
    // Loading first switches off ended contracts in the table and then fills the box, so opening
    // the picker writes to the database.
    picker.Load();
    EXPECT_EQ(whole(QStringLiteral("Select Is_active From company_Contracts Where Contract_id = 5")), 0);
    EXPECT_EQ(whole(QStringLiteral("Select Is_active From company_Contracts Where Contract_id = 3")), 1);
    EXPECT_EQ(picker.cbContract->Values(), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(picker.btnFind->isEnabled()) << "no class yet";

    picker.cbContract->setData(QStringLiteral("3"));
    // The test calls the change handlers itself after setting each box. The contract goes first
    // because the classes offered depend on it, and the search button waits for a class.
    picker.ContractChanged();
    picker.cbClass->setData(QStringLiteral("1"));
    picker.ClassChanged();
    EXPECT_TRUE(picker.btnFind->isEnabled());
    EXPECT_EQ(picker.db().RecordCount(), 2);
    // A name with a quote and a phone: the query still runs.
    picker.xName->setText(QStringLiteral("Salem O'N"));
    // Both patients' phones contain 055, so it is the name that narrows two rows to one, and the
    // two conditions must hold together.
    picker.xPhone->setText(QStringLiteral("055"));
    picker.btnFind->click();
    ASSERT_EQ(picker.db().RecordCount(), 1) << messages.lastText().toStdString();

    // An invoice of his under the contract keeps his link.
    run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Cust_id, Contract_id) Values (2, 1, 523, 3)"));
    picker.btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete record because it appears in another related data."));
    EXPECT_EQ(linkOf(523), QStringLiteral("3/1/K-5"));

    // The refused deletion leaves the patient as the current row, so he can still be chosen and
    // the result carries his class and card.
    picker.btnSelect->click();
    EXPECT_EQ(picker.Result().custId, 523);
    EXPECT_EQ(picker.Result().classId, 1);
    EXPECT_EQ(picker.Result().card, QStringLiteral("K-5"));
}

TEST_F(CompanyPatients, TheProceduresRunByNameAnswerTheirChoice)
{
    // Covers the procedures as other code reaches them, through a command name, a text argument
    // and a text answer with fields parted by a bar.
    CommandRegistryScope scope;
    RegisterPatientsCommands();
    // The handler is set up before the command runs, because the command does not return until its
    // modal dialog has been closed.
    onModal<TFormSelectCompany>([](TFormSelectCompany &picker) {
        picker.xName->setText(QStringLiteral("C*"));
        picker.btnOk->click();
    });
    EXPECT_EQ(RunCommandQuery(QStringLiteral("SelectCompanyContract")), QStringLiteral("3")) << "5 has ended";

    onModal<TCompanyCustSelectForm>([](TCompanyCustSelectForm &picker) {
        picker.cbContract->setData(QStringLiteral("3"));
        picker.ContractChanged();
        picker.cbClass->setData(QStringLiteral("1"));
        picker.ClassChanged();
        picker.btnSelect->click();
    });
    // The fields are patient, contract, class and card. No search was made, so the answer is the
    // row the list stands on after the class is chosen.
    EXPECT_EQ(RunCommandQuery(QStringLiteral("SelectContractedPatient")), QStringLiteral("520|3|1|card-520"));

    onModal<TCompanyCustNewForm>([](TCompanyCustNewForm &form) {
        QTest::keyClicks(form.file().xCust_name, QStringLiteral("Reem Saad"));
        // The card holds the separator itself, to test the one field that is free text.
        form.xContract_Card->setText(QStringLiteral("A|B"));
        form.file().btnSave->click();
    });
    const QString saved = RunCommandQuery(QStringLiteral("NewCompanyCust"), QStringLiteral("3|1"));
    EXPECT_EQ(CommandIntArgument(saved, 0), 524) << messages.lastText().toStdString();
    // The tail argument takes everything after the first bar, so 524|A|B gives back A|B whole.
    // This works only while the card is the last field of the answer.
    EXPECT_EQ(CommandTailArgument(saved, 1), QStringLiteral("A|B"));
    // With contract 0 the answer is empty and no dialog opens; no handler is set up here to close
    // one.
    EXPECT_EQ(RunCommandQuery(QStringLiteral("AddCompanyCust"), QStringLiteral("0|1|1")), QString());
}

} // namespace

namespace {

TEST_F(CompanyPatients, ASavedPatientIsEditedInTheCompanyPatientForm)
{
    ToolkitStart::run();
    run(QStringLiteral("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, Contract_Card_id) "
                       "Values (523, 3, 1, 'S-1')"));
    // The passes share one database row and build on each other: the card goes from S-1 to S-2 in
    // the Arabic pass and from S-2 to S-3 in the English one. Swapping the order breaks the
    // expected cards.
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        // His card: S-1 first, then what the first pass saved.
        const QString card = arabic ? QStringLiteral("S-1") : QStringLiteral("S-2");
        TCompanyCustNewForm form(3, 1);
        ASSERT_TRUE(form.OpenPatient(523));
        form.show();
        // An existing patient opens in Browse, and it is typing that moves the record into Edit.
        EXPECT_EQ(form.db().State(), DataSetState::Browse);
        EXPECT_EQ(form.db().FieldByName(QStringLiteral("Cust_id")).AsCurrency(), Currency(523));
        EXPECT_EQ(form.file().xCust_name->text(), QStringLiteral("سالم عمر"));
        EXPECT_EQ(form.xContract_Card->text(), card);
        shoot(form, "company-cust-edit", arabic);

        // Another patient's card: message 9, nothing saved.
        form.xContract_Card->setFocus();
        form.xContract_Card->selectAll();
        // Real key strokes replace the selected text, so the change goes the way a user's would
        // and starts the edit that the next line requires.
        QTest::keyClicks(form.xContract_Card, QStringLiteral("card-520"));
        ASSERT_EQ(form.db().State(), DataSetState::Edit);
        messages.clear();
        // F12 saves from inside the box, with the typed card still being edited and focus not yet
        // moved away.
        QTest::keyClick(form.xContract_Card, Qt::Key_F12);
        EXPECT_EQ(messages.lastText(),
                  arabic ? QStringLiteral("رقم البطاقة الطبية مكرر.") : QStringLiteral("Duplicated medical card no."));
        EXPECT_EQ(linkOf(523), QStringLiteral("3/1/") + card);

        // A new phone and card saved back on his row and link.
        form.xContract_Card->selectAll();
        QTest::keyClicks(form.xContract_Card, arabic ? QStringLiteral("S-2") : QStringLiteral("S-3"));
        form.file().xPhone->setFocus();
        form.file().xPhone->selectAll();
        QTest::keyClicks(form.file().xPhone, QStringLiteral("0559"));
        messages.clear();
        // Pressed in the phone box this time, so the last typed value must be taken into the
        // record before it is saved.
        QTest::keyClick(form.file().xPhone, Qt::Key_F12);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.SavedCustId(), 523);
        EXPECT_EQ(linkOf(523), arabic ? QStringLiteral("3/1/S-2") : QStringLiteral("3/1/S-3"));
        EXPECT_EQ(value(QStringLiteral("Select Phone From Customers Where Cust_id = 523")).toString(),
                  QStringLiteral("0559"));
        // Only the phone and the card were typed, so the English name must survive although its
        // box is not part of what was edited here.
        EXPECT_EQ(value(QStringLiteral("Select Cust_name_e From Customers Where Cust_id = 523")).toString(),
                  QStringLiteral("Salem O'Neil"));
    }
    Vel::SetAppRightToLeft(false);
    EXPECT_EQ(patients(), 2) << "no patient added";
    // Patient 0 or contract 0 is refused with false, as for the new and link forms.
    EXPECT_FALSE(EditCompanyCust(3, 1, 0));
    EXPECT_FALSE(EditCompanyCust(0, 1, 523));
}

// A clinic that switches its calendar or adjustment keeps its contracts in
// the picker: a Gregorian contract and a Hijri one written under adjustment
// 1 are in force on their days in Gregorian, Hijri 0 and Hijri 1, stay
// active, and their patients' cards are found; a Hijri contract that ended
// yesterday is made inactive and left out. The contract and class are chosen
// with the keyboard and the search run with the mouse.
TEST_F(CompanyPatients, ContractsOfEitherCalendarStayInForceAcrossASwitch)
{
    ToolkitStart::run();
    // All dates are built from one Julian day, so the three contracts lie the same distance from
    // today in whichever calendar they are written.
    const long long today = QDate::currentDate().toJulianDay();
    run(testsupport::CompanySql(6, QStringLiteral("Gregorian Co")));
    run(testsupport::ContractSql(10, 6, days::DateOf(today - 40, false, 0), days::DateOf(today + 200, false, 0)));
    run(testsupport::CompanySql(7, QStringLiteral("Hijri Co")));
    run(testsupport::ContractSql(11, 7, days::DateOf(today - 10, true, 1), days::DateOf(today + 300, true, 1), false,
                                 1));
    run(testsupport::CompanySql(8, QStringLiteral("Ended Co")));
    run(testsupport::ContractSql(12, 8, days::DateOf(today - 100, true, 1), days::DateOf(today - 1, true, 1), false,
                                 1));
    // The patients become 610, 611 and 612, one for each contract, so a search under a contract
    // finds exactly one card, such as card-610.
    for (const int contract : {10, 11, 12}) {
        patient(600 + contract, 1, 60 + contract, QStringLiteral("مريض %1").arg(contract),
                QStringLiteral("Patient %1").arg(contract));
        run(testsupport::ContractDetailsSql(contract, 1, 600 + contract));
    }
    const moneytest::Calendar calendars[] = {{"Gregorian", false, 0}, {"Hijri", true, 0}, {"HijriAdjusted", true, 1}};
    for (const moneytest::Calendar &calendar : calendars) {
        SCOPED_TRACE(calendar.name);
        // The old calendar settings go first so that the rows inserted next are the only ones for
        // these two numbers.
        run(QStringLiteral("Delete From Settings Where Setting_id In (146, 147)"));
        run(moneytest::CalendarSettingsSql(calendar));
        // The pass before has already made contract 12 inactive; setting it active again makes
        // each calendar prove the switch-off anew.
        run(QStringLiteral("Update company_Contracts Set Is_active = 1"));
        // The calendar is held both in the settings table and in memory, and both are set to the
        // same values before a form is opened.
        SetupData.UseHijri = calendar.hijri;
        SetupData.iHijriAdjust = calendar.adjust;
        for (const bool arabic : {false, true}) {
            Vel::SetAppRightToLeft(arabic);
            TCompanyCustSelectForm picker;
            picker.show();
            picker.Load();
            const QStringList listed = picker.cbContract->Values();
            // Checked by membership rather than as a whole list, because contract 3 from the
            // set-up is in force as well.
            EXPECT_TRUE(listed.contains(QStringLiteral("10")) && listed.contains(QStringLiteral("11")))
                << listed.join(u',').toStdString();
            EXPECT_FALSE(listed.contains(QStringLiteral("12"))) << listed.join(u',').toStdString();
            EXPECT_EQ(whole(QStringLiteral("Select Count(*) From company_Contracts Where Is_active = 1 And "
                                           "Contract_id In (10, 11)")),
                      2);
            EXPECT_EQ(whole(QStringLiteral("Select Is_active From company_Contracts Where Contract_id = 12")), 0);
            for (const int contract : {10, 11}) {
                // Space opens the contract box's list, the arrows reach the
                // contract, Enter takes it; the same for the class.
                testsupport::pickByKeys(*picker.cbContract, listed.indexOf(QString::number(contract)));
                // The keyboard helper is given a position in the list, so this confirms that the
                // position led to the intended contract before its classes are used.
                ASSERT_EQ(picker.cbContract->Data(), QString::number(contract));
                testsupport::pickByKeys(*picker.cbClass, 0);
                ASSERT_EQ(picker.cbClass->Data(), QStringLiteral("1"));
                ASSERT_TRUE(picker.btnFind->isEnabled());
                QTest::mouseClick(picker.btnFind, Qt::LeftButton);
                ASSERT_EQ(picker.db().RecordCount(), 1) << contract;
                EXPECT_EQ(picker.db().FieldByName(QStringLiteral("Contract_Card_ID")).AsString(),
                          QStringLiteral("card-%1").arg(600 + contract));
                // One picture for each language is enough, taken where a Hijri contract is shown
                // under the adjustment it was written with.
                if (calendar.adjust == 1 && contract == 11)
                    shoot(picker, "company-cust-select-hijri-contract", arabic);
            }
        }
    }
    Vel::SetAppRightToLeft(false);
}

TEST_F(CompanyPatients, ScreenshotsInBothLanguages)
{
    ToolkitStart::run();
    // The set-up rows fill the forms, and nothing is saved, so the second language starts from the
    // same data as the first.
    for (const bool arabic : {true, false}) {
        Vel::SetAppRightToLeft(arabic);
        TCompanyCustNewForm form(3, 1);
        ASSERT_TRUE(form.Open());
        shoot(form, "company-cust-new", arabic);
        TCompanyCustAdd add(3, 1, true);
        add.Load();
        shoot(add, "company-cust-add", arabic);
        TCompanyCustSelectForm picker;
        picker.Load();
        // Without a contract and class the picker would show an empty list, so both are chosen
        // before the picture is taken.
        picker.cbContract->setData(QStringLiteral("3"));
        picker.ContractChanged();
        picker.cbClass->setData(QStringLiteral("1"));
        picker.ClassChanged();
        shoot(picker, "company-cust-select", arabic);
        TFormSelectCompany contracts;
        contracts.xName->setText(QStringLiteral("*"));
        shoot(contracts, "select-company", arabic);
    }
    Vel::SetAppRightToLeft(false);
}

} // namespace
