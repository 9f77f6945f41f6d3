// Qal check box.
#include "TqalCheckBox.h"

#include "QalAnchors.h"

#include <QEvent>
#include <QKeyEvent>

TqalCheckBox::TqalCheckBox(QWidget *parent)
    : QCheckBox(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { setText(c); })
{
    QFont english = font();
    english.setBold(true);
    m_bi.setFontE(english);
    // Qt emits clicked for user clicks and click(), not for setChecked(), so code that sets the
    // state does not reach the linked control this way.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (m_control)
            m_control->setEnabled(isChecked());
    });
}

// Matches the control to the box at once. Null ends the link and leaves the former control as it
// was.
void TqalCheckBox::setControl(QWidget *control)
{
    m_control = control;
    if (control)
        control->setEnabled(isChecked());
}

void TqalCheckBox::changeEvent(QEvent *event)
{
    QCheckBox::changeEvent(event);
    if (event->type() != QEvent::LayoutDirectionChange)
        return;
    m_bi.applyDirection();
    if (m_changeAnchors)
        m_anchors = QalAnchors::mirrored(m_anchors);
}

void TqalCheckBox::keyPressEvent(QKeyEvent *event)
{
    // Covers the main Return and the pad's Enter; the base class does not see either.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}
