// What a data-action button does, apart from the button itself: the rule
// that enables it from its dataset's state, the rule an action brings with
// it, the action on the dataset and the apply step that sends a client
// dataset's changes to the server afterwards. Both button classes and the
// state panel share it; it needs no widget.
#pragma once

#include <functional>

class ClientDataSet;
class DataLink;

enum class TxEnabledWhenType { txAllways, txEditing, txBrowsing, txBrowsingNotEmpty };

enum class TxActionType {
    atUserOnClick,
    atSave,
    atCancel,
    atAdd,
    atEdit,
    atDelete,
    atCloseForm,
    atFirst,
    atPrior,
    atNext,
    atLast,
    atRefresh,
    atApplyUpdates
};

namespace DataActions {

// Whether a control with this rule is enabled; an inactive link disables it.
bool IsEnabled(TxEnabledWhenType when, const DataLink &link);
// The rule an action brings; atUserOnClick keeps the current one.
TxEnabledWhenType RuleOfAction(TxActionType action, TxEnabledWhenType current);
// Whether the apply step follows the action.
bool AppliesAfter(TxActionType action);

// Performs the action on the dataset. `userClick` is the screen's own click
// handler, `closeForm` closes the form owning the data source. Errors pass
// through (a cancel's own error is dropped).
void Perform(TxActionType action, ClientDataSet *dataSet, const std::function<void()> &userClick,
             const std::function<void()> &closeForm);

// Sends the changes with no error allowed. A refusal shows "Error: " and the
// server's message and keeps the change log, so the user can cancel or retry;
// answers whether the changes went through.
bool ApplyStep(ClientDataSet *dataSet);

// A whole click: the action, then the apply step when `applyUpdates` is set
// and the action has one. A silent abort shows nothing; any other error of the
// action is shown with its message.
void Click(TxActionType action, bool applyUpdates, ClientDataSet *dataSet, const std::function<void()> &userClick,
           const std::function<void()> &closeForm);

} // namespace DataActions
