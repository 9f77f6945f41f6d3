// The data buttons of a screen's bar.
#include "DataBar.h"

#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbSpeedButton.h"

// Builds the buttons of a screen's bar, each with a name, captions in two languages and, where
// given, a hot key. Data buttons are made in layers: NewDataButton ties a text-only button to a
// data source, actionButton adds the action and key, and the two bar builders call that with a
// name prefix and set when buttons are enabled. NewBarButton stands apart: it has no data source
// and runs a caller's function on a click.
TveldbSpeedButton *NewDataButton(QWidget *parent, DataSource *source, const QString &name, const QString &english,
                                 const QString &arabic)
{
    auto *button = Captioned<TveldbSpeedButton>(parent, name, english, arabic);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(56);
    button->setDataSource(source);
    return button;
}

namespace {

// A data button doing `action` on its hot key, the captions in UTF-8.
TveldbSpeedButton *actionButton(QWidget *parent, DataSource *source, const QString &name, const char *english,
                                const char *arabic, TxActionType action, QKeyCombination key)
{
    // The captions arrive as narrow literals holding Arabic, so they must be decoded as UTF-8;
    // Latin-1 would garble them.
    TveldbSpeedButton *b = NewDataButton(parent, source, name, QString::fromUtf8(english), QString::fromUtf8(arabic));
    b->setDataAction(action);
    b->setHotKey(key);
    return b;
}

} // namespace

DataBar NewDataBar(QWidget *parent, DataSource *source, const QString &prefix, bool withClose)
{
    // Captures by reference, which holds only because the lambda is not kept beyond this call.
    const auto make = [&](const char *name, const char *english, const char *arabic, TxActionType action,
                          QKeyCombination key) {
        return actionButton(parent, source, prefix + QLatin1String(name), english, arabic, action, key);
    };
    DataBar bar;
    // Save and Cancel get no enabling rule here and keep the one the button class starts with.
    bar.save = make("Save", "Save", "حفظ", TxActionType::atSave, QKeyCombination(Qt::Key_F12));
    bar.cancel =
        make("Cancel", "Cancel", "إلغاء", TxActionType::atCancel, QKeyCombination(Qt::ControlModifier, Qt::Key_F12));
    bar.add = make("Add", "Add", "إضافة", TxActionType::atAdd, QKeyCombination(Qt::Key_F4));
    bar.add->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    bar.remove =
        make("Delete", "Delete", "حذف", TxActionType::atDelete, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    // Stricter than Add's rule: an empty source can take a new row but has none to delete.
    bar.remove->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    // Without Close the pointer stays null, so a caller must check bar.close before using it.
    if (withClose) {
        bar.close = make("Close", "Close", "إغلاق", TxActionType::atCloseForm, QKeyCombination(Qt::Key_Escape));
        bar.close->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    }
    return bar;
}

NavigationBar NewNavigationBar(QWidget *parent, DataSource *source, const QString &prefix)
{
    const auto make = [&](const char *name, const char *english, const char *arabic, TxActionType action,
                          QKeyCombination key) {
        TveldbSpeedButton *b = actionButton(parent, source, prefix + QLatin1String(name), english, arabic, action, key);
        // All four moves share this rule, so it is set once here; on an empty source there is no
        // row to move to.
        b->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
        return b;
    };
    NavigationBar bar;
    bar.first = make("First", "First", "الأول", TxActionType::atFirst, QKeyCombination(Qt::Key_PageUp));
    // The KeypadModifier ties Prior and Next to the numeric keypad, so the main keyboard's minus
    // and plus are different combinations.
    bar.prior =
        make("Prior", "Prior", "السابق", TxActionType::atPrior, QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus));
    bar.next = make("Next", "Next", "التالي", TxActionType::atNext, QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus));
    bar.last = make("Last", "Last", "الأخير", TxActionType::atLast, QKeyCombination(Qt::Key_PageDown));
    return bar;
}

TvelSpeedButton *NewBarButton(QWidget *parent, const char *name, const char *english, const char *arabic,
                              QKeyCombination key, std::function<void()> onClick)
{
    auto *button = Captioned<TvelSpeedButton>(parent, QString::fromLatin1(name), QString::fromUtf8(english),
                                              QString::fromUtf8(arabic));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A default-made key means no hot key, and the button is then left without one.
    if (key != QKeyCombination())
        button->setHotKey(key);
    // An empty function is not connected, since calling it would throw. The lambda holds its own
    // copy of the function, and the button as context object ends the connection when it is
    // destroyed.
    if (onClick)
        QObject::connect(button, &TvelSpeedButton::Click, button, [onClick] { RunGuarded(onClick); });
    return button;
}
