// Bilingual check box with a linked control.
#include "TvelCheckBox.h"

#include "VelColor.h"
#include "VelFonts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

// Draws a check box by hand and ties a linked control's enabled state to its checked state.
// paintEvent puts the image made by Picture and the styled caption into the rectangles that
// PictureRect and TextRect derive from the layout direction. The style setters store a value and
// ask for a repaint, while the toggled signal carries each change of state to the linked control.
TvelCheckBox::TvelCheckBox(QWidget *parent)
    : QCheckBox(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { setText(c); }),
      m_shade(VelColor::fromWin(VelColor::clGray))
{
    resize(100, 16);
    setFocusPolicy(Qt::StrongFocus);
    setFont(VelFonts::winFont(QStringLiteral("Tahoma"), 11));
    // Both language fonts start as the widget's font, so this has to follow setFont.
    m_bi.setFontA(font());
    m_bi.setFontE(font());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, VelColor::fromWin(VelColor::clNavy));
    setPalette(p);
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        // A linked control that was destroyed reads as null through the QPointer and is skipped.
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
    // toggled fires only on a change, so the new control is brought in line with the present state
    // here.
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

void TvelCheckBox::setTextShade(const QColor &shade)
{
    m_shade = shade;
    update();
}

void TvelCheckBox::setTextShadowPos(int offset)
{
    m_shadowPos = offset;
    update();
}

QPixmap TvelCheckBox::Picture(TxCheckBoxStyles style, bool checked)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, style == TxCheckBoxStyles::cbsStyle_2);
    const QColor frame(0x40, 0x40, 0x40);
    const QColor mark(0, 0, 0x80);
    // The half-pixel offsets put the 1-pixel pen on pixel centres: the frame runs from 1.5 to
    // 14.5, inside the 16 x 16 picture.
    const QRectF box(1.5, 1.5, 13, 13);
    p.setPen(QPen(frame, 1));
    switch (style) {
    case TxCheckBoxStyles::cbsStyle_1:
        p.setBrush(Qt::white);
        p.drawRect(box);
        if (checked) {
            p.setPen(QPen(mark, 2));
            p.drawPolyline(QPolygonF({{4, 8}, {7, 11}, {12, 4}}));
        }
        break;
    case TxCheckBoxStyles::cbsStyle_2:
        p.setBrush(Qt::white);
        p.drawEllipse(box);
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawEllipse(QRectF(5, 5, 6, 6));
        }
        break;
    case TxCheckBoxStyles::cbsStyle_3:
        // A sunken box: dark edges above and to the left.
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 2.5));
        p.drawLine(QPointF(2.5, 2.5), QPointF(2.5, 13.5));
        if (checked) {
            p.setPen(QPen(mark, 2));
            p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        }
        break;
    case TxCheckBoxStyles::cbsStyle_4:
        p.setBrush(checked ? mark : QColor(0xD4, 0xD0, 0xC8));
        p.drawRect(box);
        break;
    }
    return picture;
}

QRect TvelCheckBox::PictureRect() const
{
    // Right-to-left, a box 120 wide has its picture at x = 104.
    return QRect(layoutDirection() == Qt::RightToLeft ? width() - 16 : 0, 0, 16, 16);
}

QRect TvelCheckBox::TextRect() const
{
    // The picture's 16 pixels and a gap of 4 are kept clear: a width of 100 leaves 80 for the
    // text, from x = 20 left-to-right or from x = 0 right-to-left.
    return layoutDirection() == Qt::RightToLeft ? rect().adjusted(0, 0, -20, 0) : rect().adjusted(20, 0, 0, 0);
}

void TvelCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    painter.drawPixmap(PictureRect().topLeft(), Picture(m_style, isChecked()));
    const QRect area = TextRect();
    // The side is already chosen by direction, so AlignAbsolute keeps Qt from swapping it a second
    // time.
    const int flags =
        int(Qt::AlignVCenter | Qt::TextWordWrap | Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    DrawStyledText(painter, area, flags, text(), m_textStyle, palette().color(QPalette::WindowText), m_shade,
                   m_shadowPos, isEnabled(), palette());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = area;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

bool TvelCheckBox::hitButton(const QPoint &pos) const
{
    // The base class asks the style for the area of its standard indicator and text, which need
    // not match what paintEvent draws, so the whole widget reacts.
    return rect().contains(pos);
}

QString TvelCheckBox::PictureName(TxCheckBoxStyles style, bool checked)
{
    // The enum starts at 0 and the names at 1: cbsStyle_3 unchecked gives CheckBox3_OFF.
    return QStringLiteral("CheckBox%1%2")
        .arg(int(style) + 1)
        .arg(checked ? QStringLiteral("_ON") : QStringLiteral("_OFF"));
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
        // Accepted, so that Enter does not go up to a dialog and press its default button.
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}
