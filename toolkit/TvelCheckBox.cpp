// Bilingual check box with a linked control.
#include "TvelCheckBox.h"

#include "VelColor.h"
#include "VelFonts.h"

#include <QEvent>
#include <QKeyEvent>

TvelCheckBox::TvelCheckBox(QWidget *parent)
    : QCheckBox(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { setText(c); })
{
    resize(100, 16);
    setFocusPolicy(Qt::StrongFocus);
    setFont(VelFonts::winFont(QStringLiteral("Tahoma"), 11));
    m_bi.setFontA(font());
    m_bi.setFontE(font());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, VelColor::fromWin(VelColor::clNavy));
    setPalette(p);
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (m_control)
            m_control->setEnabled(on);
    });
}

void TvelCheckBox::setChecked(bool checked)
{
    QCheckBox::setChecked(checked);
}

void TvelCheckBox::setControl(QWidget *control)
{
    m_control = control;
    if (control)
        control->setEnabled(isChecked());
}

void TvelCheckBox::setStyle(TxCheckBoxStyles style)
{
    m_style = style;
    update();
}

void TvelCheckBox::setTextStyle(TxTextStyle style)
{
    m_textStyle = style;
    update();
}

QString TvelCheckBox::PictureName(TxCheckBoxStyles style, bool checked)
{
    return QStringLiteral("CheckBox%1%2").arg(int(style) + 1).arg(checked ? QStringLiteral("_ON") : QStringLiteral("_OFF"));
}

void TvelCheckBox::changeEvent(QEvent *event)
{
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        m_bi.applyDirection();
}

void TvelCheckBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}
