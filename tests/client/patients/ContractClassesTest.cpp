// The classes screen, the class patients and the special costs against the
// real server on loopback: class numbers within the contract and a new
// class's rows; terms entered through the screen read back by the contract
// look-up and split by the money core; the group checks, "Copy to all
// Groups", the class delete refused while an invoice names it; a class
// patient with an invoice kept; the costs' check, "Apply For All Contracts"
// under its right and the window switching contracts; screenshots in both
// languages.
#include "client/MasterListsOnServer.h"
#include "client/CheckMarks.h"
#include "support/ContractRows.h"

#include "client/patients/Contract_Class_Cust.h"
#include "client/patients/List_Company_Classes.h"
#include "client/patients/List_Contact_ServiceCost.h"
#include "client/services/CustomerLookups.h"
#include "domain/billing/ContractCoverage.h"
#include "platform/dataset/Field.h"
#include "toolkit/Guard.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

namespace {

// Drives the contract windows the way a user would, by clicks, keys and dataset fields, and then
// reads the tables with SQL, so a value that only looks right on screen does not pass. The fixture
// seeds one company with two contracts, and its helpers open a screen, add a class and fetch
// single values. The tests share the message recorder: an answer has to be queued before the click
// that asks for it, and a text is read right after the click that raised it. An unset term is
// stored as -1 throughout, which is why that number keeps turning up in the checks. Classes have
// to exist before groups, services and patient links can be tried, so most tests begin with
// addClass or with rows written straight to the tables.
class ContractClassesScreen : public MasterListsOnServer
{
protected:
    void SetUp() override
    {
        MasterListsOnServer::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before any SQL is sent.
        if (HasFatalFailure())
            return;
        // Company 1 gets contract 3 for 2025 and contract 4 for 2026, and service 9 gets a cost of
        // 200 so that the percentages worked out later come to whole amounts. The statements are
        // joined with semicolons and go out in one run.
        run(testsupport::CompanySql(1, QStringLiteral("A")) + QLatin1Char(';')
            + testsupport::ContractSql(3, 1, 20250101, 20251231) + QLatin1Char(';')
            + testsupport::ContractSql(4, 1, 20260101, 20261231)
            + QStringLiteral(";Update Proc_b Set Cost = 200 Where Proc_id = 9"));
    }
    std::unique_ptr<TListCompanyClasses> open(int contract, bool readOnly = false)
    {
        auto s = std::make_unique<TListCompanyClasses>(contract, readOnly);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void
        // and this one returns the screen.
        EXPECT_TRUE(s->OpenScreen());
        return s;
    }
    // Adds a class with only its English name filled in. The Insert state proves that the button
    // opened a new row, and Browse after the save proves that the row was accepted; the last
    // message is printed if either fails. A failed ASSERT leaves this helper only, and the calling
    // test goes on.
    void addClass(TListCompanyClasses &s, const QString &name)
    {
        s.btnAdd->click();
        ASSERT_EQ(s.Classes().State(), DataSetState::Insert) << messages.lastText().toStdString();
        s.Classes().FieldByName(QStringLiteral("Name_e")).SetAsString(name);
        s.btnSave->click();
        ASSERT_EQ(s.Classes().State(), DataSetState::Browse) << messages.lastText().toStdString();
    }
    Field &group(TListCompanyClasses &s, const char *name)
    {
        return s.GroupRows().FieldByName(QString::fromLatin1(name));
    }
    qint64 whole(const QString &sql)
    {
        // A Currency inside a QVariant is a user type, so it is unwrapped by hand and cut to its
        // whole units; other columns convert directly. This lets one helper read money, flags and
        // ids.
        const QVariant v = value(sql);
        return v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().units() : v.toLongLong();
    }
};

TEST_F(ContractClassesScreen, ANewClassIsNumberedWithinItsContractWithEveryRow)
{
    // Number 2 is left free on purpose: the new class must take 4, one past the highest, and not
    // fill the gap.
    run("Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 1, 'a', 'a');"
        "Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 3, 'c', 'c')");
    {
        auto s = open(3);
        addClass(*s, QStringLiteral("Gold"));
        EXPECT_EQ(s->Classes().FieldByName(QStringLiteral("Class_id")).AsInteger(), 4);
        EXPECT_EQ(s->GroupRows().RecordCount(), count("Proc_a")) << "the new class's rows are shown";
    }
    // The screen is closed by now, so these counts see only what reached the server: one unset row
    // per group and one row per service for class 4.
    EXPECT_EQ(count("Classes_Group_Info", "Contract_id = 3 And Class_id = 4 And Bear_Type = 0 And Discount = -1"),
              count("Proc_a"));
    EXPECT_EQ(count("Classes_Service_Info", "Contract_id = 3 And Class_id = 4"), count("Proc_b"));
    // Contract 4 has no classes yet, so its numbering starts at 1 whatever contract 3 has reached.
    auto other = open(4);
    addClass(*other, QStringLiteral("Silver"));
    EXPECT_EQ(other->Classes().FieldByName(QStringLiteral("Class_id")).AsInteger(), 1);

    // The refusal comes from the read-only flag passed to open, as the same contract accepted a
    // class a moment ago. Messages are cleared first so that the text read belongs to this click.
    auto ended = open(4, true);
    messages.clear();
    ended->btnAdd->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("You Can't add new class as contract is ended."));
}

