// Enabling and clicking of a data-action button through its link.
#include "TveldbButtonDataLink.h"

#include "FormOf.h"
#include "platform/dataset/DataSource.h"

void TveldbButtonDataLink::SetDataAction(TxActionType action)
{
    m_action = action;
    m_when = DataActions::RuleOfAction(action, m_when);
    UpdateEnabled();
}

void TveldbButtonDataLink::SetEnabledWhen(TxEnabledWhenType when)
{
    m_when = when;
    UpdateEnabled();
}

void TveldbButtonDataLink::UpdateEnabled()
{
    if (m_button)
        m_button->setEnabled(DataActions::IsEnabled(m_when, *this));
}

void TveldbButtonDataLink::Click(const std::function<void()> &userClick)
{
    const FocusTakenAway focus(m_button);
    DataActions::Click(m_action, m_applyUpdates, DataSet(), userClick, [this] { closeOwnerForm(); });
}

void TveldbButtonDataLink::closeOwnerForm()
{
    // The form that shows the button is the one a close button closes; a
    // button without a form has nothing to close.
    if (m_button)
        if (QWidget *form = FormOf(m_button))
            form->close();
}
