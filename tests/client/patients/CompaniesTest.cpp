// The companies screen and the contract lists against the real server on
// loopback: a company renamed with its contracts and found by a typed name,
// a new company's first contract with its service costs, the refusals of
// both bars (rights, messages 1, 2, 3, 17, 18, 19), the stop date that
// follows the end, stopping, extending and copying contracts through the
// buttons, the deletes refused while an invoice, a claim, an e-claims form
// or message names a contract, the
// contract picker's filter and the list of contracts near their end with
// "Hide Warning"; screenshots of the screen and the list in both languages.
#include "client/MasterListsOnServer.h"
#include "client/WorkArea.h"
#include "support/UserInput.h"
#include "support/ContractRows.h"

#include "client/patients/List_Company.h"
#include "client/patients/Select_Contract.h"
#include "platform/dataset/Field.h"
#include "toolkit/Guard.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

namespace {

using testsupport::CompanySql;
using testsupport::ContractDetailsSql;
using testsupport::ContractSql;

// A fixed day in yyyymmdd form, handed to the screen in place of the clock, so the results don't
// depend on when the tests run. It lies inside the 2025 contracts seeded below, which makes them
// current: new contracts start on it and a stopped contract ends on it.
constexpr int Today = 20250615;

// Each test starts from two companies with one contract each: contract 3 is held by an invoice,
// contract 7 is free to change or delete. The tests count whole tables and expect the next free
// numbers, so a company or contract added to this seed changes expectations such as company 4,
// contract 8 and the totals of 2.
class Companies : public MasterListsOnServer
{
protected:
    void SetUp() override
    {
        MasterListsOnServer::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here; otherwise the seed would run against a server or database that isn't ready.
        if (HasFatalFailure())
            return;
        // Company 1 owns contract 3, which has an invoice; company 3 owns contract 7, unused.
        run(CompanySql(1, QStringLiteral("Used")) + QLatin1Char(';') + CompanySql(3, QStringLiteral("Unused"))
            + QLatin1Char(';') + ContractSql(3, 1, 20250101, 20251231) + QLatin1Char(';')
            + ContractSql(7, 3, 20250101, 20251231) + QLatin1Char(';') + ContractDetailsSql(3, 1, 11) + QLatin1Char(';')
            + ContractDetailsSql(7, 2, 12)
            + QStringLiteral(";Insert Into Bills_a (Bill_type, Bill_id, Contract_id) Values (2, 1, 3)"));
    }
    // Opens the screen on the fixed day. Rows a test adds with run() go in before this call when
    // the screen must show them from the start. The check is an EXPECT because an ASSERT can't be
    // used in a function that returns a value.
    std::unique_ptr<TListCompany> open()
    {
        auto s = std::make_unique<TListCompany>();
        s->Today = [] { return Today; };
        EXPECT_TRUE(s->OpenScreen());
        return s;
    }
    // Reads or writes the contract the screen currently stands on, so the same call gives another
    // contract's value after a Locate, an insert or a change of company.
    Field &contractField(TListCompany &s, const char *name)
    {
        return s.Contracts().FieldByName(QString::fromLatin1(name));
    }
    // Asks the database and not the screen's rows, so an expectation on it proves that a change
    // was really stored. A NULL reads as 0.
    int whole(const QString &sql) { return value(sql).toInt(); }
    // Delivers the key straight to the widget and handles it before returning, so the window needs
    // neither to be shown nor to have the focus. The event can live on the stack because
    // sendEvent, unlike postEvent, doesn't take ownership of it.
    void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(Companies, ARenamedCompanyRenamesItsContractsAndIsFoundByATypedName)
{
    // Two contracts, so that the rename is seen to reach all contracts of the company and not just
    // the current one. Their periods, 2025 and 2026, don't overlap.
    run(CompanySql(2, QStringLiteral("Old")) + QLatin1Char(';') + ContractSql(4, 2, 20250101, 20251231)
        + QLatin1Char(';') + ContractSql(5, 2, 20260101, 20261231));
    auto s = open();
    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 2));
    EXPECT_EQ(s->Contracts().RecordCount(), 2);
    s->Companies().Edit();
    // The apostrophe is deliberate: it would end an SQL string early if the name were put into a
    // statement unescaped. The query below has to double it for the same reason.
    s->Companies().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Al-Noor's Clinic"));
    s->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(count("Company_Contracts", "Company_id = 2 And Contract_Name_e = 'Al-Noor''s Clinic'"), 2);
    // The contract row already open on the screen shows the new name as well, without the screen
    // being opened again.
    EXPECT_EQ(contractField(*s, "Contract_Name_e").AsString(), QStringLiteral("Al-Noor's Clinic"));

    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 1));
    // A star stands for the rest of the name and case doesn't count, so "al-noor's*" finds company
    // 2. Without a star the whole name must match: "Al" finds nothing although a name starts with
    // it. "%" is an ordinary character here, not SQL's wildcard. "Un*" finds Unused and passes
    // over Used.
    const struct
    {
        const char *typed;
        int company; // 0: not found
    } finds[] = {{"Al*", 2}, {"al-noor's*", 2}, {"Un*", 3}, {"Al", 0}, {"%", 0}, {"Zz*", 0}};
    for (const auto &f : finds) {
        // Each search starts from company 1, which none of the patterns matches, so a failed
        // search can be told by the screen still standing there.
        ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 1));
        messages.clear();
        // Takes the place of the question for the search text; returning true accepts it. The
        // lambda refers to this pass's entry, so it has to be set again on each pass.
        s->AskFindText = [&](QString &text) {
            text = QString::fromLatin1(f.typed);
            return true;
        };
        s->Find();
        EXPECT_EQ(s->CurrentCompany(), f.company ? f.company : 1) << f.typed;
        EXPECT_EQ(messages.lastText(), f.company ? QString() : QStringLiteral("No matched records found.")) << f.typed;
    }
}

