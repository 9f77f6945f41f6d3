// Painting and caption of the panel.
#include "TvelPanel.h"

#include "VelColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// Draws the bevel as nested one-pixel rings and shrinks the caller's area by one pixel a side for
// each, so on return the area is what lies inside the bevel. With None the area is left untouched,
// so no width is taken. Lowered is Raised with light and dark swapped.
void drawBevel(QPainter &painter, QRect &area, TxBevel bevel, int width, const QPalette &palette)
{
    if (bevel == TxBevel::None)
        return;
    const QColor light = palette.color(QPalette::Light), dark = palette.color(QPalette::Dark);
    const QColor topLeft = bevel == TxBevel::Raised ? light : dark;
    const QColor bottomRight = bevel == TxBevel::Raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        // Drawn after the light or dark top and left lines, so the corners both pairs share take
        // the bottom-right colour.
        painter.setPen(bottomRight);
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
        area.adjust(1, 1, -1, -1);
    }
}

} // namespace

TvelPanel::TvelPanel(QWidget *parent)
    : QFrame(parent), m_label(new TvelLabel(this)), m_color(VelColor::fromWin(VelColor::clBtnFace)),
      m_colorFrom(VelColor::fromWin(15794175)), m_colorTo(VelColor::fromWin(13291732))
{
    resize(185, 41);
    m_label->setObjectName(QStringLiteral("CaptionLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTransparent(true);
    m_label->setBackColor(VelColor::fromWin(VelColor::clSilver));
    m_label->setCaption_a(QStringLiteral("أكتب العنوان"));
    m_label->setCaption_e(QStringLiteral("Type the caption"));
    // A widget that has not been shown gets no resize event yet, so the label's first geometry has
    // to be set here.
    relayout();
}

// The bevel width counts once for each bevel that is not None, the border width once. Border 3 and
// two bevels of width 2 give an inset of 7, which leaves 171 by 27 of a 185 by 41 panel.
// paintEvent must take the same widths off, or the caption would overlap the frame.
QRect TvelPanel::clientArea() const
{
    int inset = m_borderWidth;
    if (m_bevelInner != TxBevel::None)
        inset += m_bevelWidth;
    if (m_bevelOuter != TxBevel::None)
        inset += m_bevelWidth;
    return rect().adjusted(inset, inset, -inset, -inset);
}

// The setters that change the frame's thickness come through here, since they move the client
// area. Lowering the label keeps it beneath the panel's other child widgets, which it would
// otherwise cover.
void TvelPanel::relayout()
{
    m_label->setGeometry(clientArea());
    m_label->lower();
    update();
}

void TvelPanel::setFont_a(const QFont &font)
{
    // Stored only: the caption takes it at the next paint in that language.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFont shown = m_label->font();
    // Whatever font the label's setter shows, the one seen before is put back when this language
    // is on display. The update then leads to paintEvent, which makes the change.
    m_label->setFont_a(font);
    if (rtl)
        m_label->setFont(shown);
    update();
}

// The mirror of setFont_a: here the shown font is put back when the panel runs left to right.
void TvelPanel::setFont_e(const QFont &font)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFont shown = m_label->font();
    m_label->setFont_e(font);
    if (!rtl)
        m_label->setFont(shown);
    update();
}

void TvelPanel::setTextTransparent(bool transparent)
{
    m_label->setTransparent(transparent);
    update();
}

void TvelPanel::setTextBackColor(const QColor &color)
{
    m_label->setBackColor(color);
    update();
}

void TvelPanel::setShowCaption(bool show)
{
    m_label->setVisible(show);
    update();
}

void TvelPanel::setVerticalAlignment(Qt::Alignment alignment)
{
    // Only the vertical bits of the argument count, and the horizontal alignment stays. AlignTop
    // on the initial centred caption gives AlignHCenter with AlignTop.
    m_label->setAlignment((m_label->alignment() & Qt::AlignHorizontal_Mask) | (alignment & Qt::AlignVertical_Mask));
    relayout();
}

void TvelPanel::setBevelInner(TxBevel bevel)
{
    m_bevelInner = bevel;
    relayout();
}

void TvelPanel::setBevelOuter(TxBevel bevel)
{
    m_bevelOuter = bevel;
    relayout();
}

void TvelPanel::setBevelWidth(int width)
{
    m_bevelWidth = width;
    relayout();
}

void TvelPanel::setBorderWidth(int width)
{
    m_borderWidth = width;
    relayout();
}

void TvelPanel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TvelPanel::setParentBackground(bool on)
{
    // The gradient has precedence: asking for the parent's background while it is on stores false,
    // and the request is not remembered for later.
    m_parentBackground = on && !m_gradFill;
    update();
}

void TvelPanel::setMovable(bool movable)
{
    m_movable = movable;
    // The label covers the client area and so meets the mouse there before the panel does; it
    // needs the setting as well.
    m_label->setMovable(movable);
}

void TvelPanel::setGradFill(bool on)
{
    m_gradFill = on;
    // Switching the gradient off again does not bring the parent's background back; the panel is
    // then filled with its plain colour.
    if (on)
        m_parentBackground = false;
    update();
}

void TvelPanel::setColorFrom(const QColor &color)
{
    m_colorFrom = color;
    update();
}

void TvelPanel::setColorTo(const QColor &color)
{
    m_colorTo = color;
    update();
}

void TvelPanel::setDirection(TxGradDir direction)
{
    m_direction = direction;
    update();
}

// Paints from the outside in: gradient, outer bevel, border, inner bevel, then the plain fill. The
// area shrinks after each part of the frame, so the order must stay as it is.
void TvelPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_gradFill)
        GradientFill(painter, width(), height(), m_direction, m_colorFrom, m_colorTo);
    QRect area = rect().adjusted(0, 0, -1, -1);
    drawBevel(painter, area, m_bevelOuter, m_bevelWidth, palette());
    if (m_borderWidth > 0 && !m_parentBackground) {
        painter.setPen(QPen(m_color, m_borderWidth));
        painter.drawRect(area.adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2));
    }
    // The border's room is taken even when the border is not drawn, as clientArea counts it in
    // both cases.
    area.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    drawBevel(painter, area, m_bevelInner, m_bevelWidth, palette());
    if (!m_gradFill && !m_parentBackground)
        painter.fillRect(area.adjusted(0, 0, 1, 1), m_color);
    if (m_label->isVisibleTo(this)) {
        // This is where fonts stored by setFont_a and setFont_e, and a changed direction, take
        // effect. The comparison avoids setting the same font at every paint.
        const QFont wanted = layoutDirection() == Qt::RightToLeft ? m_label->Font_a() : m_label->Font_e();
        if (m_label->font() != wanted)
            m_label->setFont(wanted);
    }
}

void TvelPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    relayout();
}

void TvelPanel::mousePressEvent(QMouseEvent *event)
{
    // The window handle is null until the form has a native window. Once the system move starts,
    // the windowing system follows the mouse, so no move or release handling is needed here.
    if (m_movable && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    QFrame::mousePressEvent(event);
}
