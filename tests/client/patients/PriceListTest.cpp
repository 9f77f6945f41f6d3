// The price list screens against the real server on loopback: the seeded
// group 15 kept, a group deleted with its services, a service renumbered
// with its dependent rows (and nothing moved when its save fails), a service
// whose coverage rows fail refused with "Error While Saving data.", the VAT
// of a group given to a new service and spread by "Apply VAT", the lock that
// the first invoice line puts on services and technicians, and the
// technicians' numbers.
#include "client/MasterListsOnServer.h"

#include "client/patients/List_Proc_a.h"
#include "client/patients/List_Proc_b.h"
#include "client/patients/List_technical.h"
#include "platform/dataset/Field.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QTest>

namespace {

// Adds contract classes to the seeded lists. There are three contract and class pairs over two
// contracts, and the tests' counts rest on this: a service or group gets three coverage rows, a
// service two contract cost rows.
class PriceLists : public MasterListsOnServer
{
protected:
    void SetUp() override
    {
        MasterListsOnServer::SetUp();
        // A failed ASSERT in the base SetUp leaves that function only, so the failure has to be
        // looked for here before the database is used.
        if (HasFatalFailure())
            return;
        // Contract 1 has classes 1 and 2, contract 2 class 1.
        run("Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e) Values (1, 1, 'a', 'A');"
            "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e) Values (2, 1, 'b', 'B');"
            "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e) Values (1, 2, 'c', 'C')");
    }
    // Opens a list screen and hands it over; it is destroyed when the test's variable goes out of
    // scope. A failed opening is reported with EXPECT, since ASSERT cannot be used in a function
    // that returns a value, and the screen is returned all the same.
    template <class L>
    std::unique_ptr<L> open()
    {
        auto list = std::make_unique<L>();
        EXPECT_TRUE(list->OpenList()) << messages.lastText().toStdString();
        return list;
    }
    // Row counts of one service, in the order Classes_cost, Classes_Service_Info,
    // Contract_Service_Cost. Comparing the three together shows whether dependent rows moved as a
    // whole.
    QList<int> rowsOf(int service)
    {
        QList<int> n;
        for (const char *t : {"Classes_cost", "Classes_Service_Info", "Contract_Service_Cost"})
            n << count(QLatin1String(t), QStringLiteral("Proc_id = %1").arg(service));
        return n;
    }
};

// Three ways in are tried: saving an edit, deleting the row in the dataset, and deleting the group
// with its services.
TEST_F(PriceLists, GroupFifteenIsNeitherSavedNorDeleted)
{
    auto groups = open<TListProc_a>();
    ASSERT_TRUE(groups->db().Locate(QStringLiteral("Item_id"), 15));
    groups->db().Edit();
    groups->db().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Drugs"));
    groups->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete or edit this record because it is already deployed."));
    // The refused edit is still open in the dataset and has to be dropped before the delete is
    // tried.
    groups->db().Cancel();
    // Cleared between the attempts because the text is the same each time; an old message would
    // otherwise pass for a new one.
    messages.clear();
    RunGuarded([&] { groups->db().Delete(); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete or edit this record because it is already deployed."));
    messages.clear();
    groups->btnDeleteAndProcs->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't delete or edit this record because it is already deployed."));
    // Read from the database and not from the screen, so it shows that neither the edit nor the
    // deletes got there.
    EXPECT_EQ(value("Select Name_e From Proc_a Where Item_id = 15").toString(), QStringLiteral("Medicine"));
}

TEST_F(PriceLists, AGroupWithServicesGoesOnlyTogetherWithThem)
{
    auto groups = open<TListProc_a>();
    ASSERT_TRUE(groups->db().Locate(QStringLiteral("Item_id"), 2));
    EXPECT_FALSE(groups->btnDelete->isEnabled()) << "group 2 has services";
    // The answer must be waiting before the click, because the question is asked while the click
    // is being handled.
    messages.queueAnswer(MessageButton::Yes);
    groups->btnDeleteAndProcs->click();
    EXPECT_TRUE(
        messages.lastText().startsWith(QStringLiteral("Service and its medical services Details  will be deleted")));
    EXPECT_EQ(count("Proc_a", "Item_id = 2"), 0);
    EXPECT_EQ(count("Proc_b", "Group_id = 2"), 0);
    EXPECT_FALSE(groups->db().Locate(QStringLiteral("Item_id"), 2)) << "the groups are read again";
}

TEST_F(PriceLists, ANewGroupGetsCoverageRowsInEveryContractClass)
{
    auto groups = open<TListProc_a>();
    groups->btnAdd->click();
    groups->db().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Nutrition"));
    groups->db().FieldByName(QStringLiteral("VAT")).SetAsInteger(15);
    groups->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // The number was never typed: saving gave the new group the one after 15.
    EXPECT_EQ(groups->db().FieldByName(QStringLiteral("Item_id")).AsInteger(), 16);
    // One coverage row for each contract and class pair, not for each contract.
    EXPECT_EQ(count("Classes_Group_Info", "Group_id = 16"), 3);
    // The Arabic name was left blank and is filled from the English one.
    EXPECT_EQ(value("Select Name_a From Proc_a Where Item_id = 16").toString(), QStringLiteral("Nutrition"));
}

TEST_F(PriceLists, ARenumberedServiceTakesItsRowsAlongOrNothingMoves)
{
    // The cost row gives service 12 something in the first of the three tables, and removing
    // service 40 frees the number it will be moved to.
    run("Insert Into Classes_cost (Class_id, Proc_id, Group_id) Values (4, 12, 2);"
        "Delete From Proc_b Where Proc_id = 40");
    auto services = open<TListProc_b>();
    ASSERT_TRUE(services->Master().Locate(QStringLiteral("Item_id"), 2));
    ASSERT_TRUE(services->db().Locate(QStringLiteral("Proc_id"), 12));
    services->db().Edit();
    services->btnSave->click(); // a plain save adds the coverage and cost rows the contracts lack
    // One class cost row from the setup, three coverage rows for the contract classes, two cost
    // rows for the contracts.
    ASSERT_EQ(rowsOf(12), (QList<int>{1, 3, 2})) << messages.lastText().toStdString();

    // From here updates of Proc_b fail, so the renumbering breaks at the service's own row while
    // its dependent rows are also part of the save.
    failOn(QStringLiteral("Proc_b"), QStringLiteral("Update"));
    services->db().Edit();
    services->db().FieldByName(QStringLiteral("Proc_id")).SetAsInteger(40);
    services->btnSave->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error While Saving data.\n")))
        << messages.lastText().toStdString();
    EXPECT_EQ(rowsOf(12), (QList<int>{1, 3, 2})) << "a failed save moves nothing";
    // The row is still being edited with 40 in it, so the next click on Save repeats the same save
    // without anything being typed again.
    EXPECT_EQ(services->db().State(), DataSetState::Edit);
    // The trigger goes by the name failOn gave it, built from the table and the action. While it
    // exists the repeated save would fail too.
    ASSERT_TRUE(db->executeNative(QStringLiteral("Drop Trigger fail_Proc_b_Update")).ok);

    messages.clear();
    services->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(rowsOf(40), (QList<int>{1, 3, 2}));
    // Together with the counts under 40 this shows that the rows were moved and not copied.
    EXPECT_EQ(rowsOf(12), (QList<int>{0, 0, 0}));
    EXPECT_EQ(count("Proc_b", "Proc_id = 40 And Group_id = 2"), 1);
}

// The coverage and cost rows of a new service cannot be written: message 4
// in the interface language, the row stays being entered, nothing is saved.
TEST_F(PriceLists, AServiceWhoseCoverageRowsFailSaysErrorWhileSavingData)
{
    // Lets the save fail at the contract cost rows. The coverage table has no such trigger, so
    // rows written there would stay behind if the save were not undone as a whole.
    failOn(QStringLiteral("Contract_Service_Cost"), QStringLiteral("Insert"));
    const int services0 = count("Proc_b");
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        // Set before the screen is built, so that the screen and its messages come up in this
        // language.
        Vel::SetAppRightToLeft(arabic);
        auto services = open<TListProc_b>();
        services->show();
        ASSERT_TRUE(services->Master().Locate(QStringLiteral("Item_id"), 4));
        QTest::mouseClick(services->btnAdd, Qt::LeftButton);
        ASSERT_EQ(services->db().State(), DataSetState::Insert);
        services->db().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Vaccine"));
        services->db().FieldByName(QStringLiteral("Cost")).SetAsInteger(120);
        messages.clear();
        // F12 goes to the window itself and must do the same as the Save button.
        QTest::keyClick(services.get(), Qt::Key_F12);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.lastText().startsWith(arabic ? QStringLiteral("خطأ أثناء حفظ البيانات.\n")
                                                          : QStringLiteral("Error While Saving data.\n")))
            << messages.lastText().toStdString();
        EXPECT_EQ(services->db().State(), DataSetState::Insert);
        EXPECT_EQ(services->db().FieldByName(QStringLiteral("Name_e")).AsString(), QStringLiteral("Vaccine"));
        EXPECT_EQ(count("Proc_b"), services0);
        // Looks for coverage rows whose service does not exist, the trace that a half-finished
        // save would leave.
        EXPECT_EQ(count("Classes_Service_Info", "Proc_id Not In (Select Proc_id From Proc_b)"), 0);
        // Ends the entry before the screen is destroyed and the next language begins.
        services->db().Cancel();
    }
    // The language is shared by the whole process, so the next test would inherit Arabic.
    Vel::SetAppRightToLeft(false);
}

TEST_F(PriceLists, ANewServiceTakesItsGroupsVatWhichApplyVatSpreads)
{
    run("Update Proc_a Set VAT = 15 Where Item_id = 4");
    auto services = open<TListProc_b>();
    ASSERT_TRUE(services->Master().Locate(QStringLiteral("Item_id"), 4));
    services->btnAdd->click();
    // The group's VAT is in the row as soon as it is added, before anything is saved.
    EXPECT_EQ(services->db().FieldByName(QStringLiteral("VAT")).AsCurrency(), Currency(15));
    services->db().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Vaccine"));
    services->btnSave->click();
    // The missing cost is refused and the row stays in entry, so the test goes on by filling in
    // the cost and saving again.
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter Service cost"));
    services->db().FieldByName(QStringLiteral("Cost")).SetAsInteger(120);
    services->btnSave->click();
    // Still the one message about the cost: the second save added none.
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    const int id = services->db().FieldByName(QStringLiteral("Proc_id")).AsInteger();
    const QString of = QStringLiteral("Proc_id = %1").arg(id);
    // The cost of 120 is copied to both contracts; below, each of the three classes gets a
    // coverage row marked as excepted.
    EXPECT_EQ(count("Contract_Service_Cost", of + " And Cost = 120"), 2);
    EXPECT_EQ(count("Classes_Service_Info", of + " And Is_Excepted = 1"), 3);

    // Changed behind the open services screen. The groups screen opened next reads 5 and has to
    // carry it into rows saved with 15.
    run("Update Proc_a Set VAT = 5 Where Item_id = 4");
    auto groups = open<TListProc_a>();
    ASSERT_TRUE(groups->db().Locate(QStringLiteral("Item_id"), 4));
    messages.queueAnswer(MessageButton::Yes);
    groups->btnApplyVat->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Affet vat ratio to all procedures in this group")));
    // Compares the rows with VAT 5 to all rows of the service, so a single row left at 15 fails
    // whatever the number of rows.
    for (const char *t : {"Proc_b", "Classes_Service_Info", "Contract_Service_Cost"})
        EXPECT_EQ(count(QLatin1String(t), of + " And VAT = 5"), count(QLatin1String(t), of)) << t;
}

TEST_F(PriceLists, TheFirstInvoiceLineLocksServicesAndTechnicians)
{
    run("Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e) Values (7, 1, 'ف', 'Tech')");
    {
        // These screens live in a block of their own and are gone before the invoice line is
        // added; the state of the lock is then read by newly opened ones.
        auto services = open<TListProc_b>();
        EXPECT_TRUE(services->btnDelete->isEnabled());
        auto technicians = open<TListtechnical>();
        EXPECT_TRUE(technicians->btnDelete->isEnabled());
    }
    // The line names service 9 and no technician, yet it locks the technicians' list as well.
    run("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id) Values (1, 1, 1, 9)");
    auto services = open<TListProc_b>();
    EXPECT_FALSE(services->btnDelete->isEnabled());
    EXPECT_TRUE(services->G->Columns(0).ReadOnly) << "the number is locked";
    auto technicians = open<TListtechnical>();
    EXPECT_FALSE(technicians->btnDelete->isEnabled());
}

TEST_F(PriceLists, ATechniciansNumberIsHisOwn)
{
    // Number 7 belongs to clinic 2, while the new technician is entered in clinic 1, so the
    // refusal shows that numbers are unique across clinics.
    run("Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e) Values (7, 2, 'ف', 'Tech')");
    auto technicians = open<TListtechnical>();
    technicians->btnAdd->click();
    technicians->db().FieldByName(QStringLiteral("Tech_id")).SetAsInteger(7);
    technicians->db().FieldByName(QStringLiteral("TechName_e")).SetAsString(QStringLiteral("Nurse"));
    technicians->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Technical number exists."));
    // Zero asks for an automatic number; with 7 as the highest the technician becomes 8.
    technicians->db().FieldByName(QStringLiteral("Tech_id")).SetAsInteger(0);
    technicians->btnSave->click();
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    EXPECT_EQ(value("Select TechName_a From technical_b Where Tech_id = 8").toString(), QStringLiteral("Nurse"));
    EXPECT_EQ(value("Select Clinic_id From technical_b Where Tech_id = 8").toInt(), 1);

    // Once saved, the number is fixed: even the free number 9 is refused.
    technicians->db().Edit();
    technicians->db().FieldByName(QStringLiteral("Tech_id")).SetAsInteger(9);
    technicians->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Can't edit technical number because it is used."));
    technicians->db().Cancel();
}

TEST_F(PriceLists, TheServicesListNeedsAGroupAndTheTechniciansListAClinic)
{
    run("Delete From Proc_a; Delete From LClinic");
    // Made directly and not through open(), which would count the refused opening as a failure.
    TListProc_b services;
    EXPECT_FALSE(services.OpenList());
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("No records for services' categories. Please run [Services' categories] function."));
    TListtechnical technicians;
    EXPECT_FALSE(technicians.OpenList());
    // One message from each screen, so the technicians' list also says why it does not open.
    EXPECT_EQ(messages.count(), 2);
}

} // namespace
