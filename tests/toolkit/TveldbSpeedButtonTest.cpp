// The data-action buttons: the rule each action brings, enabling by the
// dataset's state, save posting text typed but not yet written, delete asking
// through the screen's handler, the user click followed by the apply step,
// and a refused apply shown with the change log kept.
#include "DataFormFixture.h"

#include "platform/base/SilentAbort.h"
#include "toolkit/TveldbBitBtn.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"

#include <QSignalSpy>

namespace {

// A fresh button is made for each row, so no rule is carried over from the action before. The rule
// is first set to txBrowsingNotEmpty by hand and must give way to the action's own: atSave, for
// example, has to turn it into txEditing.
TEST(DataActionRule, EachActionBringsItsRule)
{
    using A = TxActionType;
    using W = TxEnabledWhenType;
    const std::pair<A, W> cases[] = {
        {A::atSave, W::txEditing},
        {A::atCancel, W::txEditing},
        {A::atAdd, W::txBrowsing},
        {A::atEdit, W::txBrowsing},
        {A::atCloseForm, W::txBrowsing},
        {A::atFirst, W::txBrowsing},
        {A::atPrior, W::txBrowsing},
        {A::atNext, W::txBrowsing},
        {A::atLast, W::txBrowsing},
        {A::atRefresh, W::txBrowsing},
        {A::atDelete, W::txBrowsingNotEmpty},
        {A::atApplyUpdates, W::txAllways},
        {A::atUserOnClick, W::txBrowsingNotEmpty},
    };
    for (auto [action, rule] : cases) {
        TveldbSpeedButton button;
        button.setEnabledWhen(W::txBrowsingNotEmpty);
        button.setDataAction(action);
        EXPECT_EQ(button.EnabledWhen(), rule) << int(action);
    }
}

// One action with the enabled state expected of its button in each state of the dataset; the
// browsing value is checked twice, before and after an edit.
struct StateCase
{
    const char *name;
    TxActionType action;
    bool browsing, editing, inserting, emptyBrowsing;
};

class ButtonsByState : public DataForm, public ::testing::WithParamInterface<StateCase>
{};

// One button is followed through the dataset's whole life without being told of any change, so
// each check also proves that the state change reached it. The order matters: every step starts
// from the state the step before it left.
TEST_P(ButtonsByState, FollowTheDataSetState)
{
    const StateCase &c = GetParam();
    TveldbSpeedButton button;
    button.setDataAction(c.action);
    // Without a data source even the apply button is disabled, though its rule is txAllways.
    EXPECT_FALSE(button.isEnabled()) << "no data source";
    button.setDataSource(&source);
    EXPECT_EQ(button.isEnabled(), c.browsing) << "browsing";
    ds.Edit();
    EXPECT_EQ(button.isEnabled(), c.editing) << "editing";
    ds.Post();
    EXPECT_EQ(button.isEnabled(), c.browsing) << "after the post";
    ds.Append();
    EXPECT_EQ(button.isEnabled(), c.inserting) << "inserting";
    // Cancel drops the appended row, so the two original records are left and the two deletes
    // below empty the dataset exactly.
    ds.Cancel();
    ds.First();
    ds.Delete();
    ds.Delete();
    EXPECT_EQ(button.isEnabled(), c.emptyBrowsing) << "empty";
    ds.Close();
    EXPECT_FALSE(button.isEnabled()) << "closed";
}

// The name of each row becomes the end of its test's name, so it must be unique and hold only
// letters, digits or underscores. Add and delete differ on the empty dataset: a row can still be
// added, but there is none to delete.
INSTANTIATE_TEST_SUITE_P(DataActions, ButtonsByState,
                         ::testing::Values(StateCase{"save", TxActionType::atSave, false, true, true, false},
                                           StateCase{"add", TxActionType::atAdd, true, false, false, true},
                                           StateCase{"delete", TxActionType::atDelete, true, false, false, false},
                                           StateCase{"apply", TxActionType::atApplyUpdates, true, true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataForm, ASaveButtonRefusesWhileTheDataSetIsReadOnly)
{
    TveldbBitBtn save;
    save.setDataAction(TxActionType::atSave);
    save.setDataSource(&source);
    ds.Edit();
    EXPECT_TRUE(save.isEnabled());
    ds.SetReadOnly(true);
    // The link is asked to work out the enabled state again, so the check rests on the read-only
    // flag and not on whether setting it notifies the button.
    save.dataLink().UpdateEnabled();
    EXPECT_FALSE(save.isEnabled());
}

TEST_F(DataForm, SaveCommitsTextTypedButNotYetWritten)
{
    auto *save = new TveldbSpeedButton(&form);
    save->setDataAction(TxActionType::atSave);
    save->setDataSource(&source);
    form.layout()->addWidget(save);
    showForm();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Mona"));
    ASSERT_TRUE(save->isEnabled());
    // A click made in code does not move the focus, so the name box is never left and the save
    // itself has to fetch the text typed. The button must be enabled first, as a click on a
    // disabled button does nothing.
    save->click();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(field("Name").AsString(), QStringLiteral("Mona"));
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_TRUE(provider.received.empty()) << "no apply step asked for";
}

// The counterpart of the plain save: with the apply step on, the posted change goes to the
// provider as one packet and the change log ends at 0 instead of 1.
TEST_F(DataForm, SaveWithApplySendsTheChange)
{
    TveldbBitBtn save;
    save.setDataAction(TxActionType::atSave);
    save.setApplyUpdates(true);
    save.setDataSource(&source);
    ds.Edit();
    field("Name").SetAsString(QStringLiteral("Mona"));
    save.click();
    ASSERT_EQ(provider.received.size(), 1u);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DataForm, DeleteAsksThroughTheScreenAndDeletesOnYes)
{
    // Screens ask in their before-delete handler and refuse with a silent abort.
    ds.BeforeDelete = [](ClientDataSet &) {
        if (!Sure(QStringLiteral("Delete the patient."), false))
            throw SilentAbort();
    };
    TveldbSpeedButton del;
    del.setDataAction(TxActionType::atDelete);
    del.setApplyUpdates(true);
    del.setDataSource(&source);

    // The question is asked inside the click, so its answer has to be waiting before the click is
    // made.
    boxes.queueAnswer(MessageButton::No);
    del.click();
    // The single box is the question itself. The silent abort stops the delete, adds no error box
    // and keeps the apply step from running, so both records stay and the provider receives
    // nothing.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_TRUE(provider.received.empty());

    boxes.queueAnswer(MessageButton::Yes);
    del.click();
    EXPECT_EQ(boxes.count(), 2) << "the question only, nothing more";
    EXPECT_EQ(ds.RecordCount(), 1);
    ASSERT_EQ(provider.received.size(), 1u);
    EXPECT_EQ(ds.ChangeCount(), 0);
}

// The delete succeeds in the dataset and only the apply step fails, so the change stays in the
// log. CancelUpdates then takes it back and the record count returns to 2.
TEST_F(DataForm, ARefusedApplyIsShownAndTheChangeKept)
{
    provider.refusal = QStringLiteral("The row is in use by the invoices");
    TveldbBitBtn del;
    del.setDataAction(TxActionType::atDelete);
    del.setApplyUpdates(true);
    del.setDataSource(&source);
    del.click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
    // A refusal from the provider is shown with "Error: " before it, while an error raised by the
    // dataset's own handler is shown as it stands, as in the "Name is required" test below.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Error: The row is in use by the invoices"));
    EXPECT_EQ(ds.ChangeCount(), 1) << "kept for the user to cancel or retry";
    ds.CancelUpdates();
    EXPECT_EQ(ds.RecordCount(), 2);
}

// No action is set, so the button works as a user button. The handler sees an empty log, posts one
// change, and the apply step then sends it; had the apply run first, that change would still be in
// the log at the end.
TEST_F(DataForm, AUserClickRunsTheHandlerThenApplies)
{
    TveldbSpeedButton button;
    button.setApplyUpdates(true);
    button.setDataSource(&source);
    std::vector<int> seenChanges;
    QObject::connect(&button, &TveldbSpeedButton::Click, [&] {
        seenChanges.push_back(ds.ChangeCount());
        ds.Edit();
        field("Days").SetAsInteger(9);
        ds.Post();
    });
    button.click();
    EXPECT_EQ(seenChanges, std::vector<int>{0});
    ASSERT_EQ(provider.received.size(), 1u);
    EXPECT_EQ(ds.ChangeCount(), 0);
}

// The handler's error stops the post inside the click. The button shows it in a box instead of
// letting it escape, and the dataset stays in Edit so that the user can correct the row.
TEST_F(DataForm, OtherActionsRaiseNoClickAndShowTheirErrors)
{
    TveldbSpeedButton save;
    save.setDataAction(TxActionType::atSave);
    save.setDataSource(&source);
    QSignalSpy clicks(&save, &TveldbSpeedButton::Click);
    ds.BeforePost = [](ClientDataSet &) { throw DatabaseError(QStringLiteral("Name is required")); };
    ds.Edit();
    save.click();
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Name is required"));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
}

TEST_F(DataForm, NavigationAndCancelMoveTheDataSet)
{
    struct Case
    {
        TxActionType action;
        std::function<void(DataForm &)> before;
        std::function<bool(DataForm &)> after;
    };
    // The rows share one dataset and must stay in this order. The record goes 1, 2, 1, 2, 1; then
    // add opens a new row, which cancel needs in order to be enabled, and cancel returns to
    // browsing, which edit needs.
    const Case cases[] = {
        {TxActionType::atNext, [](DataForm &) {}, [](DataForm &f) { return f.ds.RecNo() == 2; }},
        {TxActionType::atFirst, [](DataForm &) {}, [](DataForm &f) { return f.ds.RecNo() == 1; }},
        {TxActionType::atLast, [](DataForm &) {}, [](DataForm &f) { return f.ds.RecNo() == 2; }},
        {TxActionType::atPrior, [](DataForm &) {}, [](DataForm &f) { return f.ds.RecNo() == 1; }},
        {TxActionType::atAdd, [](DataForm &) {}, [](DataForm &f) { return f.ds.State() == DataSetState::Insert; }},
        {TxActionType::atCancel, [](DataForm &) {}, [](DataForm &f) { return f.ds.RecordCount() == 2; }},
        {TxActionType::atEdit, [](DataForm &) {}, [](DataForm &f) { return f.ds.State() == DataSetState::Edit; }},
    };
    TveldbBitBtn button;
    button.setDataSource(&source);
    for (const Case &c : cases) {
        button.setDataAction(c.action);
        c.before(*this);
        ASSERT_TRUE(button.isEnabled()) << int(c.action);
        button.click();
        EXPECT_TRUE(c.after(*this)) << int(c.action);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DataForm, ACloseButtonClosesItsForm)
{
    auto *close = new TveldbBitBtn(&form);
    close->setDataAction(TxActionType::atCloseForm);
    close->setDataSource(&source);
    form.layout()->addWidget(close);
    // The form has to be shown first, or the visibility check after the click would pass without
    // anything having been closed.
    showForm();
    close->click();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