TEST_F(Companies, ANewCompanysFirstContractHoldsACostRowPerService)
{
    auto s = open();
    s->btnAdd->click();
    ASSERT_EQ(s->Companies().State(), DataSetState::Insert);
    // The mark for a new company outlives the company's own save. It is cleared only when the
    // first contract is saved, and that contract is the one that gets the service costs.
    EXPECT_TRUE(s->NewCompanyPending());
    s->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter Arabic or English name."));
    EXPECT_EQ(s->Companies().State(), DataSetState::Insert);
    // Only the English name is given. That is enough for the save, and the Arabic name is filled
    // with the same text, as the query below shows.
    s->Companies().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Delta"));
    s->btnSave->click();
    ASSERT_EQ(s->Companies().State(), DataSetState::Browse) << messages.lastText().toStdString();
    // The new number follows the highest one in use: with companies 1 and 3 present it is 4, and
    // the gap at 2 isn't filled. Contracts go the same way, 8 after 3 and 7.
    EXPECT_EQ(s->CurrentCompany(), 4);
    EXPECT_EQ(value("Select Name_a From Company Where Company_id = 4").toString(), QStringLiteral("Delta"));

    s->btnContractAdd->click();
    ASSERT_EQ(s->Contracts().State(), DataSetState::Insert);
    EXPECT_EQ(contractField(*s, "Date_Start").AsInteger(), Today);
    EXPECT_EQ(contractField(*s, "Date_Contract").AsInteger(), Today);
    // -1 marks a contract that has no extension; deleting an extension sets the old contract back
    // to the same value.
    EXPECT_EQ(contractField(*s, "ExtendedContract_id").AsInteger(), -1);
    EXPECT_TRUE(contractField(*s, "ShowWarning").AsBoolean());
    contractField(*s, "Date_End").SetAsInteger(20251231);
    s->btnContractSave->click();
    ASSERT_EQ(s->Contracts().State(), DataSetState::Browse) << messages.lastText().toStdString();
    EXPECT_FALSE(s->NewCompanyPending());
    EXPECT_EQ(s->CurrentContract(), 8);
    EXPECT_EQ(count("Contract_Service_Cost", "Contract_id = 8"), count("Proc_b"));
    // Equal counts alone would also hold if both tables were empty, so the cost of one service is
    // checked by value.
    EXPECT_EQ(whole("Select Cost From Contract_Service_Cost Where Contract_id = 8 And Proc_id = 9"), 60);
    // The stop date was never entered: the save takes it from the end date.
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 8"), 20251231);
    EXPECT_EQ(value("Select Contract_Name_a From Company_Contracts Where Contract_id = 8").toString(),
              QStringLiteral("Delta"));
    // The window hasn't been shown, so isVisible would be false for every child. isVisibleTo asks
    // whether the label would appear once its window does. The contract runs from 20250615 to
    // 20251231 and so is active today.
    EXPECT_TRUE(s->lbActive->isVisibleTo(s.get()));

    // A second contract of the company gets no cost rows of its own.
    s->btnContractAdd->click();
    // This period begins the day after the first contract ends, so the two don't overlap.
    contractField(*s, "Date_Start").SetAsInteger(20260101);
    contractField(*s, "Date_End").SetAsInteger(20261231);
    s->btnContractSave->click();
    EXPECT_EQ(count("Contract_Service_Cost", "Contract_id = 9"), 0);
}

