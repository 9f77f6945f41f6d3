// The Arabic and English captions of a form's menu items (actions), kept by
// the item's object name so they can be stored with the form and bound to the
// actions once the form is built.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

struct TxMenuItemRec
{
    QPointer<QAction> MenuItem; // none until resolved
    QString ItemName;
    QString CapA;
    QString CapE;
};

class TxBiMenuItems
{
public:
    explicit TxBiMenuItems(QWidget *form) : m_form(form) {}

    const QList<TxMenuItemRec> &items() const { return m_items; }
    // Adds a record by name, as the stored form gives them (not yet bound).
    void add(const QString &itemName, const QString &capA, const QString &capE);
    void ClearMenuItems() { m_items.clear(); }
    // Binds each record to the form's action of that name, when there is one.
    void ResolveMenuItems();
    // Gives every bound action the caption of the language.
    void UpdateAllMenus(bool rightToLeft);
    // Collects every action of the form (separators left out): a known action
    // has its name refreshed and the present language's caption taken from the
    // action; a new one gets its caption in both languages. Records whose name
    // is blank or names no action of the form are then removed.
    void GetAllMenuItems(bool rightToLeft);
    // The record bound to an action, -1 when none.
    int indexOf(const QAction *item) const;

private:
    void addOrUpdate(QAction *item, bool rightToLeft);

    QWidget *m_form;
    QList<TxMenuItemRec> m_items;
};
