// The data link of a data-action button: it keeps the button's action, rule
// and apply flag, and enables or disables the button whenever its dataset
// opens, closes, moves, changes or changes state. Both button classes own one.
#pragma once

#include "DataActions.h"
#include "platform/dataset/DataLink.h"

#include <QPointer>
#include <QWidget>

class TveldbButtonDataLink : public DataLink
{
public:
    explicit TveldbButtonDataLink(QWidget *button) : m_button(button) {}

    TxActionType DataAction() const { return m_action; }
    // Also sets the enabling rule the action brings.
    void SetDataAction(TxActionType action);
    TxEnabledWhenType EnabledWhen() const { return m_when; }
    void SetEnabledWhen(TxEnabledWhenType when);
    bool ApplyUpdates() const { return m_applyUpdates; }
    void SetApplyUpdates(bool on) { m_applyUpdates = on; }

    // Enables or disables the button by the rule.
    void UpdateEnabled();
    // The click: the action on the dataset, then the apply step. `userClick`
    // raises the button's own click event.
    void Click(const std::function<void()> &userClick);

protected:
    void activeChanged() override { UpdateEnabled(); }
    void dataSetChanged() override { UpdateEnabled(); }
    void editingChanged() override { UpdateEnabled(); }

private:
    void closeOwnerForm();

    QPointer<QWidget> m_button;
    TxActionType m_action = TxActionType::atUserOnClick;
    TxEnabledWhenType m_when = TxEnabledWhenType::txAllways;
    bool m_applyUpdates = false;
};