// Follows the terms the whole way: typed on the screen, saved, read back by the contract look-up,
// copied into the money core's structures and split. A term lost or misread at any of these steps
// changes the amounts at the end.
TEST_F(ContractClassesScreen, TermsEnteredOnTheScreenAreWhatAnInvoiceSplitsBy)
{
    auto s = open(3);
    addClass(*s, QStringLiteral("Gold"));
    // "Bear value for visit" 50, not a maximum; the other limits cleared.
    s->ToggleClassBox(s->cbMaxBear, true);
    s->Classes().FieldByName(QStringLiteral("Max_Day_Bear")).SetAsCurrency(Currency(50));
    // Ticking the box without giving an amount must block the save. The refused row stays open, so
    // unticking the box and saving again is enough, and the cleared limit is stored as -1.
    s->ToggleClassBox(s->cbVisit, true);
    s->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect visit coverage.")) << "ticked with no value";
    s->ToggleClassBox(s->cbVisit, false);
    s->btnSave->click();
    ASSERT_EQ(s->Classes().State(), DataSetState::Browse) << messages.lastText().toStdString();
    EXPECT_EQ(whole("Select Day_Coverage From Contract_Classes Where Contract_id = 3"), -1);
    EXPECT_EQ(whole("Select Max_Day_Bear From Contract_Classes Where Contract_id = 3"), 50);

    // Group 2: "Discount(%)" 10, "Bear (%)" 20, no limit.
    ASSERT_TRUE(s->GroupRows().Locate(QStringLiteral("Group_id"), 2));
    s->ToggleGroupBox(s->cbDiscount, true);
    // Just over the top of the range by the smallest two-decimal step, so a check that looked at
    // whole percents only would let it through.
    group(*s, "Discount").SetAsCurrency(*Currency::parse(u"100.01"));
    s->ChooseBear(patients::BearPercent);
    group(*s, "Bear_Percent").SetAsCurrency(Currency(20));
    messages.clear();
    s->btnGroupSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect Discount(%) for the master service."));
    // The refused save left the row in edit with the 20 percent still in it, so only the discount
    // has to be corrected.
    group(*s, "Discount").SetAsCurrency(Currency(10));
    s->btnGroupSave->click();
    ASSERT_EQ(s->GroupRows().State(), DataSetState::Browse) << messages.lastText().toStdString();
    // The one matching row shows that the chosen way of bearing is stored as type 1 and that the
    // amount, the daily limit and the coverage not entered are stored as -1.
    EXPECT_EQ(count("Classes_Group_Info", "Contract_id = 3 And Class_id = 1 And Group_id = 2 And Discount = 10 And "
                                          "Bear_Percent = 20 And Max_Day_Bear = -1 And Bear_Amount = -1 And "
                                          "Coverage = -1 And Bear_Type = 1"),
              1);

    // The look-up goes from the patient to the class, so patient 11 needs a link row naming
    // contract 3 and class 1.
    run("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Is_active) Values (11, 1, 1, 'Huda', 1);"
        "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (11, 3, 1)");
    // Returns its results through references because the ASSERT checks inside need a void
    // function. Each call looks the terms up again, so it sees whatever was saved just before.
    const auto split = [&](billing::LineSplit &line, Currency &price, Currency &complement) {
        ContractedCustInfoRec cust;
        ASSERT_TRUE(GetContractedCustomerInfo(3, cust, Currency(11)));
        ContractedProcInfoRec proc;
        GetContractedProcInfo(cust, 9, proc, TaxSettings{});
        // The service look-up is judged by the record it fills: the id must come back as 9 before
        // its terms are used.
        ASSERT_EQ(proc.Proc_id, 9);
        // The look-up's records and the core's structures are separate types, so the terms are
        // copied field by field. A term added to both has to be copied here too, or the split runs
        // on its default.
        billing::ServiceTerms terms;
        terms.hasTerms = true;
        terms.isExcepted = proc.Is_Excepted;
        terms.grBearType = proc.Gr_Bear_Type;
        terms.grDiscount = proc.Gr_Discount;
        terms.grBearPercent = proc.Gr_Bear_Percent;
        terms.grBearAmount = proc.Gr_Bear_Amount;
        terms.grMaxDayBear = proc.Gr_Max_Day_Bear;
        terms.grCoverage = proc.Gr_Coverage;
        terms.procCost = proc.Proc_Cost;
        billing::ClassLimits limits;
        limits.dayCoverage = cust.Day_Coverage;
        limits.yearCoverage = cust.Year_Coverage;
        limits.maxDayBear = cust.Max_Day_Bear;
        limits.isMaxDayBear = cust.IsMaxDayBear;
        // The price comes first because the split works on the discounted price, and the day's
        // complement comes last because it needs the patient's share from the split.
        price = billing::ContractedPrice(terms, cust.HasSpecialCost, 5);
        line = billing::SplitLine(terms, limits, {}, 1, price, 5);
        complement = billing::DayComplement(limits, line.bear);
    };
    billing::LineSplit line;
    Currency price, complement;
    split(line, price, complement);
    // 200 less 10 percent is 180; the patient bears 20 percent of that, 36, and the company the
    // other 144. The visit value of 50 is not a maximum, so the patient is asked for the missing
    // 50 - 36 = 14.
    EXPECT_EQ(price, Currency(180));
    EXPECT_EQ(line.bear, Currency(36));
    EXPECT_EQ(line.companyShare, Currency(144));
    EXPECT_EQ(complement, Currency(14));

    // "Visit coverage" 100: the company takes 100, the patient the rest.
    s->ToggleClassBox(s->cbVisit, true);
    s->Classes().FieldByName(QStringLiteral("Day_Coverage")).SetAsCurrency(Currency(100));
    s->btnSave->click();
    // Without the limit the company's share would again be 144, so 100 can only come from the
    // coverage just saved, and 180 - 100 leaves 80.
    split(line, price, complement);
    EXPECT_EQ(line.companyShare, Currency(100));
    EXPECT_EQ(price - line.companyShare, Currency(80));
}

