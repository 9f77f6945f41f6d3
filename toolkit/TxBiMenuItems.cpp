// Menu captions in both languages.
#include "TxBiMenuItems.h"

#include <QAction>
#include <QWidget>

// Keeps a pair of captions per action and copies them to and from the form's actions. Stored
// records are added by name, bound by ResolveMenuItems, then applied by UpdateAllMenus.
// GetAllMenuItems goes the other way and matches by bound action, so resolve stored records first
// or their actions are appended as new ones.
void TxBiMenuItems::add(const QString &itemName, const QString &capA, const QString &capE)
{
    m_items.append(TxMenuItemRec{nullptr, itemName, capA, capE});
}

void TxBiMenuItems::ResolveMenuItems()
{
    for (TxMenuItemRec &rec : m_items) {
        // A record whose action was destroyed has a null pointer again, so it is looked up anew.
        if (!rec.MenuItem && !rec.ItemName.isEmpty())
            rec.MenuItem = m_form->findChild<QAction *>(rec.ItemName);
    }
}

void TxBiMenuItems::UpdateAllMenus(bool rightToLeft)
{
    for (const TxMenuItemRec &rec : m_items) {
        if (rec.MenuItem)
            rec.MenuItem->setText(rightToLeft ? rec.CapA : rec.CapE);
    }
}

int TxBiMenuItems::indexOf(const QAction *item) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].MenuItem == item)
            return i;
    }
    return -1;
}

void TxBiMenuItems::addOrUpdate(QAction *item, bool rightToLeft)
{
    if (item->objectName().isEmpty())
        return;
    const int at = indexOf(item);
    if (at < 0) {
        // The text fills both languages: "Open" becomes both captions until a later collection in
        // the other direction replaces one of them.
        m_items.append(TxMenuItemRec{item, item->objectName(), item->text(), item->text()});
        return;
    }
    TxMenuItemRec &rec = m_items[at];
    rec.ItemName = item->objectName();
    QString &caption = rightToLeft ? rec.CapA : rec.CapE;
    if (caption != item->text())
        caption = item->text();
}

void TxBiMenuItems::GetAllMenuItems(bool rightToLeft)
{
    for (QAction *item : m_form->findChildren<QAction *>()) {
        if (!item->isSeparator() && item->text() != QLatin1String("-"))
            addOrUpdate(item, rightToLeft);
    }
    m_items.removeIf([this](const TxMenuItemRec &rec) {
        return rec.ItemName.trimmed().isEmpty() || !m_form->findChild<QAction *>(rec.ItemName);
    });
}
