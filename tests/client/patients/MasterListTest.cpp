// The master-data lists against the real server on loopback: which rows the
// usage checks keep from deletion, names copied between the languages,
// numbering at saving (a deleted last number given again, a number taken by
// another workstation meanwhile replaced), a delete the server refuses shown
// and undone, the rights each list checks, the columns of the settings'
// switches, the diagnosis codes' own rules, and a new row's two names typed
// with Tab between them.
#include "client/MasterListsOnServer.h"
#include "client/WorkArea.h"

#include "client/core/RightsChecks.h"
#include "client/patients/List_Clinic.h"
#include "client/patients/List_Credit_Card.h"
#include "client/patients/List_DiagnosisCodes.h"
#include "client/patients/List_File_Types.h"
#include "client/patients/List_IC.h"
#include "client/patients/List_National.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "support/UserInput.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <functional>

namespace {

using ListMaker = std::function<TMasterList *()>;

// Wraps the construction of one list class as a ListMaker, so a table of cases can hold different
// classes in one column. Each call makes a new list, and the caller owns it.
template <class L>
ListMaker maker()
{
    return [] { return new L; };
}

// The tests work a list through its toolbar buttons and its dataset, then check the result with
// SQL on the server's tables. What the list shows and what was stored are thus checked apart.
class MasterLists : public MasterListsOnServer
{
protected:
    // A list made and opened; null when it refused to open.
    std::unique_ptr<TMasterList> open(const ListMaker &make)
    {
        // The list is owned before OpenList runs, so a list that refuses to open is deleted on the
        // early return.
        std::unique_ptr<TMasterList> list(make());
        if (!list->OpenList())
            return nullptr;
        return list;
    }
    // The key column's name comes from the list's own Spec, so the same call works for lists whose
    // key fields have different names.
    bool moveTo(TMasterList &list, int key) { return list.db().Locate(list.Spec().keyField, key); }
    // Adds a row with the names through the toolbar; the key it got.
    int add(TMasterList &list, const QString &nameA, const QString &nameE)
    {
        // A failed state check does not stop the helper. If saving is refused, the row stays in
        // insert and the returned key is whatever it holds, which is 0 in a list that numbers at
        // saving.
        list.btnAdd->click();
        EXPECT_EQ(list.db().State(), DataSetState::Insert) << messages.lastText().toStdString();
        list.db().FieldByName(QStringLiteral("Name_a")).SetAsString(nameA);
        list.db().FieldByName(QStringLiteral("Name_e")).SetAsString(nameE);
        list.btnSave->click();
        // The key is read after the save because these rows get their number only then; the
        // dataset still stands on the new row.
        return list.db().FieldByName(list.Spec().keyField).AsInteger();
    }
    bool columnShown(TMasterList &list, const QString &field)
    {
        // A name that matches no column fails the test instead of just returning false. Otherwise
        // a misspelt field would pass as a hidden column wherever a case expects false.
        for (int i = 0; i < list.G->ColumnCount(); ++i)
            if (list.G->Columns(i).FieldName_e == field)
                return list.G->Columns(i).Visible;
        ADD_FAILURE() << "no column " << field.toStdString();
        return false;
    }
};

// Each case stores one row in another table that points at a list entry, then compares Delete on
// that entry with Delete on one nothing points at.
TEST_F(MasterLists, ARowOtherDataUsesCannotBeDeleted)
{
    const struct
    {
        const char *name;
        ListMaker make;
        const char *uses;
        // Keys of two rows the list must already hold. The insert in uses refers to the first
        // only: the voucher names clinic 3, so 3 is locked and 4 stays free.
        int used, unused;
    } cases[] = {
        {"clinic used only by a voucher", maker<TListClinic>(),
         "Insert Into Vouchers (Trans_type, Trans_id, Clinic_id) Values (0, 1, 3)", 3, 4},
        {"file type of a patient", maker<TListFileTypes>(),
         "Insert Into Customers (Cust_id, File_type, File_id) Values (1, 2, 1)", 2, 3},
        {"nationality only of a doctor", maker<TListNational>(),
         "Insert Into Doctors (Doctor_id, Name_a, Name_e, National_id) Values (1, 'a', 'a', 4)", 4, 5},
        {"credit card of a voucher", maker<TListCreditCard>(),
         "Insert Into Vouchers (Trans_type, Trans_id, Card_type) Values (0, 2, 2)", 2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run(QString::fromUtf8(c.uses));
        auto list = open(c.make);
        ASSERT_TRUE(list);
        ASSERT_TRUE(moveTo(*list, c.used));
        EXPECT_FALSE(list->btnDelete->isEnabled());
        ASSERT_TRUE(moveTo(*list, c.unused));
        EXPECT_TRUE(list->btnDelete->isEnabled());
        // Going back matters: the move to the unused row has just enabled Delete, so a result
        // worked out once at opening or left over from the last row would show here.
        ASSERT_TRUE(moveTo(*list, c.used));
        EXPECT_FALSE(list->btnDelete->isEnabled()) << "checked again at every move";
    }
}

// The usage check for insurance companies is not made per row. A single contract, whichever
// company it names, disables Delete on every row.
TEST_F(MasterLists, OneContractOfAnyCompanyKeepsEveryInsuranceCompany)
{
    run("Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (1, 'a', 'A');"
        "Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (2, 'b', 'B')");
    {
        // With no contract stored Delete is enabled, which proves that the contract added below is
        // what disables it. The block closes this list before the table changes.
        auto list = open(maker<TListIC>());
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->btnDelete->isEnabled());
    }
    run("Insert Into company_Contracts (Contract_id, Company_id, IC_id, Contract_Name_a, Contract_Name_e, "
        "Responsible_Name_a, Responsible_Name_e) Values (1, 9, 1, 'c', 'c', 'r', 'r')");
    auto list = open(maker<TListIC>());
    ASSERT_TRUE(list);
    // The contract has IC_id 1, so company 2 has no contract of its own and is still kept from
    // deletion.
    for (int company : {1, 2}) {
        ASSERT_TRUE(moveTo(*list, company));
        EXPECT_FALSE(list->btnDelete->isEnabled()) << company;
    }
}

// One blank name is enough to save: it is filled from the other, in both directions and without a
// message.
TEST_F(MasterLists, ANameInOneLanguageIsSavedInBoth)
{
    auto list = open(maker<TListFileTypes>());
    ASSERT_TRUE(list);
    const int english = add(*list, QString(), QStringLiteral("Dental"));
    const int arabic = add(*list, QStringLiteral("أسنان"), QString());
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Each query reads the column that was left blank, so the value found there can only have come
    // from the other name.
    EXPECT_EQ(value("Select Name_a From FileTypes Where Item_id = ?", {english}).toString(), QStringLiteral("Dental"));
    EXPECT_EQ(value("Select Name_e From FileTypes Where Item_id = ?", {arabic}).toString(), QStringLiteral("أسنان"));
}

// A refused save leaves the row in insert, where the user can complete it and press Save again on
// the same row.
TEST_F(MasterLists, BothNamesBlankAreRefusedAndTheRowKeepsKeyZero)
{
    auto list = open(maker<TListClinic>());
    ASSERT_TRUE(list);
    const int before = count("LClinic");
    list->btnAdd->click();
    list->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter Arabic and English names."));
    EXPECT_EQ(list->db().State(), DataSetState::Insert);
    // The key is still 0, so the refused save used up no number.
    EXPECT_EQ(list->db().FieldByName(QStringLiteral("Item_id")).AsInteger(), 0);
    list->db().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Cardiology"));
    list->btnSave->click();
    // One name is now enough and the row gets its number with this save: 15, one past clinic 14.
    // The Arabic name is filled by copying.
    EXPECT_EQ(list->db().FieldByName(QStringLiteral("Item_id")).AsInteger(), 15);
    EXPECT_EQ(count("LClinic"), before + 1);
}

// A new number follows from the rows present, not from a running counter. Canada gets 7 and is
// deleted, so India gets 7 as well, where a counter would give 8.
TEST_F(MasterLists, TheNumberOfADeletedLastRowIsGivenAgain)
{
    auto list = open(maker<TListNational>());
    ASSERT_TRUE(list);
    const int first = add(*list, QStringLiteral("كندا"), QStringLiteral("Canada"));
    EXPECT_EQ(first, 7);
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is handled.
    messages.queueAnswer(MessageButton::Yes);
    list->btnDelete->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("This record will be deleted.")));
    EXPECT_EQ(count("LNational", "Item_id = 7"), 0);
    EXPECT_EQ(add(*list, QStringLiteral("الهند"), QStringLiteral("India")), 7);
}