TEST_F(Companies, TheBarsRefuseWithTheirMessagesAndLoseNothing)
{
    auto s = open();
    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 3));
    // Case one starts inside contract 7's period, yet the missing end is what gets reported. In
    // case two an end equal to the start is refused. Case three shares a single day, 20251231,
    // with contract 7, which already counts as an overlap. Case four has good dates but takes
    // number 3, which belongs to another company's contract: numbers are unique across companies.
    const struct
    {
        int start, end, number;
        const char *message;
    } contracts[] = {
        {Today, 0, 0, "You must enter the start and end dates of contract."},
        {20260101, 20260101, 0, "Incorrect \"end date\". It must be greater than \"start date\"."},
        {20251231, 20261230, 0, "Incorrect dates."},
        {20260101, 20261231, 3, "Contract Id exists."},
    };
    for (const auto &c : contracts) {
        messages.clear();
        s->btnContractAdd->click();
        ASSERT_EQ(s->Contracts().State(), DataSetState::Insert);
        contractField(*s, "Date_Start").SetAsInteger(c.start);
        // An end of 0 means the clerk entered none, so the field is left as the new row came.
        if (c.end)
            contractField(*s, "Date_End").SetAsInteger(c.end);
        contractField(*s, "Contract_id").SetAsInteger(c.number);
        s->btnContractSave->click();
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(s->Contracts().State(), DataSetState::Insert) << "the row stays in edit";
        // The refused row is still being inserted. Cancelling drops it, so the next pass begins
        // with a fresh row.
        s->btnContractCancel->click();
    }
    EXPECT_EQ(count("Company_Contracts"), 2);

    s->btnAdd->click();
    s->Companies().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Copy"));
    // Number 1 is taken by a seeded company. The refusal leaves the row in insert, so the clerk
    // can correct the number or cancel.
    s->Companies().FieldByName(QStringLiteral("Company_id")).SetAsInteger(1);
    s->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Company id exists."));
    EXPECT_EQ(s->Companies().State(), DataSetState::Insert);
    s->btnCancel->click();
    EXPECT_EQ(count("Company"), 2);

    // In Arabic the server's refusal reads in Arabic.
    Vel::SetAppRightToLeft(true);
    messages.clear();
    s->btnContractAdd->click();
    // March 2025 lies inside the year that the seeded contracts cover, so the dates are refused as
    // an overlap. The screen was opened in English; the language in force at the save decides the
    // text.
    contractField(*s, "Date_Start").SetAsInteger(20250301);
    contractField(*s, "Date_End").SetAsInteger(20250401);
    s->btnContractSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("التواريخ غير صحيحة."));
}

TEST_F(Companies, WithoutTheRightsTheBarsRefuse)
{
    // Set before the screen opens: the user can still open it, but may not add, edit or delete.
    allowOnly(QStringLiteral("List_Company"), 1);
    auto s = open();
    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 3));
    const QString refusal = QStringLiteral("You do not have permission to do this task");
    for (TveldbSpeedButton *add : {s->btnAdd, s->btnContractAdd}) {
        messages.clear();
        add->click();
        EXPECT_EQ(messages.lastText(), refusal);
    }
    EXPECT_EQ(s->Contracts().State(), DataSetState::Browse);
    messages.clear();
    // Starts the edit directly on the rows, as no button does it here. The right is thus checked
    // below the buttons too, and the refusal still arrives as a message.
    RunGuarded([&] { s->Contracts().Edit(); });
    EXPECT_EQ(messages.lastText(), refusal);
    EXPECT_EQ(s->Contracts().State(), DataSetState::Browse);

    messages.clear();
    s->btnStopContract->click();
    EXPECT_EQ(messages.lastText(), refusal);
    // The buttons don't share one refusal. Without the right, Copy says the contract is used
    // although contract 7 has no invoice, Extend stays silent, and the delete buttons say the
    // record is deployed.
    s->btnCopyContract->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't edit contract because it is used."));
    messages.clear();
    s->btnExtendContract->click();
    EXPECT_EQ(messages.count(), 0) << "extending without the Add right does nothing";
    for (TveldbSpeedButton *remove : {s->btnDelete, s->btnContractDelete}) {
        messages.clear();
        remove->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete this record because it is already deployed."));
    }
    // Whatever the message said, nothing was stored: both contracts are there and the stop date is
    // still the seeded one.
    EXPECT_EQ(count("Company_Contracts"), 2);
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 7"), 20251231);
}

