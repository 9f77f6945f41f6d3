// Places the embedded button and keeps the text clear of it.
#include "TvelEditButton.h"

#include "Guard.h"
#include "TvelBitBtn.h"

#include <QEvent>

namespace {
constexpr int ButtonWidth = 18;
}

TvelEditButton::TvelEditButton(QWidget *parent) : TvelEdit(parent), m_button(new TvelBitBtn(this))
{
    m_button->setObjectName(QStringLiteral("EditButton"));
    m_button->setText(QStringLiteral("..."));
    QFont bold = m_button->font();
    bold.setBold(true);
    m_button->setFont(bold);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    connect(m_button, &TvelBitBtn::Click, this, [this] { ButtonClick(); });
    placeButton();
}

void TvelEditButton::setHotKey(int shortCut)
{
    m_button->setHotKey(shortCut);
}

void TvelEditButton::ButtonClick()
{
    if (!isEnabled())
        return;
    RunGuarded([this] { emit OnButtonClick(this); });
    setFocus(Qt::OtherFocusReason);
}

void TvelEditButton::placeButton()
{
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    m_button->setGeometry(rightToLeft ? 0 : width() - ButtonWidth, 0, ButtonWidth, height());
    // Text margins are logical: the right one is the left side while right-to-left.
    setTextMargins(0, 0, ButtonWidth + 2, 0);
}

void TvelEditButton::resizeEvent(QResizeEvent *event)
{
    TvelEdit::resizeEvent(event);
    placeButton();
}

void TvelEditButton::changeEvent(QEvent *event)
{
    TvelEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeButton();
}
