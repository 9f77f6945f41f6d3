// Switches the keyboard layout as the focus moves: the Arabic layout for a
// control that runs right-to-left, the English one for a left-to-right control,
// each activated only when the layout changes.
#pragma once

#include <QObject>
#include <QString>

class KeyboardLayouts;
class QWidget;

class KeyboardSwitcher : public QObject
{
    Q_OBJECT
public:
    // Watches the application's focus; the layouts are borrowed.
    explicit KeyboardSwitcher(KeyboardLayouts &layouts, QObject *parent = nullptr);

    // The layout name for a control's direction.
    static QString layoutFor(const QWidget *widget);

private:
    void focusMoved(QWidget *now);

    KeyboardLayouts &m_layouts;
    QString m_last;
};