TEST_F(Companies, TheStopDateFollowsTheEndAndStoppingEndsTheContractToday)
{
    auto s = open();
    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 3));
    s->Contracts().Edit();
    // Contract 7 was seeded with its stop equal to its end, 20251231. While the two agree, the
    // stop moves with the end, here to 20251130.
    contractField(*s, "Date_End").SetAsInteger(20251130);
    // F12 goes to the contract's Save while a contract is edited.
    press(s->xPolicy_id, Qt::Key_F12);
    ASSERT_EQ(s->Contracts().State(), DataSetState::Browse) << messages.lastText().toStdString();
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 7"), 20251130);
    EXPECT_EQ(contractField(*s, "Date_Stop").AsInteger(), 20251130);

    // The answer is queued before the click because the question is asked and answered while the
    // click is still being handled.
    messages.queueAnswer(MessageButton::No);
    s->btnStopContract->click();
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 7"), 20251130);
    messages.queueAnswer(MessageButton::Yes);
    s->btnStopContract->click();
    // Only the first 44 characters, up to and including the space after the full stop, are
    // compared; the rest of the question is left open.
    EXPECT_EQ(messages.last().text.left(44), QStringLiteral("Today will be the last day in the contract. "));
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 7"), Today);
    EXPECT_EQ(contractField(*s, "Date_Stop").AsInteger(), Today);
    // Stopping moves the stop date alone. The agreed end stays 20251130, and that difference is
    // what later marks the stop as an early one.
    EXPECT_EQ(whole("Select Date_End From Company_Contracts Where Contract_id = 7"), 20251130);

    // Its stop is today: stopping does nothing and asks nothing.
    messages.clear();
    s->btnStopContract->click();
    EXPECT_EQ(messages.count(), 0);

    // An end date changed now leaves the early stop as it is.
    s->Contracts().Edit();
    // The stop, 20250615, no longer equals the end, 20251130, so moving the end to 20251231 must
    // not revive the contract.
    contractField(*s, "Date_End").SetAsInteger(20251231);
    s->btnContractSave->click();
    EXPECT_EQ(whole("Select Date_Stop From Company_Contracts Where Contract_id = 7"), Today);
}

