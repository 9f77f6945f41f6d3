// Places the embedded button of the data-aware edit and keeps the text clear of it.
#include "TveldbEditButton.h"

#include "Guard.h"
#include "TvelBitBtn.h"

#include <QEvent>

namespace {
constexpr int ButtonWidth = 18;
}

TveldbEditButton::TveldbEditButton(QWidget *parent) : TveldbEdit(parent), m_button(new TvelBitBtn(this))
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

void TveldbEditButton::setHotKey(int shortCut)
{
    m_button->setHotKey(shortCut);
}

void TveldbEditButton::ButtonClick()
{
    if (!isEnabled())
        return;
    RunGuarded([this] { emit OnButtonClick(this); });
    setFocus(Qt::OtherFocusReason);
}

void TveldbEditButton::placeButton()
{
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    m_button->setGeometry(rightToLeft ? 0 : width() - ButtonWidth, 0, ButtonWidth, height());
    setTextMargins(0, 0, ButtonWidth + 2, 0);
}

void TveldbEditButton::resizeEvent(QResizeEvent *event)
{
    TveldbEdit::resizeEvent(event);
    placeButton();
}

void TveldbEditButton::changeEvent(QEvent *event)
{
    TveldbEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeButton();
}
