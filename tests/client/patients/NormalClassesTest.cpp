// The normal classes and their discounts against the real server on
// loopback: a new class given a discount row per service, a class a patient
// has kept, the discount grid's percentage range, the bulk discount for a
// group or for all services, the one discount window keeping its class, and
// the class list's saves reaching Classes while the discount window is open.
#include "client/MasterListsOnServer.h"

#include "client/patients/Ask_For_Discount_2.h"
#include "client/patients/List_Normal_Classes.h"
#include "client/patients/List_Normal_Discount.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TveldbSpeedButton.h"

namespace {

// Classes are added through the list's toolbar, while discounts are read straight from
// Classes_cost, so the checks see what was stored and not what a grid shows.
class NormalClasses : public MasterListsOnServer
{
protected:
    std::unique_ptr<TListNormalClasses> openClasses()
    {
        auto list = std::make_unique<TListNormalClasses>();
        // A list that fails to open is recorded as a failure but still returned, so callers can
        // use the pointer without a null check.
        EXPECT_TRUE(list->OpenList()) << messages.lastText().toStdString();
        return list;
    }
    int addClass(TListNormalClasses &list, const QString &english)
    {
        list.btnAdd->click();
        // Only the English name is entered; saving fills the Arabic one. The class number is read
        // after the save.
        list.db().FieldByName(QStringLiteral("Name_e")).SetAsString(english);
        list.btnSave->click();
        return list.db().FieldByName(QStringLiteral("Class_id")).AsInteger();
    }
    Currency discountOf(int classId, int service)
    {
        return value("Select Pat_disc From Classes_cost Where Class_id = ? And Proc_id = ?", {classId, service})
            .value<Currency>();
    }
};

// Saving a class also completes its discount rows: a service without a row gets one, and rows
// already there keep their discounts.
TEST_F(NormalClasses, ANewClassHasADiscountRowPerServiceAndSavingAgainAddsOnlyNewOnes)
{
    auto list = openClasses();
    const int id = addClass(*list, QStringLiteral("Gold"));
    ASSERT_GT(id, 0) << messages.lastText().toStdString();
    const int services = count("Proc_b");
    const QString of = QStringLiteral("Class_id = %1").arg(id);
    EXPECT_EQ(count("Classes_cost", of + " And Pat_disc = 0 And Co_disc = 0"), services);
    EXPECT_EQ(value("Select Name_a From Classes Where Class_id = ?", {id}).toString(), QStringLiteral("Gold"));
    // Two changes made behind the open list: the value 7 marks the existing rows, and service 900
    // is one the class has no row for yet.
    run(QStringLiteral("Update Classes_cost Set Pat_disc = 7 Where %1;"
                       "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (900, 2, 'x', 'x')")
            .arg(of));
    list->db().Edit();
    list->db().FieldByName(QStringLiteral("Name_a")).SetAsString(QStringLiteral("ذهبي"));
    list->btnSave->click();
    // There is one more row than before, for service 900, and as many rows with 7 as there were
    // services. Saving again therefore reset none of them.
    EXPECT_EQ(count("Classes_cost", of), services + 1);
    EXPECT_EQ(count("Classes_cost", of + " And Pat_disc = 7"), services);
}

TEST_F(NormalClasses, AClassAPatientHasCannotBeDeleted)
{
    auto list = openClasses();
    const int used = addClass(*list, QStringLiteral("Used"));
    const int unused = addClass(*list, QStringLiteral("Unused"));
    run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Class_id) Values (1, 1, 1, %1)").arg(used));
    ASSERT_TRUE(list->db().Locate(QStringLiteral("Class_id"), used));
    EXPECT_FALSE(list->btnDelete->isEnabled());
    ASSERT_TRUE(list->db().Locate(QStringLiteral("Class_id"), unused));
    list->btnDelete->click();
    EXPECT_EQ(count("Classes", QStringLiteral("Class_id = %1").arg(unused)), 0);
    // Deleting the class takes its discount rows with it, so none are left under a class that no
    // longer exists.
    EXPECT_EQ(count("Classes_cost", QStringLiteral("Class_id = %1").arg(unused)), 0);
    EXPECT_EQ(count("Classes", QStringLiteral("Class_id = %1").arg(used)), 1);
}