TEST_F(Companies, ExtendingAndCopyingThroughTheButtons)
{
    auto s = open();
    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 3));
    // Set to 1 so that the 0 found on the extension shows the flag isn't carried over.
    run("Update company_Contracts Set HasSpecialCost = 1 Where Contract_id = 7");
    s->btnExtendContract->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Contract has been extended."));
    EXPECT_EQ(s->Contracts().RecordCount(), 2) << "the contracts are read again";
    EXPECT_EQ(s->CurrentContract(), 7);
    // The extension starts the day after the old end and runs for the same length: 20250101 to
    // 20251231 is followed by 20260101 to 20261231. The patients and their class go along, and the
    // old contract keeps the new one's number.
    EXPECT_EQ(whole("Select Date_Start From Company_Contracts Where Contract_id = 8"), 20260101);
    EXPECT_EQ(whole("Select Date_End From Company_Contracts Where Contract_id = 8"), 20261231);
    EXPECT_EQ(whole("Select HasSpecialCost From Company_Contracts Where Contract_id = 8"), 0);
    EXPECT_EQ(whole("Select ExtendedContract_id From Company_Contracts Where Contract_id = 7"), 8);
    EXPECT_EQ(count("Customer_Contracts", "Contract_id = 8 And Contract_Class_id = 2"), 1);

    // Deleting the extension gives contract 7 its warning back.
    ASSERT_TRUE(s->Contracts().Locate(QStringLiteral("Contract_id"), 8));
    // The extension is contract 8, the current row after the Locate. Its classes go with it, and
    // contract 7 is no longer tied to a number that doesn't exist.
    messages.queueAnswer(MessageButton::Yes);
    s->btnContractDelete->click();
    EXPECT_EQ(count("Company_Contracts", "Contract_id = 8"), 0);
    EXPECT_EQ(count("Contract_Classes", "Contract_id = 8"), 0);
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 7"), 1);
    EXPECT_EQ(whole("Select ExtendedContract_id From Company_Contracts Where Contract_id = 7"), -1);

    // Copy contract 3's details over contract 7's: asked first, since 7 has details.
    ASSERT_TRUE(s->Contracts().Locate(QStringLiteral("Contract_id"), 7));
    // Stays empty until the picker is asked, which tells whether the copy got that far. The
    // replacement picker hands back its choice through the references and returns true to accept
    // it.
    QString offered;
    s->PickContract = [&](const QString &condition, int &contract, bool &withPatients) {
        offered = condition;
        contract = 3;
        withPatients = false;
        return true;
    };
    messages.clear();
    messages.queueAnswer(MessageButton::No);
    s->btnCopyContract->click();
    EXPECT_TRUE(offered.isEmpty()) << "No stops before the picker";
    EXPECT_EQ(count("Contract_Classes", "Contract_id = 7 And Class_id = 2"), 1);
    messages.queueAnswer(MessageButton::Yes);
    s->btnCopyContract->click();
    // The contract being copied to is left out of the choice, so it can't be copied onto itself.
    EXPECT_EQ(offered, QStringLiteral("Contract_id <>7"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Contract has been Copied."));
    EXPECT_EQ(count("Contract_Classes", "Contract_id = 7 And Class_id = 1"), 1);
    // The copy replaces and doesn't add: contract 7's class 2 is gone and class 1 from contract 3
    // is its only one. Its own patient row is gone too, since patients weren't asked for.
    EXPECT_EQ(count("Contract_Classes", "Contract_id = 7"), 1);
    EXPECT_EQ(count("Customer_Contracts", "Contract_id = 7"), 0) << "patients only when asked";
}

TEST_F(Companies, AContractOrCompanyAnInvoiceNamesIsNotDeleted)
{
    auto s = open();
    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 1));
    EXPECT_FALSE(s->btnDelete->isEnabled());
    EXPECT_FALSE(s->btnContractDelete->isEnabled());
    // The button is disabled, so the delete is called on the rows themselves to show that they
    // refuse it as well.
    RunGuarded([&] { s->Companies().Delete(); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete this record because it is already deployed."));
    EXPECT_EQ(count("Company"), 2);

    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 3));
    EXPECT_TRUE(s->btnDelete->isEnabled());
    EXPECT_TRUE(s->btnContractDelete->isEnabled());
    messages.queueAnswer(MessageButton::Yes);
    s->btnDelete->click();
    EXPECT_EQ(messages.last().text.left(24), QStringLiteral("Company will be deleted "));
    EXPECT_EQ(count("Company", "Company_id = 3"), 0);
    EXPECT_EQ(count("Company_Contracts", "Contract_id = 7"), 0);
    EXPECT_EQ(count("Customer_Contracts", "Contract_id = 7"), 0);
    // Deleting company 3 takes its contract, classes and patients along but leaves the rows of
    // company 1's contract.
    EXPECT_EQ(count("Contract_Classes", "Contract_id = 3"), 1);
    EXPECT_EQ(s->Companies().RecordCount(), 1);
}

