// The Vel lookup combo: an Arabic and an English item list over one value
// list; the list of the control's language shows, and a language switch keeps
// the same value selected. Standard widths as the edits.
#pragma once

#include "LookupComboBase.h"

class TvelCustomLookupCombo : public LookupComboBase
{
    Q_OBJECT
public:
    explicit TvelCustomLookupCombo(QWidget *parent = nullptr);

    const QStringList &Items_a() const { return m_itemsA; }
    const QStringList &Items_e() const { return m_itemsE; }
    void setItems_a(const QStringList &items);
    void setItems_e(const QStringList &items);
    void setFixedSizeIndex(int size);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showItems(const QStringList &items);

    QStringList m_itemsA, m_itemsE;
};