TEST_F(ContractClassesScreen, CopyToAllGroupsCopiesWhatIsSavedAndAnsweredNoStillReloads)
{
    auto s = open(3);
    addClass(*s, QStringLiteral("Gold"));
    ASSERT_TRUE(s->GroupRows().Locate(QStringLiteral("Group_id"), 2));
    s->ChooseBear(patients::BearAmount);
    group(*s, "Bear_Amount").SetAsCurrency(Currency(25));
    // The question is asked inside the click, so the answer has to be waiting beforehand.
    messages.queueAnswer(MessageButton::No);
    s->btnCopyToAll->click();
    EXPECT_EQ(s->GroupRows().State(), DataSetState::Browse) << "No drops the pending edit and reloads";
    // The reload comes back to the group that was being edited, not to the first one.
    EXPECT_EQ(group(*s, "Group_id").AsInteger(), 2);
    EXPECT_EQ(count("Classes_Group_Info", "Bear_Type = 2"), 0);

    // The first edit was dropped with the No, so the same values are entered again.
    s->ChooseBear(patients::BearAmount);
    group(*s, "Bear_Amount").SetAsCurrency(Currency(25));
    messages.queueAnswer(MessageButton::Yes);
    s->btnCopyToAll->click();
    // Matching the count of Proc_a means that every group now has the copied terms, including the
    // -1 of those not set.
    EXPECT_EQ(count("Classes_Group_Info", "Contract_id = 3 And Class_id = 1 And Bear_Type = 2 And Bear_Amount = 25 "
                                          "And Bear_Percent = -1 And Max_Day_Bear = -1"),
              count("Proc_a"));
    // Unset terms have to be copied as -1 and not turn into NULL on the way.
    EXPECT_EQ(count("Classes_Group_Info", "Bear_Amount Is Null Or Discount Is Null"), 0);
    EXPECT_EQ(s->GroupRows().FieldByName(QStringLiteral("Bear_Type")).AsInteger(), 2);
}