TEST_F(Companies, AnEClaimsFormOrMessageKeepsItsContractAndCompany)
{
    // Both rows name contract 7, which has no invoice, so each table alone has to be enough to
    // keep the contract and its company.
    const struct
    {
        const char *table, *insert;
    } rows[] = {
        {"Forms_A", "Insert Into Forms_A (Form_Id, Form_Type, Row_ID, Proc_id, Contract_Id) Values (1, 1, 1, 1, 7)"},
        {"MessagesCenter",
         "Insert Into MessagesCenter (Trans_id, Trans_Type, Cust_id, Contract_id) Values (1, 601, 11, 7)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.table);
        run(QString::fromLatin1(row.insert));
        // Opened anew on each pass, after the insert, so the buttons are judged with the new row
        // in place.
        auto s = open();
        ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 3));
        EXPECT_FALSE(s->btnDelete->isEnabled());
        EXPECT_FALSE(s->btnContractDelete->isEnabled());
        // Shown because the clicks below are real mouse events on the window, unlike click(),
        // which calls the button directly.
        s->show();
        messages.clear();
        QTest::mouseClick(s->btnContractDelete, Qt::LeftButton);
        QTest::mouseClick(s->btnDelete, Qt::LeftButton);
        EXPECT_EQ(messages.count(), 0) << "no delete question: " << messages.lastText().toStdString();
        EXPECT_EQ(count("Company", "Company_id = 3"), 1);
        EXPECT_EQ(count("Company_Contracts", "Contract_id = 7"), 1);
        // Removes the row so that the next pass tests its own table alone, and so that the check
        // after the loop finds contract 7 free again.
        run(QStringLiteral("Delete From ") + QLatin1String(row.table));
    }
    auto s = open();
    ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 3));
    EXPECT_TRUE(s->btnDelete->isEnabled());
    EXPECT_TRUE(s->btnContractDelete->isEnabled());
}

