// Enabling rules, actions and the apply step of the data-action buttons.
#include "DataActions.h"

#include "VelDialogs.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DatabaseError.h"

namespace DataActions {

// Decides when a data button is enabled and carries out its click on the dataset. RuleOfAction()
// gives the enabling rule for an action, and IsEnabled() tests that rule against the link's state.
// A click runs through Click(), which calls Perform() and then, if asked and the action qualifies,
// ApplyStep(). Failures end in a message box, except SilentAbort, which stops the work quietly. An
// inactive link disables the button under every rule, txAllways included, and this test comes
// before the dataset is used.
bool IsEnabled(TxEnabledWhenType when, const DataLink &link)
{
    if (!link.Active())
        return false;
    const ClientDataSet *ds = link.DataSet();
    const bool editing = link.Editing();
    switch (when) {
    case TxEnabledWhenType::txAllways:
        return true;
    case TxEnabledWhenType::txEditing:
        return editing && !ds->ReadOnly();
    case TxEnabledWhenType::txBrowsing:
        return !editing;
    case TxEnabledWhenType::txBrowsingNotEmpty:
        return !editing && !ds->IsEmpty();
    }
    return false;
}

// A user-defined action keeps the rule it already has, while the others replace it. Those not
// named here, such as atAdd, atRefresh and the record moves, fall to txBrowsing and so are off
// during an edit.
TxEnabledWhenType RuleOfAction(TxActionType action, TxEnabledWhenType current)
{
    switch (action) {
    case TxActionType::atUserOnClick:
        return current;
    case TxActionType::atSave:
    case TxActionType::atCancel:
        return TxEnabledWhenType::txEditing;
    case TxActionType::atDelete:
        return TxEnabledWhenType::txBrowsingNotEmpty;
    case TxActionType::atApplyUpdates:
        return TxEnabledWhenType::txAllways;
    default:
        return TxEnabledWhenType::txBrowsing;
    }
}

// Cancel, add, edit, refresh and close are not followed by an apply. Neither is atApplyUpdates,
// since Perform() has already run ApplyStep() for it and a second run would repeat the work.
bool AppliesAfter(TxActionType action)
{
    switch (action) {
    case TxActionType::atUserOnClick:
    case TxActionType::atSave:
    case TxActionType::atDelete:
    case TxActionType::atFirst:
    case TxActionType::atPrior:
    case TxActionType::atNext:
    case TxActionType::atLast:
        return true;
    default:
        return false;
    }
}

void Perform(TxActionType action, ClientDataSet *ds, const std::function<void()> &userClick,
             const std::function<void()> &closeForm)
{
    // The user's click and closing the form need no dataset, so they are handled before the null
    // test that ends the other actions. An empty callback is skipped.
    if (action == TxActionType::atUserOnClick) {
        if (userClick)
            userClick();
        return;
    }
    if (action == TxActionType::atCloseForm) {
        if (closeForm)
            closeForm();
        return;
    }
    if (!ds)
        return;
    switch (action) {
    case TxActionType::atSave:
        ds->Post();
        break;
    case TxActionType::atCancel:
        // An exception from Cancel() is dropped here, so Click() sees the action as finished and
        // shows no box.
        try {
            ds->Cancel();
        } catch (const SilentAbort &) {
        } catch (const std::exception &) {
        }
        break;
    case TxActionType::atAdd:
        ds->Append();
        break;
    case TxActionType::atEdit:
        ds->Edit();
        break;
    case TxActionType::atDelete:
        ds->Delete();
        break;
    case TxActionType::atFirst:
        ds->First();
        break;
    case TxActionType::atPrior:
        ds->Prior();
        break;
    case TxActionType::atNext:
        ds->Next();
        break;
    case TxActionType::atLast:
        ds->Last();
        break;
    case TxActionType::atRefresh:
        ds->Refresh();
        break;
    case TxActionType::atApplyUpdates:
        // The result is not needed, because ApplyStep() reports its own errors and lets none of
        // the caught kinds reach Click().
        ApplyStep(ds);
        break;
    default:
        break;
    }
}

bool ApplyStep(ClientDataSet *ds)
{
    // Having no open dataset counts as success: there is nothing to apply.
    if (!ds || !ds->Active())
        return true;
    try {
        ds->ApplyUpdates(0);
        return true;
    } catch (const SilentAbort &) {
        // SilentAbort is caught ahead of the handlers that show a box, so the caller gets false
        // and the user sees no message.
        return false;
    } catch (const DatabaseError &error) {
        ShowError(QStringLiteral("Error: ") + error.message());
    } catch (const std::exception &error) {
        ShowError(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
    return false;
}

void Click(TxActionType action, bool applyUpdates, ClientDataSet *ds, const std::function<void()> &userClick,
           const std::function<void()> &closeForm)
{
    // Each handler returns, so a failed action never reaches the apply below. If Post() throws a
    // DatabaseError on atSave, for example, its message is shown and ApplyStep() is not run.
    try {
        Perform(action, ds, userClick, closeForm);
    } catch (const SilentAbort &) {
        return;
    } catch (const DatabaseError &error) {
        ShowError(error.message());
        return;
    } catch (const std::exception &error) {
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    if (applyUpdates && AppliesAfter(action))
        ApplyStep(ds);
}

} // namespace DataActions