TEST_F(MasterLists, TheDeleteQuestionDefaultsToNo)
{
    auto list = open(maker<TListClinic>());
    ASSERT_TRUE(list);
    ASSERT_TRUE(moveTo(*list, 14));
    list->btnDelete->click(); // answered with the default button
    // The checks below read the last message, so the test stops here if no question was asked.
    ASSERT_GT(messages.count(), 0);
    EXPECT_EQ(messages.lastText(), QStringLiteral("This record will e deleted. Are you sure?"));
    EXPECT_EQ(messages.last().defaultButton, MessageButton::No);
    // The row must survive both in the table and in the list, so the delete may not have been
    // applied to the screen alone.
    EXPECT_EQ(count("LClinic", "Item_id = 14"), 1);
    EXPECT_TRUE(moveTo(*list, 14));
}

// The other workstation saves a row under the number this one has just taken.
class RacedList : public TListFileTypes
{
public:
    // Called with the key the new row holds during the save. While it is empty the list behaves
    // like its base class, so it can be opened before the race is set up.
    std::function<void(int key)> raced;

protected:
    // The base check goes first because Item_id holds the number to be saved once it returns.
    // Calling the hook at this point puts the rival row in after the number was chosen but before
    // this row is stored.
    void checkRow() override
    {
        TListFileTypes::checkRow();
        if (raced)
            raced(m_db.FieldByName(QStringLiteral("Item_id")).AsInteger());
    }
};

