// Item lists per language.
#include "TvelCustomLookupCombo.h"

#include "TvelEdit.h"
#include "VelColor.h"
#include "VelFonts.h"

#include <QEvent>

// Keeps two item lists and puts the one for the layout direction into the combo. Setting a list
// stores it and shows it if its direction is the current one; a change of direction reads the
// value, swaps the items and sets the value again.
TvelCustomLookupCombo::TvelCustomLookupCombo(QWidget *parent) : LookupComboBase(parent)
{
    setFont(VelFonts::winFont(QStringLiteral("Microsoft Sans Serif"), 11));
    QPalette p = palette();
    p.setColor(QPalette::Base, VelColor::fromWin(15794175));
    setPalette(p);
    setFixedSizeIndex(1);
}

void TvelCustomLookupCombo::setFixedSizeIndex(int size)
{
    if (TvelEdit::fixedWidth(size) > 0)
        setFixedWidth(TvelEdit::fixedWidth(size));
}

void TvelCustomLookupCombo::showItems(const QStringList &items)
{
    // Refilling would signal selections that nobody made. The former state is put back afterwards,
    // so signals a caller had blocked stay blocked.
    const bool blocked = blockSignals(true);
    clear();
    addItems(items);
    blockSignals(blocked);
}

void TvelCustomLookupCombo::setItems_a(const QStringList &items)
{
    m_itemsA = items;
    if (layoutDirection() == Qt::RightToLeft)
        showItems(items);
}

void TvelCustomLookupCombo::setItems_e(const QStringList &items)
{
    m_itemsE = items;
    if (layoutDirection() != Qt::RightToLeft)
        showItems(items);
}

void TvelCustomLookupCombo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Read before showItems, whose clear() drops the selection.
        const QString value = Data();
        showItems(layoutDirection() == Qt::RightToLeft ? m_itemsA : m_itemsE);
        setData(value);
    }
    LookupComboBase::changeEvent(event);
}
