/*
 * Builds fonts and measures text against a tiny image with a fixed resolution, converting between
 * millimetres and that image's pixels.
 */
#include "TextMeasure.h"

#include <QFontMetricsF>
#include <QImage>

namespace {

constexpr int Dpi = 1200;

const QImage &device()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(Dpi / 0.0254));
        i.setDotsPerMeterY(int(Dpi / 0.0254));
        return i;
    }();
    return image;
}

} // namespace

namespace TextMeasure {

QFont font(const ReportFont &f)
{
    QFont q(f.family);
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    return q;
}

double height(const ReportFont &f, double widthMm, const QString &text, bool wrap)
{
    // The metrics need this device: a 10 point font is then about 167 pixels high, matching the
    // scale of `pxPerMm`.
    const QFontMetricsF metrics(font(f), &device());
    const double pxPerMm = Dpi / 25.4;
    const int flags = wrap ? int(Qt::TextWordWrap) : 0;
    const QRectF box = metrics.boundingRect(QRectF(0, 0, widthMm * pxPerMm, 1e7), flags, text);
    return box.height() / pxPerMm;
}

} // namespace TextMeasure