TEST_F(NormalClasses, TheDiscountIsAPercentage)
{
    auto classes = openClasses();
    const int id = addClass(*classes, QStringLiteral("Silver"));
    TListNormalDiscount list(id);
    ASSERT_TRUE(list.OpenList());
    // The window has two levels: a group is chosen in the master dataset first, then a service
    // within it.
    ASSERT_TRUE(list.Master().Locate(QStringLiteral("Item_id"), 1));
    ASSERT_TRUE(list.db().Locate(QStringLiteral("Proc_id"), 2));
    const struct
    {
        const char *typed, *stored;
    } cases[] = {{"-5", "0"}, {"150", "100"}, {"12.5", "12.5"}};
    // Values outside 0 to 100 are moved to the nearest limit, not refused: -5 is stored as 0 and
    // 150 as 100, while 12.5 is kept with its fraction. No message is shown.
    for (const auto &c : cases) {
        list.db().Edit();
        list.db().FieldByName(QStringLiteral("Pat_disc")).SetAsString(QString::fromLatin1(c.typed));
        list.btnSave->click();
        EXPECT_EQ(discountOf(id, 2), *Currency::parse(QString::fromLatin1(c.stored))) << c.typed;
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(NormalClasses, TheBulkDiscountIsCappedForTheGroupOrForEveryService)
{
    auto classes = openClasses();
    const int id = addClass(*classes, QStringLiteral("Bronze"));
    TListNormalDiscount list(id);
    ASSERT_TRUE(list.OpenList());
    ASSERT_TRUE(list.Master().Locate(QStringLiteral("Item_id"), 1));
    // With false only the services of the group the master stands on are changed. The 150 is
    // stored as 100 for service 2 of group 1, and service 9 keeps 0.
    list.ApplyBulkDiscount(Currency(150), false);
    EXPECT_EQ(discountOf(id, 2), Currency(100));
    EXPECT_EQ(discountOf(id, 9), Currency(0)) << "service 9 is of group 2";
    EXPECT_EQ(list.db().FieldByName(QStringLiteral("Pat_disc")).AsCurrency(), Currency(100))
        << "the rows are read again";
    // With true the chosen group is ignored and every service of the class gets 12.5, including
    // those just set to 100.
    list.ApplyBulkDiscount(*Currency::parse(u"12.5"), true);
    EXPECT_EQ(count("Classes_cost", QStringLiteral("Class_id = %1 And Pat_disc = 12.5").arg(id)), count("Proc_b"));

    TAskForDiscount2 dialog;
    // A negative number, text that is no number and an empty box all count as a discount of 0.
    for (const char *typed : {"-3", "abc", ""}) {
        dialog.xDiscount->setText(QString::fromLatin1(typed));
        EXPECT_EQ(dialog.Discount(), Currency(0)) << typed;
    }
    dialog.xDiscount->setText(QStringLiteral("150"));
    // The dialog passes 150 on unchanged; the upper limit is applied only when the discount is
    // stored, as in the bulk call above.
    EXPECT_EQ(dialog.Discount(), Currency(150)) << "the server caps it";
    EXPECT_FALSE(dialog.AllServices());
}

TEST_F(NormalClasses, OneDiscountWindowKeepsItsClassWhileTheClassListSaves)
{
    auto classes = openClasses();
    const int first = addClass(*classes, QStringLiteral("First"));
    const int second = addClass(*classes, QStringLiteral("Second"));
    RunGuarded([&] { ShowListNormalDiscount(first); });
    // The second call opens no other window and does not switch the first one over: the window
    // found still belongs to the first class.
    RunGuarded([&] { ShowListNormalDiscount(second); });
    auto *window = static_cast<TListNormalDiscount *>(FindOpenForm(QStringLiteral("ListNormalDiscount")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ClassId(), first);

    // The discount window's own datasets are open; the class list saves to Classes.
    ASSERT_TRUE(classes->db().Locate(QStringLiteral("Class_id"), first));
    classes->db().Edit();
    classes->db().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Renamed"));
    classes->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(value("Select Name_e From Classes Where Class_id = ?", {first}).toString(), QStringLiteral("Renamed"));
    // Proc_a has a Name_e column too, so a save sent to the wrong table while both windows are
    // open would show here.
    EXPECT_EQ(value("Select Name_e From Proc_a Where Item_id = 1").toString(), QStringLiteral("Consultation"));
    // The window was opened by its show procedure and no local owner holds it, so the test deletes
    // it itself.
    delete window;
}

TEST_F(NormalClasses, TheListNeedsItsOpenRight)
{
    // All the other rights are granted, so the refusal can only come from the missing right to
    // open. The user gets a message and no window is left open.
    allowOnly(QStringLiteral("List_Normal_Classes"), 2 | 4 | 8);
    RunGuarded(ShowListNormalClasses);
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(FindOpenForm(QStringLiteral("ListNormalClasses")), nullptr);
}

} // namespace