TEST_F(MasterLists, TwoWorkstationsAddingAtOnceBothKeepTheirRows)
{
    // The plain pointer is kept only to reach the hook, which the base type does not have; the
    // unique_ptr owns the list.
    auto *raced = new RacedList;
    std::unique_ptr<TMasterList> list(raced);
    ASSERT_TRUE(list->OpenList());
    raced->raced = [this](int key) {
        run(QStringLiteral("Insert Into FileTypes (Item_id, Name_a, Name_e) Values (%1, 'other', 'other')").arg(key));
    };
    // The new row first takes 6, the hook stores the rival row under 6, and the save still ends
    // well under 7. No message appears, and add returns the final key, not the one first taken.
    const int key = add(*list, QStringLiteral("mine"), QStringLiteral("mine"));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(key, 7);
    EXPECT_EQ(value("Select Name_e From FileTypes Where Item_id = 6").toString(), QStringLiteral("other"));
    EXPECT_EQ(value("Select Name_e From FileTypes Where Item_id = 7").toString(), QStringLiteral("mine"));
}

TEST_F(MasterLists, ADeleteTheServerRefusesIsShownAndTheRowComesBack)
{
    // The server is made to fail deletes on this table, so the refusal comes after the user has
    // agreed and the list has sent the delete.
    failOn(QStringLiteral("LCreditCard"), QStringLiteral("Delete"));
    auto list = open(maker<TListCreditCard>());
    ASSERT_TRUE(list);
    ASSERT_TRUE(moveTo(*list, 1));
    messages.queueAnswer(MessageButton::Yes);
    list->btnDelete->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    // Both the list and the table must hold two rows again. A row gone from the screen but still
    // stored would mislead the user.
    EXPECT_EQ(list->db().RecordCount(), 2);
    EXPECT_TRUE(moveTo(*list, 1)) << "the row shows again";
    EXPECT_EQ(count("LCreditCard"), 2);
}

