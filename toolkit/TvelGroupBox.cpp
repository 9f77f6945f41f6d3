// Bilingual group box.
#include "TvelGroupBox.h"

#include <QEvent>

// A layout direction change makes m_bi reapply its captions, and the chosen one reaches the title
// through the constructor's callback.
TvelGroupBox::TvelGroupBox(QWidget *parent)
    : QGroupBox(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { setTitle(c); })
{}

void TvelGroupBox::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        m_bi.applyDirection();
}
