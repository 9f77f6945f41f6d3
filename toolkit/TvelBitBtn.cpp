// Push button with bilingual texts, hot key, modal result and drop-down menu.
#include "TvelBitBtn.h"

#include "Guard.h"
#include "PopupUnder.h"

#include <QDialog>
#include <QEvent>
#include <QMenu>

// Turns a click or a hot key into one of the button's actions. A click drops the attached menu, or
// else emits Click and then ends the dialog; the hot key tries to end the dialog first and falls
// back on a click. The hot key is joined at the Polish event.
TvelBitBtn::TvelBitBtn(QWidget *parent)
    : QPushButton(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { setText(c); }),
      m_hotKey(this, this, false)
{
    m_bi.enableHints();
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TvelBitBtn::onClicked);
}

bool TvelBitBtn::closeWithModalResult()
{
    auto *dialog = qobject_cast<QDialog *>(window());
    if (m_modalResult == mrNone || !dialog)
        return false;
    if (m_modalResult == mrCancel)
        dialog->reject();
    else if (m_modalResult == mrOk)
        dialog->accept();
    else
        dialog->done(m_modalResult);
    return true;
}

void TvelBitBtn::hotKeyPressed()
{
    // With a modal result inside a dialog the hot key closes it without emitting Click.
    if (!closeWithModalResult())
        click();
}

void TvelBitBtn::onClicked()
{
    RunGuarded([this] {
        if (m_popup) {
            PopupUnder(this, m_popup);
            return;
        }
        // A directly connected handler runs before the result is read, so it can still set how
        // this same click ends the dialog.
        emit Click();
        closeWithModalResult();
    });
}

bool TvelBitBtn::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        m_hotKey.join();
    return QPushButton::event(event);
}

void TvelBitBtn::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        m_bi.applyDirection(); // Qt draws the icon at the reading start, so it swaps sides by itself
}