// Every list is tried twice. With all rights but the one to open, its show procedure is run; with
// only that right, adding, editing and deleting are tried.
TEST_F(MasterLists, EachListChecksTheRightsOfItsScreenKey)
{
    const QString refused = QStringLiteral("You do not have permission to do this task");
    // Every list has a row to edit and delete.
    run("Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (1, 'a', 'A');"
        "Insert Into DiagnosisCodes (Item_id, Diagnosis_Description, DxCodeType_id) Values (1, 'Fever', 'I')");
    // What happens without the right to open. ByWindow shows neither window nor message,
    // ByProcedure shows no window but one refusal, and Unchecked opens the window all the same.
    enum class Open { ByWindow, ByProcedure, Unchecked };
    const struct
    {
        const char *key;
        ListMaker make;
        std::function<void()> show;
        Open open;
        bool guarded; // add, edit and delete need their rights
    } cases[] = {
        {"List_Clinic", maker<TListClinic>(), ShowListClinic, Open::ByWindow, true},
        {"List_File_Types", maker<TListFileTypes>(), ShowListFileTypes, Open::ByWindow, true},
        {"List_National", maker<TListNational>(), ShowListNational, Open::Unchecked, true},
        {"List_IC", maker<TListIC>(), ShowListIC, Open::ByProcedure, true},
        {"List_Credit_Card", maker<TListCreditCard>(), ShowListCreditCard, Open::ByProcedure, true},
        {"List_DiagnosisCodes", maker<TListDignosisCodes>(), ShowDiagnosisCodes, Open::Unchecked, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        allowOnly(key, 2 | 4 | 8);
        // A temporary list is made just to read its object name, by which the open window is
        // looked up. It is destroyed at the end of the statement, before the show procedure runs.
        const QString name = std::unique_ptr<TMasterList>(c.make())->objectName();
        messages.clear();
        RunGuarded(c.show);
        QWidget *shown = FindOpenForm(name);
        EXPECT_EQ(shown != nullptr, c.open == Open::Unchecked);
        EXPECT_EQ(messages.count(), c.open == Open::ByProcedure ? 1 : 0);
        if (c.open == Open::ByProcedure) {
            EXPECT_EQ(messages.lastText(), refused);
        }
        // Deleting null does nothing, so this also fits the cases where no window opened. An open
        // one must go, or it would stay behind for later lookups by name.
        delete shown;

        allowOnly(key, 1);
        // The list is opened directly, not through its show procedure, so the messages counted
        // below come only from the three actions.
        auto list = open(c.make);
        ASSERT_TRUE(list);
        messages.clear();
        list->btnAdd->click();
        // Edit and Delete are called on the dataset, not through buttons, which shows that the
        // rights are checked there too. A guarded list gives one refusal per action, three in all.
        RunGuarded([&] { list->db().Edit(); });
        RunGuarded([&] { list->db().Delete(); });
        EXPECT_EQ(messages.count(), c.guarded ? 3 : 0);
        if (c.guarded) {
            EXPECT_EQ(messages.lastText(), refused);
        }
        // An unguarded list may still have a row in insert or edit; cancelling drops it before the
        // list is destroyed.
        list->db().Cancel();
    }
}

TEST_F(MasterLists, TheSwitchesChooseTheClinicAndInsuranceColumns)
{
    const struct
    {
        bool dhs, waseel;
        // The payer column is not tied to one switch: it needs Waseel on and DHS off. With both
        // on, the Waseel column stays and the payer column is hidden.
        bool dhsColumns, waseelColumn, payerColumn;
    } cases[] = {
        {false, false, false, false, false},
        {true, false, true, false, false},
        {false, true, false, true, true},
        {true, true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("DHS %1, Waseel %2").arg(c.dhs).arg(c.waseel).toStdString());
        // The switches are set before the lists are made. The lists are never opened here, so
        // their columns are already settled by construction.
        SetupData.DHSwitchActive = c.dhs;
        SetupData.WaseelSwitchActive = c.waseel;
        TListClinic clinics;
        EXPECT_EQ(columnShown(clinics, QStringLiteral("DSDepartment")), c.dhsColumns);
        EXPECT_EQ(columnShown(clinics, QStringLiteral("FormName")), c.dhsColumns);
        EXPECT_EQ(columnShown(clinics, QStringLiteral("WasDepartment")), c.waseelColumn);
        TListIC companies;
        EXPECT_EQ(columnShown(companies, QStringLiteral("Billing_Period")), c.dhsColumns);
        EXPECT_EQ(columnShown(companies, QStringLiteral("SwitchContracted")), c.dhsColumns);
        EXPECT_EQ(columnShown(companies, QStringLiteral("PAYERID")), c.payerColumn);
    }
}

TEST_F(MasterLists, TheClinicDepartmentColumnsShowTheirNames)
{
    SetupData.DHSwitchActive = true;
    // The clinic row stores only codes. The two fields read below must turn them into names:
    // department '011' into Cardiology, and form type 1 into its name in FormTypes.
    run("Update LClinic Set DHSDepartmentCode_id = '011', Form_type = 1 Where Item_id = 1");
    auto list = open(maker<TListClinic>());
    ASSERT_TRUE(list);
    ASSERT_TRUE(moveTo(*list, 1));
    EXPECT_EQ(list->db().FieldByName(QStringLiteral("DSDepartment")).AsString(), QStringLiteral("Cardiology"));
    EXPECT_EQ(list->db().FieldByName(QStringLiteral("FormName")).AsString(),
              value("Select Form_Name From FormTypes Where Item_id = 1").toString());
}

TEST_F(MasterLists, ADiagnosisCodeNeedsItsDescriptionAndTypeButNotItsCode)
{
    run("Insert Into DiagnosisCodeTypes (Item_id, Diagnosis_Name) Values ('I', 'ICD 10')");
    auto list = open(maker<TListDignosisCodes>());
    ASSERT_TRUE(list);
    // Adds a code through the toolbar. Unlike the lists that keep key 0 until saving, the number
    // is there right after Add: with no codes stored it is 1, with two it is 3.
    const auto addCode = [&](const QString &code, const QString &description, const QString &type) {
        list->btnAdd->click();
        EXPECT_EQ(list->db().FieldByName(QStringLiteral("Item_id")).AsInteger(), count("DiagnosisCodes") + 1)
            << "a new code is numbered at once";
        list->db().FieldByName(QStringLiteral("DxCode")).SetAsString(code);
        list->db().FieldByName(QStringLiteral("Diagnosis_Description")).SetAsString(description);
        list->db().FieldByName(QStringLiteral("DxCodeType_id")).SetAsString(type);
        list->btnSave->click();
    };
    // The first code is blank and the next two are both R50. All three are saved silently, so a
    // code may be missing or repeated.
    addCode(QString(), QStringLiteral("Fever"), QStringLiteral("I"));
    addCode(QStringLiteral("R50"), QStringLiteral("Fever again"), QStringLiteral("I"));
    addCode(QStringLiteral("R50"), QStringLiteral("Same code"), QStringLiteral("I"));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(count("DiagnosisCodes", "DxCode = 'R50'"), 2);
    addCode(QStringLiteral("X"), QStringLiteral("No type"), QString());
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter Diagnosis code description and code and type ."));
    // The refused row is still in insert, so it is cancelled; only the three accepted codes remain
    // stored.
    list->db().Cancel();
    EXPECT_EQ(count("DiagnosisCodes"), 3);

    ASSERT_TRUE(list->db().Locate(QStringLiteral("Diagnosis_Description"), QStringLiteral("Fever")));
    // The refusal for the missing type is still recorded, so it is cleared before checking that
    // deleting shows no message.
    messages.clear();
    list->btnDelete->click();
    EXPECT_EQ(messages.count(), 0) << "deleting asks nothing";
    EXPECT_EQ(count("DiagnosisCodes"), 2);

    // The key goes straight to the grid, so the test does not depend on which widget has the
    // focus.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(list->G, &space);
    EXPECT_EQ(list->db().State(), DataSetState::Edit) << "Space starts editing the row";
}

// With no row in edit only Add is offered, and an empty list also has Delete disabled.
TEST_F(MasterLists, SaveAndItsHotKeyDoNothingWhileNoRowIsEdited)
{
    auto list = open(maker<TListNational>());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->btnSave->isEnabled());
    EXPECT_FALSE(list->btnCancel->isEnabled());
    EXPECT_TRUE(list->btnAdd->isEnabled());
    run("Delete From LNational");
    auto empty = open(maker<TListNational>());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->btnDelete->isEnabled());
    // With no rows to follow, numbering starts at 1, and the blank Arabic name is again filled
    // from the English one.
    EXPECT_EQ(add(*empty, QString(), QStringLiteral("Oman")), 1) << "an empty list still takes a new row";
}