TEST_F(ContractClassesScreen, AClassAnInvoiceNamesStaysAndAPatientWithAnInvoiceStaysInIt)
{
    auto s = open(3);
    addClass(*s, QStringLiteral("Gold"));
    addClass(*s, QStringLiteral("Silver"));
    // Both patients are in class 1 but only patient 11 has an invoice, which gives one patient who
    // must stay and one who may go. The same invoice is what holds class 1.
    run("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Is_active) Values (11, 1, 1, 'Huda', 1);"
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Is_active) Values (12, 1, 2, 'Omar', 1);"
        "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (11, 3, 1);"
        "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (12, 3, 1);"
        "Insert Into Bills_a (Bill_type, Bill_id, Cust_id, Contract_id, Contract_class_id) Values (2, 1, 11, 3, 1)");
    // Adding Silver left the screen on class 2, so class 1 is looked up before the delete.
    ASSERT_TRUE(s->Classes().Locate(QStringLiteral("Class_id"), 1));
    s->btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete this record because it is already deployed."));
    EXPECT_EQ(count("Contract_Classes", "Contract_id = 3"), 2);

    {
        TContractClassCustForm patients(3, 1);
        patients.Reload();
        ASSERT_EQ(patients.db().RecordCount(), 2);
        EXPECT_FALSE(patients.btnNew->isVisible()) << "until the company patients are registered";
        ASSERT_TRUE(patients.db().Locate(QStringLiteral("Cust_name"), QStringLiteral("Huda")));
        patients.btnDelete->click();
        EXPECT_EQ(messages.lastText(),
                  QStringLiteral("Can't delete record because it appears in another related data."));
        ASSERT_TRUE(patients.db().Locate(QStringLiteral("Cust_name"), QStringLiteral("Omar")));
        messages.queueAnswer(MessageButton::Yes);
        patients.btnDelete->click();
        EXPECT_EQ(messages.last().text.left(32), QStringLiteral("Attempt to delete patient record"));
        EXPECT_EQ(patients.db().RecordCount(), 1);
        // The link that is left is Huda's; Omar's is gone from the table and not only from the
        // list.
        EXPECT_EQ(count("Customer_Contracts", "Contract_id = 3"), 1);
    }

    // Class 2 has one patient: the question counts him.
    run("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (12, 3, 2)");
    ASSERT_TRUE(s->Classes().Locate(QStringLiteral("Class_id"), 2));
    messages.queueAnswer(MessageButton::Yes);
    s->btnDelete->click();
    // The text is cut right after the number, so the count of patients is checked and the wording
    // behind it is not.
    EXPECT_EQ(messages.last().text.left(49), QStringLiteral("The class will be deleted with the links of its 1"));
    // Deleting the class takes its group rows and patient links along, and class 1 is untouched.
    EXPECT_EQ(count("Contract_Classes", "Contract_id = 3"), 1);
    EXPECT_EQ(count("Classes_Group_Info", "Contract_id = 3 And Class_id = 2"), 0);
    EXPECT_EQ(count("Customer_Contracts", "Contract_id = 3 And Contract_Class_id = 2"), 0);

    // With the rights cut to these three bits the group delete is refused, and the count below
    // proves that the row is still there.
    allowOnly(QStringLiteral("List_Company_Classes"), 1 | 2 | 4);
    ASSERT_TRUE(s->GroupRows().Locate(QStringLiteral("Group_id"), 2));
    messages.clear();
    s->btnGroupDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(count("Classes_Group_Info", "Contract_id = 3 And Class_id = 1 And Group_id = 2"), 1);
}

