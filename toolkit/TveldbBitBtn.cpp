// The data-action push button over its link.
#include "TveldbBitBtn.h"

#include "Guard.h"

#include <QDialog>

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
        if (ModalResult() != 0)
            if (auto *dialog = qobject_cast<QDialog *>(window()))
                dialog->done(ModalResult());
    });
}