// Nationalities as a receptionist fills them: Add, a name typed, Tab, the
// other name typed, Tab. The new row starts in the name column of the
// interface language; the first Tab goes to the other name (never saving the
// row half typed nor copying a name into the other column), the second saves
// the row once with each name as typed. The screen, shown in the main
// window's work area at 1100 x 800 and 1440 x 900, is pictured with the row.
TEST_F(MasterLists, ANewRowKeepsBothNamesAsTypedWithTabBetweenThem)
{
    const struct
    {
        bool arabic;
        QSize area;
        // The first text is in the interface language, because the new row starts in that
        // language's column.
        const char *first, *second; // typed in the order the columns are entered
    } cases[] = {
        {false, WorkArea::Small, "India", "الهند"},
        {true, WorkArea::Small, "الهند", "India"},
        {false, WorkArea::Large, "India", "الهند"},
        {true, WorkArea::Large, "الهند", "India"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(c.arabic);
        // Removes the row the previous case saved, so that the count before typing and the checks
        // on names concern this case's row only.
        run("Delete From LNational Where Name_e = 'India' Or Name_a = 'India'");
        const int before = count("LNational");
        WorkArea area(c.area);
        auto *list = new TListNational;
        ASSERT_TRUE(list->OpenList());
        area.show(list);
        userinput::click(list->btnAdd);
        ASSERT_EQ(list->db().State(), DataSetState::Insert) << messages.lastText().toStdString();
        ASSERT_TRUE(list->G->hasFocus()) << "the typing goes into the new row";
        // Grid column 0 holds the key, 1 the Arabic name and 2 the English name. Typing thus
        // starts in column 1 in Arabic and column 2 in English, and Tab moves to the other of the
        // two.
        EXPECT_EQ(list->G->SelectedIndex(), c.arabic ? 1 : 2);
        userinput::type(QString::fromUtf8(c.first));
        userinput::press(Qt::Key_Tab);
        EXPECT_EQ(count("LNational"), before) << "the first Tab saves nothing";
        EXPECT_EQ(list->db().State(), DataSetState::Insert);
        EXPECT_EQ(list->G->SelectedIndex(), c.arabic ? 2 : 1) << "the other name's column";
        // A name left blank is filled from the other at saving. It must still be empty here, or
        // the text typed next would meet a copied name.
        EXPECT_TRUE(list->db().FieldByName(QString::fromLatin1(c.arabic ? "Name_e" : "Name_a")).AsString().isEmpty())
            << "nothing copied into the other name";
        userinput::type(QString::fromUtf8(c.second));
        userinput::press(Qt::Key_Tab);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        ASSERT_EQ(count("LNational"), before + 1);
        // The new row is numbered past the existing ones, so it has the highest key.
        const int key = value("Select Max(Item_id) From LNational").toInt();
        // The expected names are the same in all cases: the typing order changes with the
        // language, but each text must end in its own column.
        EXPECT_EQ(value("Select Name_a From LNational Where Item_id = ?", {key}).toString(), QStringLiteral("الهند"));
        EXPECT_EQ(value("Select Name_e From LNational Where Item_id = ?", {key}).toString(), QStringLiteral("India"));
        // The screen shows the row as it is kept: the grid's row of the key.
        QAbstractItemModel *shown = list->G->model();
        int row = -1;
        // Looks the row up by its key because its place in the grid is not fixed; the loop ends at
        // the first match, and row stays -1 if there is none.
        for (int r = 0; r < shown->rowCount() && row < 0; ++r)
            if (shown->index(r, 0).data().toString() == QString::number(key))
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(shown->index(row, 1).data().toString(), QStringLiteral("الهند"));
        EXPECT_EQ(shown->index(row, 2).data().toString(), QStringLiteral("India"));
        area.shoot(QStringLiteral("ListNational-typed"));
        // The last Tab may have started another new row; it is cancelled so that no unfinished
        // insert is left in the list.
        if (list->db().State() == DataSetState::Insert)
            userinput::click(list->btnCancel);
    }
}

} // namespace
