// Painting, sizing and dragging of the bilingual label.
#include "TvelLabel.h"

#include "VelColor.h"
#include "VelFonts.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWindow>

// Draws text as offset copies in one of three styles, and paints and sizes the label around it.
// Painting and adjustToText() both take their text from GetLabelText() and their flags from
// textFlags(), so the measured size matches what is drawn. With m_autoSize on, a new caption, font
// or layout direction measures the label again, while the colour and style setters just ask for a
// repaint.
void DrawStyledText(QPainter &painter, const QRect &area, int flags, const QString &text, TxTextStyle style,
                    const QColor &fontColor, const QColor &shade, int shadowPos, bool enabled, const QPalette &palette)
{
    auto drawAt = [&](int dx, int dy, const QColor &color) {
        painter.setPen(color);
        painter.drawText(area.translated(dx, dy), flags, text);
    };
    // Disabled text ignores style and fontColor: a light copy one pixel down and right lies under
    // a dark one.
    if (!enabled) {
        drawAt(1, 1, palette.color(QPalette::Light));
        drawAt(0, 0, palette.color(QPalette::Dark));
        return;
    }
    switch (style) {
    case TxTextStyle::Tx3D:
        drawAt(-1, -1, Qt::white);
        drawAt(1, 1, shade);
        break;
    case TxTextStyle::TxShadow:
        // An offset of 3 puts the shade 3 pixels right and down; 0 hides it under the text, which
        // is drawn last.
        drawAt(shadowPos, shadowPos, shade);
        break;
    case TxTextStyle::TxNormal:
        break;
    }
    drawAt(0, 0, fontColor);
}

TvelLabel::TvelLabel(QWidget *parent)
    : QLabel(parent), m_bi(this, BiLingual::Rule::EachNonBlank,
                           [this](const QString &c) {
                               setText(c);
                               if (m_autoSize)
                                   adjustToText();
                           }),
      m_shade(VelColor::fromWin(VelColor::clGray))
{
    resize(101, 21);
    setFont(VelFonts::winFont(QStringLiteral("Tahoma"), 11));
    m_bi.setFontA(font());
    m_bi.setFontE(font());
    setFontColor(VelColor::fromWin(VelColor::clNavy));
    setBackColor(VelColor::fromWin(13168890));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TvelLabel::setFontColor(const QColor &color)
{
    // Changing a copy of the current palette keeps the other roles, so text and background colours
    // can be set in either order.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor TvelLabel::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TvelLabel::setBackColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TvelLabel::setTextStyle(TxTextStyle style)
{
    m_textStyle = style;
    update();
}

void TvelLabel::setTextShade(const QColor &shade)
{
    m_shade = shade;
    update();
}

void TvelLabel::setTextShadowPos(int offset)
{
    m_shadowPos = offset;
    update();
}

void TvelLabel::setRectangle(bool on)
{
    m_rectangle = on;
    update();
}

void TvelLabel::setRectColor(const QColor &color)
{
    m_rectColor = color;
    update();
}

void TvelLabel::setRectStyle(Qt::PenStyle style)
{
    m_rectStyle = style;
    update();
}

void TvelLabel::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void TvelLabel::setShowAccelChar(bool show)
{
    m_showAccel = show;
    update();
}

void TvelLabel::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (autoSize)
        adjustToText();
}

int TvelLabel::textFlags() const
{
    // Alignment is resolved for the layout direction here, so AlignLeft becomes AlignRight in a
    // right-to-left label. Vertical alignment is left out because paintEvent() positions the text
    // block itself.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
    int flags = int(horizontal) | Qt::TextExpandTabs;
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    flags |= m_showAccel ? Qt::TextShowMnemonic : 0;
    return flags;
}

void TvelLabel::adjustToText()
{
    QString shown = GetLabelText();
    // An empty text, or a lone "&" taken as a mnemonic mark, is measured as a space so the label
    // keeps one line of height.
    if (shown.isEmpty() || (m_showAccel && shown == QLatin1String("&")))
        shown = QStringLiteral(" ");
    // Word wrap keeps the present width and lets the height grow; otherwise the width is
    // practically unlimited.
    const int limit = wordWrap() ? width() : 10000;
    const QSize size = fontMetrics().boundingRect(QRect(0, 0, limit, 10000), textFlags(), shown).size();
    const bool keepRight = textFlags() & Qt::AlignRight;
    // Right-aligned text keeps its right edge: at x 100 and width 101 the edge is 201, so a new
    // width of 60 moves x to 141. It must be read before resize().
    const int right = x() + width();
    resize(size);
    if (keepRight)
        move(right - size.width(), y());
}

void TvelLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect area = rect();
    if (!m_transparent)
        painter.fillRect(area, palette().color(QPalette::Window));
    if (m_rectangle) {
        painter.setPen(QPen(m_rectColor, 1, m_rectStyle));
        // A one-pixel pen draws the right and bottom lines just past the rectangle, so it is
        // shrunk by one to stay inside the widget.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(2, 1, -2, -1);
    }
    const QString shown = GetLabelText();
    const int flags = textFlags();
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    if (vertical & (Qt::AlignVCenter | Qt::AlignBottom)) {
        // Measured after the frame inset, so wrapping uses the width that is really left.
        const int textHeight =
            painter.fontMetrics().boundingRect(area, flags, shown.isEmpty() ? QStringLiteral(" ") : shown).height();
        // In a height of 21 with text 13 high, centring moves the area down 4 and bottom alignment
        // 8. Text taller than the area gives a negative shift, so it overflows upwards too.
        area.translate(0, vertical & Qt::AlignBottom ? area.height() - textHeight : (area.height() - textHeight) / 2);
        area.setHeight(textHeight);
    }
    DrawStyledText(painter, area, flags, shown, m_textStyle, fontColor(), m_shade, m_shadowPos, isEnabled(), palette());
}

void TvelLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_bi.applyDirection();
        // The direction also flips the resolved alignment, so the label is measured here whether
        // or not the caption changed.
        if (m_autoSize)
            adjustToText();
    } else if (event->type() == QEvent::FontChange && m_autoSize) {
        adjustToText();
    }
}

void TvelLabel::mousePressEvent(QMouseEvent *event)
{
    // The native window handle is null until the window has been created; the press then goes to
    // QLabel as usual.
    if (m_movable && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    QLabel::mousePressEvent(event);
}
