/*
 * Turns the items of a prepared page into QPainter calls in list order, so a later item covers an
 * earlier one. One factor k takes millimetres to device units for rectangles, pen widths and text
 * sizes alike. Text items and boxes share the fill and border drawing. The painter's state is
 * saved once around the whole page, not around each item, so every drawing function has to set the
 * pen, font, brush or hint it relies on.
 */
#include "PagePainter.h"

#include "TextMeasure.h"

#include <QPainter>
#include <QTextOption>

namespace {

// Width and height keep their sign, so a line item may also run upwards or to the left.
QRectF scaled(const QRectF &r, double k)
{
    return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k);
}

void drawBorders(QPainter &p, const PageItem &item, const QRectF &r, double k)
{
    // An invalid colour means no fill. The fill goes first, or it would cover the borders.
    if (item.style->fill.isValid())
        p.fillRect(r, item.style->fill);
    // The four flags stand for left, top, right and bottom, in that order.
    if (!(item.style->border[0] || item.style->border[1] || item.style->border[2] || item.style->border[3]))
        return;
    QPen pen(item.style->lineColor);
    // Keeps thin lines visible at low resolution: 0.2 mm at k = 2 would be 0.4 and is raised to
    // 0.5.
    pen.setWidthF(std::max(item.style->lineWidth * k, 0.5));
    p.setPen(pen);
    if (item.style->border[0])
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.style->border[1])
        p.drawLine(r.topLeft(), r.topRight());
    if (item.style->border[2])
        p.drawLine(r.topRight(), r.bottomRight());
    if (item.style->border[3])
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawText(QPainter &p, const PageItem &item, const QRectF &r, double k)
{
    drawBorders(p, item, r, k);
    if (item.text.isEmpty())
        return;
    // A 10 point font is 10 * 25.4 / 72 = 3.53 mm high, which at k = 4 rounds to 14 pixels. The
    // lower limit of 1 is there because Qt needs a positive pixel size.
    QFont font = TextMeasure::font(item.style->font);
    // Point sizes follow the device's resolution; set the size in device pixels instead.
    font.setPixelSize(std::max(1, int(item.style->font.size * 25.4 / 72.0 * k + 0.5)));
    p.setFont(font);
    p.setPen(item.style->color);
    Qt::Alignment align = item.style->align == ReportObject::HAlign::Center  ? Qt::AlignHCenter
                          : item.style->align == ReportObject::HAlign::Right ? Qt::AlignRight
                                                                             : Qt::AlignLeft;
    align |= item.style->valign == ReportObject::VAlign::Top      ? Qt::AlignTop
             : item.style->valign == ReportObject::VAlign::Bottom ? Qt::AlignBottom
                                                                  : Qt::AlignVCenter;
    // Without AlignAbsolute, Qt would swap left and right for right-to-left text.
    QTextOption option(align | Qt::AlignAbsolute);
    option.setTextDirection(item.style->rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(item.style->wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    const double pad = 0.5 * k;
    p.drawText(r.adjusted(pad, 0, -pad, 0), item.text, option);
}

void drawCheckBox(QPainter &p, const PageItem &item, const QRectF &r, double k)
{
    const double side = std::min(r.width(), r.height());
    // The largest square that fits, centred in the item.
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    QPen pen(item.style->lineColor);
    pen.setWidthF(std::max(item.style->lineWidth * k, 0.5));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    if (!item.checked)
        return;
    // The tick's thickness grows with the box: a side of 20 gives 2.4.
    pen.setWidthF(std::max(side * 0.12, 1.0));
    p.setPen(pen);
    const QPointF a(box.left() + side * 0.2, box.top() + side * 0.55);
    const QPointF b(box.left() + side * 0.42, box.top() + side * 0.78);
    const QPointF c(box.left() + side * 0.82, box.top() + side * 0.22);
    p.drawLine(a, b);
    p.drawLine(b, c);
}

void drawImage(QPainter &p, const PageItem &item, const QRectF &r)
{
    QRectF target = r;
    // A 200 x 100 image in a 50 x 50 item is drawn 50 x 25 at the top left, not centred. An item
    // with smooth off fills its whole rectangle even when keepAspect is set.
    if (item.keepAspect && item.smooth && !item.image.isNull()) {
        QSizeF size = item.image.size();
        size.scale(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.topLeft(), size);
    }
    // Set for each image, since the hint would otherwise carry over from the one before.
    p.setRenderHint(QPainter::SmoothPixmapTransform, item.smooth);
    p.drawImage(target, item.image);
}

} // namespace

namespace PagePainter {

void paint(QPainter &painter, const PreparedPage &page, double k)
{
    painter.save();
    for (const PageItem &item : page.items) {
        const QRectF r = scaled(item.rect, k);
        switch (item.kind) {
        case PageItem::Kind::Text:
            drawText(painter, item, r, k);
            break;
        case PageItem::Kind::Rect:
            drawBorders(painter, item, r, k);
            break;
        case PageItem::Kind::Line: {
            QPen pen(item.style->lineColor);
            pen.setWidthF(std::max(item.style->lineWidth * k, 0.5));
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case PageItem::Kind::Image:
            drawImage(painter, item, r);
            break;
        case PageItem::Kind::CheckBox:
            drawCheckBox(painter, item, r, k);
            break;
        }
    }
    painter.restore();
}

} // namespace PagePainter
