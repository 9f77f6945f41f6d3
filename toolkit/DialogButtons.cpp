/*
 * Builds the Ok and Cancel buttons from one shared recipe, each with its own name, captions, hint
 * and key, and lays out a dialog's button row.
 */
#include "DialogButtons.h"

#include "TvelBitBtn.h"

#include <QHBoxLayout>

namespace {

TvelBitBtn *newButton(QWidget *parent, const char *name, const char *arabic, const char *english, const char *hint,
                      Qt::Key key)
{
    auto *button = new TvelBitBtn(parent);
    button->setObjectName(QLatin1String(name));
    button->setCaption_a(QString::fromUtf8(arabic));
    button->setCaption_e(QLatin1String(english));
    button->setHint_a(QLatin1String(hint));
    button->setHint_e(QLatin1String(hint));
    // The hot key is set apart from the hint, which is plain text; changing one requires changing
    // the other.
    button->setHotKey(QKeyCombination(key));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TvelBitBtn *NewOkButton(QWidget *parent)
{
    return newButton(parent, "btnOk", "موافق", "Ok", "[Enter]", Qt::Key_Return);
}

TvelBitBtn *NewCancelButton(QWidget *parent)
{
    return newButton(parent, "btnCancel", "إهمال", "Cancel", "[Esc]", Qt::Key_Escape);
}

QHBoxLayout *TrailingButtons(std::initializer_list<QWidget *> buttons)
{
    // The row is created without a parent, so the caller must put it into a layout or widget that
    // takes ownership.
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}
