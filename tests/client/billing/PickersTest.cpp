// The service and technician pickers against the real server on loopback:
// the services of the clinic's group or of every group, the technicians of
// exactly one clinic, typing then sorting, a search for text holding an
// apostrophe or "%", the one service picker at a time, and an empty list.
#include "client/MasterListsOnServer.h"

#include "client/billing/Select_Service_Item.h"
#include "client/billing/Select_Technical.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// Opens the real picker forms on a test database and checks their rows against expected ids or
// against plain SQL run through the fixture's db. Where a test needs special rows, it writes them
// with run before OpenPicker, because the picker reads its list there. The tests then type, click
// or sort through the form's own widgets and read the result from its dataset or from the answer
// of the Select functions.
class Pickers : public MasterListsOnServer
{
protected:
    // Walks the dataset from First to Eof, which moves the picker's current row, so don't count on
    // a selected record after this call.
    QList<int> ids(TPickerForm &picker, const QString &field)
    {
        QList<int> list;
        ClientDataSet &d = picker.db();
        for (d.First(); !d.Eof(); d.Next())
            list << d.FieldByName(field).AsInteger();
        return list;
    }
    // The expected side of the comparisons, in Proc_id order; the caller must bring the picker's
    // list into the same order.
    QList<int> servicesOf(const QString &where)
    {
        QList<int> list;
        const sql::SqlResult r = db->execute(QStringLiteral("Select Proc_id From Proc_b Where ") + where
                                             + QStringLiteral(" Order By Proc_id"));
        for (const auto &row : r.rows)
            list << row[0].toInt();
        return list;
    }
};

TEST_F(Pickers, AClinicWithoutAGroupListsEveryActiveService)
{
    // Both changes must come before the pickers open. Service 9 becomes inactive so that its
    // absence can be checked, and clinic 3 is given item 4 of Proc_a, which the second picker
    // reports as its group.
    run("Update Proc_b Set Is_active = 0 Where Proc_id = 9;"
        "Update Proc_a Set Clinic_id = 3 Where Item_id = 4");
    TFormSelectService all(1, false);
    ASSERT_TRUE(all.OpenPicker());
    EXPECT_EQ(all.GroupId(), 0);
    QList<int> listed = ids(all, QStringLiteral("Proc_id"));
    // Sorted to match servicesOf: the check is on which services are listed, not on their order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, servicesOf(QStringLiteral("Proc_id > 0 And Is_active <> 0")));
    EXPECT_FALSE(listed.contains(9));

    TFormSelectService ofGroup(3, true);
    ASSERT_TRUE(ofGroup.OpenPicker());
    EXPECT_EQ(ofGroup.GroupId(), 4);
    listed = ids(ofGroup, QStringLiteral("Proc_id"));
    std::sort(listed.begin(), listed.end());
    // This condition does not ask for Is_active, so it equals the picker's list only while group 4
    // has no inactive service; service 9 must therefore not belong to it.
    EXPECT_EQ(listed, servicesOf(QStringLiteral("Group_id = 4")));
}

TEST_F(Pickers, TypingNarrowsAndSortingShowsEveryRowAgainInOrder)
{
    // The two names differ only in the percent sign. Were it taken as a wildcard, the search below
    // would list 902 as well as 901.
    run("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Is_active) Values (901, 2, 'x', 'O''Brien 50% off', 1, 1);"
        "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Is_active) Values (902, 2, 'y', 'O''Brien 50 off', 1, 1)");
    TFormSelectService picker(0, true);
    ASSERT_TRUE(picker.OpenPicker());
    // Taken before typing, as the size the list must return to once SortBy has dropped the search.
    const int all = picker.db().RecordCount();
    QTest::keyClicks(picker.xSearch, QStringLiteral("O'Brien 50%"));
    EXPECT_EQ(ids(picker, QStringLiteral("Proc_id")), QList<int>{901}) << "the apostrophe and % are literal";
    picker.SortBy(PickerRules::Sort::Name);
    EXPECT_EQ(picker.db().RecordCount(), all);
    EXPECT_TRUE(picker.xSearch->text().isEmpty());
    QStringList names;
    for (picker.db().First(); !picker.db().Eof(); picker.db().Next())
        names << picker.db().FieldByName(QStringLiteral("Name_e")).AsString();
    QStringList sorted;
    // The database supplies the expected order, since its collation, not Qt's string comparison,
    // decides how names sort. Rows with equal names may come in either order without harm, as only
    // the names are compared.
    const sql::SqlResult r =
        db->execute(QStringLiteral("Select Name_e From Proc_b Where Proc_id > 0 And Is_active <> 0 Order By Name_e"));
    for (const auto &row : r.rows)
        sorted << row[0].toString();
    EXPECT_EQ(names, sorted);
    picker.SortBy(PickerRules::Sort::Id);
    const QList<int> byId = ids(picker, QStringLiteral("Proc_id"));
    EXPECT_TRUE(std::is_sorted(byId.begin(), byId.end()));
}