// Gold, Silver and Bronze: the bar's First, Prior, Next and Last and their
// keys (PgUp, numpad minus, numpad plus, PgDn) step through the three, the
// groups follow the class shown and Enter lists the patients of that class.
TEST_F(ContractClassesScreen, TheBarStepsThroughTheClassesByButtonsAndKeys)
{
    ToolkitStart::run();
    // The last statement pairs each class with each group. Without those rows a class would have
    // an empty groups list, and comparing its class number with the one shown would prove nothing.
    run("Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 1, 'ذهبية', 'Gold');"
        "Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 2, 'فضية', 'Silver');"
        "Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e) Values (3, 3, 'برونزية', 'Bronze');"
        "Insert Into Classes_Group_Info (Contract_id, Class_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
        "Max_Day_Bear, Coverage, Bear_Type) Select 3, c.Class_id, Item_id, -1, -1, -1, -1, -1, 0 "
        "From Proc_a, Contract_Classes c Where c.Contract_id = 3");
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        auto s = open(3);
        QList<int> listed;
        // Replaces the opening of the patients window with a list of the class numbers asked for,
        // so Enter can be checked without a second window taking the focus.
        s->ShowClassPatients = [&listed](int, int classId) { listed << classId; };
        s->show();
        s->activateWindow();
        // Keys are sent to the application's focus widget, which exists only once the window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
        // Each reading of the name also checks that the groups list has moved to the same class,
        // so no step can pass with the two apart.
        const auto shown = [&] {
            EXPECT_EQ(s->GroupRows().FieldByName(QStringLiteral("Class_id")).AsInteger(),
                      s->Classes().FieldByName(QStringLiteral("Class_id")).AsInteger())
                << "the groups follow the class";
            return s->xName_e->text();
        };
        // The focus widget is fetched on every call because a click or a step may have moved the
        // focus.
        const auto key = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m);
        };
        ASSERT_EQ(shown(), QStringLiteral("Gold"));
        ASSERT_EQ(s->Classes().State(), DataSetState::Browse);
        ASSERT_TRUE(s->btnNext->isEnabled());
        ASSERT_TRUE(s->btnNext->isVisible());
        QTest::mouseClick(s->btnNext, Qt::LeftButton);
        EXPECT_EQ(shown(), QStringLiteral("Silver"));
        // Pressed on Silver, and once more on Bronze at the end, so the recorded list must be 2
        // and then 3.
        key(Qt::Key_Return);
        QTest::mouseClick(s->btnNext, Qt::LeftButton);
        EXPECT_EQ(shown(), QStringLiteral("Bronze"));
        QTest::mouseClick(s->btnFirst, Qt::LeftButton);
        EXPECT_EQ(shown(), QStringLiteral("Gold"));
        QTest::mouseClick(s->btnLast, Qt::LeftButton);
        EXPECT_EQ(shown(), QStringLiteral("Bronze"));
        QTest::mouseClick(s->btnPrior, Qt::LeftButton);
        EXPECT_EQ(shown(), QStringLiteral("Silver"));
        key(Qt::Key_PageUp);
        EXPECT_EQ(shown(), QStringLiteral("Gold"));
        // The keypad modifier is what makes this the numpad's plus and not the one on the main
        // keyboard.
        key(Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(shown(), QStringLiteral("Silver"));
        key(Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(shown(), QStringLiteral("Bronze"));
        key(Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(shown(), QStringLiteral("Silver"));
        key(Qt::Key_PageDown);
        EXPECT_EQ(shown(), QStringLiteral("Bronze"));
        key(Qt::Key_Return);
        EXPECT_EQ(listed, (QList<int>{2, 3})) << "Enter lists the class shown";
        EXPECT_TRUE(s->grab().save(testsupport::screenshotFolder()
                                   + QStringLiteral("/ListCompanyClasses-steps-%1.png").arg(arabic ? "ar" : "en")));
    }
    // Stepping changes nothing, so no question or warning may appear in either language; each one
    // that did is reported with its text.
    for (const MessageRequest &m : messages.shown())
        ADD_FAILURE() << m.text.toStdString();
}

TEST_F(ContractClassesScreen, SpaceExceptsAServiceWithItsOwnTerms)
{
    auto s = open(3);
    addClass(*s, QStringLiteral("Gold"));
    ASSERT_TRUE(s->GroupRows().Locate(QStringLiteral("Group_id"), 2));
    ASSERT_TRUE(s->ServiceRows().Locate(QStringLiteral("Proc_id"), 9));
    // Sent straight to the grid, so the screen need not be shown or focused. sendEvent is
    // synchronous and does not take ownership, so one event on the stack serves both presses.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(s->GServices, &space);
    // Read from the server right after the key: the mark is stored at once, with no press of a
    // save button.
    EXPECT_EQ(whole("Select Is_Excepted From Classes_Service_Info Where Contract_id = 3 And Proc_id = 9"), 1);
    // The screen is never shown here, so isVisible would be false in any case; isVisibleTo tells
    // whether the box would appear along with the screen.
    EXPECT_TRUE(s->gbService->isVisibleTo(s.get()));
    s->ToggleServiceBox(s->cbSDiscount, true);
    // 101 is refused and 100 accepted, so a full discount is the highest allowed. The coverage
    // that was not touched stays at -1.
    s->ServiceRows().FieldByName(QStringLiteral("Discount")).SetAsCurrency(Currency(101));
    s->btnServiceSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect Discount(%) for the excepted service."));
    s->ServiceRows().FieldByName(QStringLiteral("Discount")).SetAsCurrency(Currency(100));
    s->btnServiceSave->click();
    EXPECT_EQ(whole("Select Discount From Classes_Service_Info Where Contract_id = 3 And Proc_id = 9"), 100);
    EXPECT_EQ(whole("Select Coverage From Classes_Service_Info Where Contract_id = 3 And Proc_id = 9"), -1);
    // The second press takes the mark off again and hides the box with the service's own terms.
    QApplication::sendEvent(s->GServices, &space);
    EXPECT_EQ(whole("Select Is_Excepted From Classes_Service_Info Where Contract_id = 3 And Proc_id = 9"), 0);
    EXPECT_FALSE(s->gbService->isVisibleTo(s.get()));
}

TEST_F(ContractClassesScreen, SpecialCostsAreCheckedAppliedToContractsInForceAndFollowTheContractAsked)
{
    // Service 9 has a cost in both contracts, so the copy can be seen, while service 10 has one in
    // contract 4 only and must come through unchanged.
    run("Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (3, 2, 9, 70);"
        "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (4, 2, 9, 60);"
        "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (4, 2, 10, 30);"
        "Update company_Contracts Set Contract_Name_e = 'Gulf' Where Contract_id = 4");
    TListContractServiceCostForm costs(3);
    // Fixes the day as a yyyymmdd number so that the result does not depend on the clock. On this
    // day contract 3 is running and contract 4 has not started, yet contract 4 still receives the
    // cost: it counts because it has not ended.
    costs.Today = [] { return 20250615; };
    ASSERT_TRUE(costs.OpenList());
    // The costs listed follow the group chosen in the master list, and service 9 belongs to group
    // 2.
    ASSERT_TRUE(costs.Master().Locate(QStringLiteral("Item_id"), 2));
    ASSERT_TRUE(costs.db().Locate(QStringLiteral("Proc_id"), 9));
    costs.db().Edit();
    costs.db().FieldByName(QStringLiteral("Cost")).SetAsInteger(-5);
    costs.btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Invalid service cost."));
    // The refused save left the row in edit, so the new cost goes in without another Edit call.
    costs.db().FieldByName(QStringLiteral("Cost")).SetAsInteger(75);
    costs.btnSave->click();
    EXPECT_EQ(whole("Select Cost From Contract_Service_Cost Where Contract_id = 3 And Proc_id = 9"), 75);

    allowOnly(QStringLiteral("List_Contact_ServiceCost"), 1);
    messages.clear();
    costs.btnApplyAll->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    // An empty privileges list restricts nothing, so the same button now gets past the check and
    // asks its question.
    UserPrivileges.clear();
    messages.queueAnswer(MessageButton::Yes);
    costs.btnApplyAll->click();
    // The 60 in contract 4 becomes 75 for service 9, and service 10 keeps its 30.
    EXPECT_EQ(whole("Select Cost From Contract_Service_Cost Where Contract_id = 4 And Proc_id = 9"), 75);
    EXPECT_EQ(whole("Select Cost From Contract_Service_Cost Where Contract_id = 4 And Proc_id = 10"), 30);

    // Asked for contract 4, the window shows contract 4 by name.
    costs.ShowContract(4);
    EXPECT_EQ(costs.ContractId(), 4);
    EXPECT_TRUE(costs.pnCaption->captionLabel()->text().contains(QStringLiteral("Gulf")));
    // The two rows are those seeded for contract 4; contract 3 has only one, so a list that had
    // not switched would show.
    EXPECT_EQ(costs.db().RecordCount(), 2);
}

TEST_F(ContractClassesScreen, ScreenshotsInEnglishAndArabic)
{
    ToolkitStart::run();
    // Every group gets the same terms and every service a plain row, then service 1 alone is made
    // an exception, so the grid has both kinds of mark to show.
    run("Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
        "Max_Day_Bear, IsMaxDayBear) Values (3, 1, 'ذهبية', 'Gold', 500, 5000, 50, 1);"
        "Insert Into Classes_Group_Info (Contract_id, Class_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
        "Max_Day_Bear, Coverage, Bear_Type) Select 3, 1, Item_id, 10, 20, -1, 50, -1, 1 From Proc_a;"
        "Insert Into Classes_Service_Info (Contract_id, Class_id, Group_id, Proc_id, Is_Excepted, Discount, "
        "Bear_Percent, Bear_Amount, Coverage) Select 3, 1, Group_id, Proc_id, 0, -1, -1, -1, -1 From Proc_b;"
        "Update Classes_Service_Info Set Is_Excepted = 1, Discount = 15 Where Proc_id = 1;"
        "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Select 3, Group_id, Proc_id, Cost "
        "From Proc_b");
    // The first index is the language, 0 for English and 1 for Arabic, and the second the window,
    // 0 for the classes and 1 for the costs.
    QImage shots[2][2];
    for (const bool arabic : {false, true}) {
        // Set before the windows are created, so that they are built in the direction being
        // tested.
        Vel::SetAppRightToLeft(arabic);
        const QString suffix = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        {
            auto s = open(3);
            s->show();
            // The excepted service is marked, the others crossed, not "True" or "False".
            ASSERT_TRUE(s->GroupRows().Locate(QStringLiteral("Group_id"),
                                              whole("Select Group_id From Proc_b Where Proc_id = 1")));
            testsupport::ExpectCheckMarks(*s->GServices, s->ServiceRows(), "Is_Excepted");
            shots[arabic][0] = s->grab().toImage();
            EXPECT_TRUE(shots[arabic][0].save(testsupport::screenshotFolder() + QStringLiteral("/ListCompanyClasses-")
                                              + suffix + QStringLiteral(".png")));
            EXPECT_EQ(s->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
            // Terms that are not set (-1) show as empty boxes.
            EXPECT_EQ(s->xBear_Amount->text(), QString());
            EXPECT_EQ(s->xCoverage->text(), QString());
            EXPECT_EQ(s->xDiscount->text(), QStringLiteral("10.00")) << "a MONEY column shows two decimals";
        }
        {
            TListContractServiceCostForm costs(3);
            ASSERT_TRUE(costs.OpenList());
            costs.show();
            shots[arabic][1] = costs.grab().toImage();
            EXPECT_TRUE(shots[arabic][1].save(testsupport::screenshotFolder()
                                              + QStringLiteral("/ListContractServiceCost-") + suffix
                                              + QStringLiteral(".png")));
        }
    }
    // A window that ignored the language would give the same picture twice. Two null images also
    // compare equal, so a failed grab is caught here as well.
    EXPECT_NE(shots[0][0], shots[1][0]);
    EXPECT_NE(shots[0][1], shots[1][1]);
    for (const MessageRequest &m : messages.shown())
        ADD_FAILURE() << m.text.toStdString();
}

} // namespace
