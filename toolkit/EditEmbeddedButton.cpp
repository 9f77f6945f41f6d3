// Creates, places and runs the ellipsis button embedded in an edit.
#include "EditEmbeddedButton.h"

#include "Guard.h"
#include "TvelBitBtn.h"

#include <QEvent>
#include <QLineEdit>

namespace {
constexpr int ButtonWidth = 18;
}

// The edit is the parent of both this object and the button, so Qt deletes them with it and the
// owner need not.
EditEmbeddedButton::EditEmbeddedButton(QLineEdit *edit, std::function<void()> onClick)
    : QObject(edit), m_edit(edit), m_button(new TvelBitBtn(edit))
{
    m_button->setObjectName(QStringLiteral("EditButton"));
    m_button->setText(QStringLiteral("..."));
    QFont bold = m_button->font();
    bold.setBold(true);
    m_button->setFont(bold);
    // Without this, pressing the button would pull the focus out of the edit and set off its
    // focus-out handling before the click runs.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    connect(m_button, &TvelBitBtn::Click, this, std::move(onClick));
    edit->installEventFilter(this);
    place();
}

void EditEmbeddedButton::click(const std::function<void()> &raiseClick)
{
    if (!m_edit->isEnabled())
        return;
    // The guard's result is ignored, so the focus goes back to the edit after a failed handler
    // too; the handler must leave the edit alive.
    RunGuarded(raiseClick);
    m_edit->setFocus(Qt::OtherFocusReason);
}

bool EditEmbeddedButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return QObject::eventFilter(watched, event);
}

void EditEmbeddedButton::place()
{
    const bool rightToLeft = m_edit->layoutDirection() == Qt::RightToLeft;
    // In an edit 200 pixels wide the button starts at 182 with a right text margin of 20;
    // right-to-left it starts at 0 with that margin on the left.
    const int width = m_edit->width();
    m_button->setGeometry(rightToLeft ? 0 : width - ButtonWidth, 0, ButtonWidth, m_edit->height());
    // Text margins are physical: the margin goes on the side the button is on.
    const int margin = ButtonWidth + 2;
    m_edit->setTextMargins(rightToLeft ? margin : 0, 0, rightToLeft ? 0 : margin, 0);
}
