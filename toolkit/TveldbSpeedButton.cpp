// The data-action tool button over its link.
#include "TveldbSpeedButton.h"

#include "FormOf.h"
#include "Guard.h"
#include "PopupUnder.h"

TveldbSpeedButton::TveldbSpeedButton(QWidget *parent) : TvelSpeedButton(parent), m_link(this)
{
    // The click goes through the data action; the ordinary click event is
    // raised only for the user-click action.
    disconnect(this, &QAbstractButton::clicked, this, nullptr);
    connect(this, &QAbstractButton::clicked, this, &TveldbSpeedButton::onDataClick);
    m_link.UpdateEnabled();
}

void TveldbSpeedButton::setDataSource(DataSource *source)
{
    m_link.SetDataSource(source);
    m_link.UpdateEnabled();
}

void TveldbSpeedButton::onDataClick()
{
    RunGuarded([this] {
        if (popupMenu() && DataAction() == TxActionType::atUserOnClick) {
            TakeFocusAway(this);
            PopupUnder(this, popupMenu());
            return;
        }
        m_link.Click([this] { emit Click(); });
    });
}
