// Wires the data-aware edit to its embedded ellipsis button and raises OnButtonClick.
#include "TveldbEditButton.h"

#include "EditEmbeddedButton.h"
#include "TvelBitBtn.h"

TveldbEditButton::TveldbEditButton(QWidget *parent)
    : TveldbEdit(parent), m_button(new EditEmbeddedButton(this, [this] { ButtonClick(); }))
{}

TvelBitBtn *TveldbEditButton::button() const
{
    return m_button->button();
}

void TveldbEditButton::setHotKey(int shortCut)
{
    button()->setHotKey(shortCut);
}

void TveldbEditButton::ButtonClick()
{
    m_button->click([this] { emit OnButtonClick(this); });
}