// Enter chooses the current row wherever the focus stands: in the search
// box just typed into as on the list; with Shift or Ctrl it chooses nothing.
TEST_F(Pickers, EnterChoosesFromTheSearchBoxAndFromTheList)
{
    run("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Is_active) Values (903, 2, 'z', 'Zinc level', 1, 1)");
    struct Case
    {
        const char *name;
        bool fromList;
        Qt::KeyboardModifiers modifiers;
        bool chosen;
    };
    const Case cases[] = {{"search box", false, Qt::NoModifier, true},
                          {"list", true, Qt::NoModifier, true},
                          {"search box, Shift", false, Qt::ShiftModifier, false},
                          {"list, Ctrl", true, Qt::ControlModifier, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFormSelectService picker(0, true);
        ASSERT_TRUE(picker.OpenPicker());
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        QTest::mouseClick(picker.xSearch, Qt::LeftButton);
        QTest::keyClicks(picker.xSearch, QStringLiteral("Zinc"));
        QWidget *at = picker.xSearch;
        if (c.fromList) {
            // visualRect answers in viewport coordinates, so the click goes to the viewport and
            // not to the grid itself. It lands on the first row, which moves the focus to the list
            // as a user would.
            QTest::mouseClick(picker.G->viewport(), Qt::LeftButton, {},
                              picker.G->visualRect(picker.G->model()->index(0, 1)).center());
            at = picker.G;
        }
        QTest::keyClick(at, Qt::Key_Return, c.modifiers);
        // A choice needs both an accepted result and a hidden window; the cases with Shift or Ctrl
        // must not reach that state.
        EXPECT_EQ(picker.result() == QDialog::Accepted && !picker.isVisible(), c.chosen);
        EXPECT_EQ(picker.SelectedId(), 903);
    }
}

TEST_F(Pickers, OkAnswersTheServiceAndTheOfferChoiceAndASecondPickerAnswersZero)
{
    bool useOffer = false;
    int second = -1;
    // SelectServiceItem returns only when its picker closes, so these steps are queued first and
    // run inside its event loop.
    QTimer::singleShot(0, [&] {
        auto *open = dynamic_cast<TFormSelectService *>(FindOpenForm(QStringLiteral("FormSelectService")));
        if (!open) {
            ADD_FAILURE() << "no picker open";
            // Closing whatever modal window is up lets the outer call return, so the test fails
            // instead of hanging.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        bool ignored = false;
        // Called while the first picker is still open. It has its own flag, so useOffer can be set
        // only by the outer call.
        second = SelectServiceItem(0, &ignored, true);
        ASSERT_TRUE(open->db().Locate(QStringLiteral("Proc_id"), 3));
        open->xUseOffer->setChecked(true);
        open->accept();
    });
    EXPECT_EQ(SelectServiceItem(0, &useOffer, true), 3);
    EXPECT_TRUE(useOffer);
    EXPECT_EQ(second, 0) << "a second picker only brings the open one forward";
}

TEST_F(Pickers, TheTechniciansOfOneClinicOnly)
{
    // One active and one inactive technician of clinic 0, and one of clinic 4: clinic 0 must list
    // only technician 1, which shows that 0 does not mean every clinic.
    run("Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e, Is_active) Values (1, 0, 'أ', 'A', 1);"
        "Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e, Is_active) Values (2, 0, 'ب', 'B', 0);"
        "Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e, Is_active) Values (3, 4, 'ج', 'C', 1)");
    TFormSelectTechnical none(0);
    ASSERT_TRUE(none.OpenPicker());
    EXPECT_EQ(ids(none, QStringLiteral("Tech_id")), QList<int>{1});
    TFormSelectTechnical four(4);
    ASSERT_TRUE(four.OpenPicker());
    EXPECT_EQ(ids(four, QStringLiteral("Tech_id")), QList<int>{3});
}

TEST_F(Pickers, AnEmptyListSaysSoAndAnswersZero)
{
    // With no technician in clinic 7 the call returns by itself, so no queued step is needed to
    // close a picker.
    EXPECT_EQ(SelectTechnical(7), 0);
    EXPECT_EQ(messages.lastText(), QStringLiteral("No records."));
    TFormSelectService picker(0, false);
    ASSERT_TRUE(picker.OpenPicker());
    QTest::keyClicks(picker.xSearch, QStringLiteral("zzz"));
    EXPECT_EQ(picker.db().RecordCount(), 0);
    EXPECT_EQ(picker.SelectedId(), 0);
    EXPECT_EQ(messages.count(), 1) << "an empty search says nothing and keeps the picker open";
}

} // namespace
