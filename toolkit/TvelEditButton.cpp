// Wires the edit to its embedded ellipsis button and raises OnButtonClick.
#include "TvelEditButton.h"

#include "EditEmbeddedButton.h"
#include "TvelBitBtn.h"

TvelEditButton::TvelEditButton(QWidget *parent)
    : TvelEdit(parent), m_button(new EditEmbeddedButton(this, [this] { ButtonClick(); }))
{}

TvelBitBtn *TvelEditButton::button() const
{
    return m_button->button();
}

void TvelEditButton::setHotKey(int shortCut)
{
    button()->setHotKey(shortCut);
}

void TvelEditButton::ButtonClick()
{
    m_button->click([this] { emit OnButtonClick(this); });
}