TEST_F(Companies, ThePickerFiltersItsRowsAndTheExpiringListHidesAWarning)
{
    run(CompanySql(2, QStringLiteral("Al-Noor")) + QLatin1Char(';') + ContractSql(9, 2, 20250101, 20251231)
        + QStringLiteral(";Update company_Contracts Set Contract_Name_e = 'Al-Noor' Where Contract_id = 9;"
                         "Update company_Contracts Set Contract_Name_e = 'Alpha' Where Contract_id = 7;"
                         "Update company_Contracts Set Is_active = 0 Where Contract_id = 3"));
    {
        TSelectContractForm picker(TSelectContractForm::Kind::Picker);
        picker.OpenList(QStringLiteral("Contract_id <>7"));
        // Contract 3 is inactive and 7 is excluded by the condition, which leaves 9. With an empty
        // condition the active contracts 7 and 9 are both listed.
        EXPECT_EQ(picker.db().RecordCount(), 1) << "active contracts but 7";
        picker.OpenList(QString());
        EXPECT_EQ(picker.db().RecordCount(), 2);
        // The search narrows the list as the text changes, matches the start of the name and
        // ignores case. "al-" fits Al-Noor only, "Al" fits Alpha too, and an empty text brings all
        // rows back.
        picker.xSearch->setText(QStringLiteral("al-"));
        EXPECT_EQ(picker.db().RecordCount(), 1);
        EXPECT_EQ(picker.SelectedContract(), 9);
        picker.xSearch->setText(QStringLiteral("Al"));
        EXPECT_EQ(picker.db().RecordCount(), 2);
        picker.xSearch->setText(QString());
        EXPECT_EQ(picker.db().RecordCount(), 2);
        EXPECT_EQ(messages.count(), 0);
        // The condition names only the inactive contract, so the list is empty and says so.
        picker.OpenList(QStringLiteral("Contract_id = 3"));
        EXPECT_EQ(messages.lastText(), QStringLiteral("No Records "));
    }

    TSelectContractForm list(TSelectContractForm::Kind::Expiring);
    // The range takes its first day and leaves out its last. All three contracts stop on 20251231,
    // inside it, but contract 3 is inactive, which leaves two rows.
    list.OpenList(QStringLiteral("( ShowWarning=1) and (Date_Stop>=20251225)and(Date_Stop< 20260104)"));
    ASSERT_EQ(list.db().RecordCount(), 2);
    ASSERT_TRUE(list.db().Locate(QStringLiteral("Contract_id"), 9));
    QList<int> shown;
    list.ShowCompanyAt = [&](int company, int contract) { shown << company << contract; };
    list.btnShow->click();
    EXPECT_EQ(shown, (QList<int>{2, 9}));
    // Works on the current row, contract 9, and leaves the warning of contract 7 as it was.
    list.HideWarning();
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 9"), 0);
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 7"), 1);

    // The rights are cut while the list is already open, and the next action is refused: they are
    // looked up when the warning is hidden, not only when the list opens.
    allowOnly(QStringLiteral("List_Company"), 1);
    ASSERT_TRUE(list.db().Locate(QStringLiteral("Contract_id"), 7));
    RunGuarded([&] { list.HideWarning(); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(whole("Select ShowWarning From Company_Contracts Where Contract_id = 7"), 1);

    // Show opens a new companies window at the contract.
    UserPrivileges.clear();
    TListCompany at;
    at.Today = [] { return Today; };
    ASSERT_TRUE(at.OpenScreen());
    EXPECT_TRUE(at.MoveTo(2, 9));
    EXPECT_EQ(at.CurrentCompany(), 2);
    EXPECT_EQ(at.CurrentContract(), 9);
    // Contract 7 exists but belongs to company 3, so the pair isn't found.
    EXPECT_FALSE(at.MoveTo(2, 7));
}

TEST_F(Companies, ScreenshotsInEnglishAndArabic)
{
    ToolkitStart::run();
    run("Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (2, 'بوبا العربية', 'Bupa Arabia')");
    // Indexed by language (0 English, 1 Arabic), then by window (0 the screen, 1 the list).
    QImage shots[2][2];
    for (const bool arabic : {false, true}) {
        // Set before the windows are made, since each pass builds them anew to take up this
        // language and direction.
        Vel::SetAppRightToLeft(arabic);
        const QString suffix = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        {
            auto s = open();
            s->ShowClasses = [](int, bool) {};
            s->ShowSpecialCost = [](int) {};
            ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 1));
            s->show();
            shots[arabic][0] = s->grab().toImage();
            EXPECT_TRUE(shots[arabic][0].save(testsupport::screenshotFolder() + QStringLiteral("/ListCompany-") + suffix
                                              + QStringLiteral(".png")));
            EXPECT_EQ(s->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        }
        {
            TSelectContractForm list(TSelectContractForm::Kind::Expiring);
            list.OpenList(QString());
            list.show();
            shots[arabic][1] = list.grab().toImage();
            EXPECT_TRUE(shots[arabic][1].save(testsupport::screenshotFolder() + QStringLiteral("/ExpiringContracts-")
                                              + suffix + QStringLiteral(".png")));
        }
    }
    // The two languages must give different pictures; equal ones would mean that the switch never
    // reached the window.
    EXPECT_NE(shots[0][0], shots[1][0]);
    EXPECT_NE(shots[0][1], shots[1][1]);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

// A contract's end date typed over the one shown, as a clerk does it: a
// click into the filled date box selects its date, so the date typed
// replaces it (never joins it), F12 saves, and the database and the box
// hold the new date; in English and in Arabic, in the main window's work
// area at 1100 x 800 and 1440 x 900.
TEST_F(Companies, ADateTypedOverAFilledDateBoxReplacesIt)
{
    // The database lives through all four passes, so each one types over the date the last one
    // stored: 20251231, then 20251130, 20251015, 20251014. No date repeats, so a save that did
    // nothing would be noticed. Dates are typed day first and stored as yyyymmdd.
    const struct
    {
        bool arabic;
        QSize area;
        const char *typed;
        int stored;
    } cases[] = {
        {false, WorkArea::Small, "30/11/2025", 20251130},
        {true, WorkArea::Small, "15/10/2025", 20251015},
        {false, WorkArea::Large, "14/10/2025", 20251014},
        {true, WorkArea::Large, "13/10/2025", 20251013},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(c.arabic);
        WorkArea area(c.area);
        auto *s = new TListCompany;
        s->Today = [] { return Today; };
        ASSERT_TRUE(s->OpenScreen());
        area.show(s);
        ASSERT_TRUE(s->Companies().Locate(QStringLiteral("Company_id"), 3));
        auto *box = s->findChild<TveldbEditButton *>(QStringLiteral("xDate_End"));
        ASSERT_NE(box, nullptr);
        const QString before = box->text();
        // An empty box would pass without showing anything, as there would be no old date to
        // replace.
        ASSERT_FALSE(before.isEmpty());
        userinput::click(box);
        ASSERT_TRUE(box->hasFocus());
        userinput::type(QString::fromLatin1(c.typed));
        // Had the click left the old date unselected, the typed text would have joined it, or been
        // refused by the box, instead of standing there alone.
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << "the date shown was " << before.toStdString();
        userinput::press(Qt::Key_F12);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        ASSERT_EQ(s->Contracts().State(), DataSetState::Browse);
        EXPECT_EQ(whole("Select Date_End From Company_Contracts Where Contract_id = 7"), c.stored);
        // After the save the box shows the stored date again, in the form in which it was typed.
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        area.shoot(QStringLiteral("ListCompany-dateTyped"));
    }
}

} // namespace
