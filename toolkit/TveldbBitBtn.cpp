// The data-action push button over its link.
#include "TveldbBitBtn.h"

#include "Guard.h"

TveldbBitBtn::TveldbBitBtn(QWidget *parent) : TvelBitBtn(parent), m_link(this)
{
    // The click goes through the data action; the ordinary click event is
    // raised only for the user-click action.
    disconnect(this, &QAbstractButton::clicked, this, nullptr);
    connect(this, &QAbstractButton::clicked, this, &TveldbBitBtn::onDataClick);
    m_link.UpdateEnabled();
}

void TveldbBitBtn::setDataSource(DataSource *source)
{
    m_link.SetDataSource(source);
    m_link.UpdateEnabled();
}

void TveldbBitBtn::onDataClick()
{
    RunGuarded([this] {
        m_link.Click([this] { emit Click(); });
        closeWithModalResult();
    });
}
