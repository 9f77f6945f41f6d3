// Bilingual radio button with a linked control.
#include "TvelRadioButton.h"

#include <QEvent>

TvelRadioButton::TvelRadioButton(QWidget *parent)
    : QRadioButton(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { setText(c); })
{
    // The toggled signal also comes when another button of the group takes the check away, so the
    // control is disabled then too.
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (m_control)
            m_control->setEnabled(on);
    });
}

void TvelRadioButton::setControl(QWidget *control)
{
    m_control = control;
    // The signal reports changes only, so a newly linked control must take the present state at
    // once.
    if (control)
        control->setEnabled(isChecked());
}

void TvelRadioButton::changeEvent(QEvent *event)
{
    QRadioButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        m_bi.applyDirection();
}
