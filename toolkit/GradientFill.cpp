// The band geometry of each gradient direction.
#include "GradientFill.h"

#include <QPainter>
#include <cmath>

namespace {

// Works in double, so the product can't overflow an int, and rounds to the nearest whole number,
// halves away from zero, for negative differences too.
int mulDiv(int number, int numerator, int denominator)
{
    return int(std::lround(double(number) * numerator / denominator));
}

// The bands are painted from the top, the left or the outside inwards. These directions have their
// start colour where the painting ends, so the two colours are exchanged instead of the loop being
// reversed.
bool swapsColours(TxGradDir d)
{
    switch (d) {
    case TxGradDir::TxBottomToTop:
    case TxGradDir::TxRightToLeft:
    case TxGradDir::TxCenterToEdges:
    case TxGradDir::TxHCenterToEdges:
    case TxGradDir::TxVCenterToEdges:
    case TxGradDir::TxTopLeft:
    case TxGradDir::TxBottomLeft:
    case TxGradDir::TxTopRight:
    case TxGradDir::TxBottomRight:
    case TxGradDir::TxEllipticOut:
        return true;
    default:
        return false;
    }
}

// Start of band i along a length cut into `parts` steps, truncated to pixels.
int at(int i, int length, int parts)
{
    return int(double(i) * length / parts);
}

} // namespace

// Dividing by 254 makes band 0 exactly `first` and band 254 exactly `last`. A channel running from
// 0 to 255 has 127.5 at band 127, rounded to 128.
QColor GradientBandColor(const QColor &first, const QColor &last, int band)
{
    return QColor(first.red() + mulDiv(band, last.red() - first.red(), 254),
                  first.green() + mulDiv(band, last.green() - first.green(), 254),
                  first.blue() + mulDiv(band, last.blue() - first.blue(), 254));
}

void GradientFill(QPainter &painter, int w, int h, TxGradDir d, const QColor &from, const QColor &to)
{
    const QColor first = swapsColours(d) ? to : from;
    const QColor last = swapsColours(d) ? from : to;
    painter.save();
    painter.setPen(Qt::NoPen);
    const bool elliptic = d == TxGradDir::TxEllipticIn || d == TxGradDir::TxEllipticOut;
    // The ellipses never reach the corners, so the whole area gets the outermost colour first.
    if (elliptic)
        painter.fillRect(0, 0, w, h, first);
    for (int i = 0; i < 255; ++i) {
        const QColor color = GradientBandColor(first, last, i);
        painter.setBrush(color);
        const int x256 = at(i, w, 256), y256 = at(i, h, 256);
        // Directions that close in from both sides advance by half steps: 255 bands of 1/512 from
        // each side nearly meet in the middle.
        const int x512 = at(i, w, 512), y512 = at(i, h, 512);
        // The extra pixel overlaps the next band, which paints over it. It also keeps a band at
        // least one pixel thick when the area has fewer pixels than bands and two starts truncate
        // to the same place.
        const int stepX = at(i + 1, w, 256) - x256 + 1, stepY = at(i + 1, h, 256) - y256 + 1;
        const int halfX = at(i + 1, w, 512) - x512 + 1, halfY = at(i + 1, h, 512) - y512 + 1;
        switch (d) {
        case TxGradDir::TxTopToBottom:
        case TxGradDir::TxBottomToTop:
            painter.fillRect(0, y256, w, stepY, color);
            break;
        case TxGradDir::TxLeftToRight:
        case TxGradDir::TxRightToLeft:
            painter.fillRect(x256, 0, stepX, h, color);
            break;
        case TxGradDir::TxEdgesToCenter:
        case TxGradDir::TxCenterToEdges:
            // Each rectangle is painted over the one before and leaves a rim of it showing, so the
            // bands must run in ascending order.
            painter.fillRect(x512, y512, w - 2 * x512, h - 2 * y512, color);
            break;
        case TxGradDir::TxHCenterToEdges:
        case TxGradDir::TxEdgesToHCenter:
            painter.fillRect(0, y512, w, halfY, color);
            // The second strip mirrors the first: with a height of 512, band 10 fills rows 10 and
            // 11 and rows 500 and 501.
            painter.fillRect(0, h - y512 - halfY, w, halfY, color);
            break;
        case TxGradDir::TxVCenterToEdges:
        case TxGradDir::TxEdgesToVCenter:
            painter.fillRect(x512, 0, halfX, h, color);
            painter.fillRect(w - x512 - halfX, 0, halfX, h, color);
            break;
        case TxGradDir::TxTopLeft:
            painter.fillRect(0, 0, w - x256, h - y256, color);
            break;
        case TxGradDir::TxBottomLeft:
            painter.fillRect(0, y256, w - x256, h - y256, color);
            break;
        case TxGradDir::TxTopRight:
            painter.fillRect(x256, 0, w - x256, h - y256, color);
            break;
        case TxGradDir::TxBottomRight:
            painter.fillRect(x256, y256, w - x256, h - y256, color);
            break;
        case TxGradDir::TxEllipticIn:
        case TxGradDir::TxEllipticOut:
            painter.drawEllipse(QRect(x512, y512, w - 2 * x512, h - 2 * y512));
            break;
        }
    }
    // The 255 bands stop one step short, and this fills the strip left over: rows 510 and 511 of
    // 512 for a top-to-bottom run, the middle rows 255 and 256 for a horizontal pair. The nested
    // shapes need nothing, as their last one already fills what remains.
    switch (d) {
    case TxGradDir::TxTopToBottom:
    case TxGradDir::TxBottomToTop:
        painter.fillRect(0, at(255, h, 256), w, h - at(255, h, 256), last);
        break;
    case TxGradDir::TxLeftToRight:
    case TxGradDir::TxRightToLeft:
        painter.fillRect(at(255, w, 256), 0, w - at(255, w, 256), h, last);
        break;
    case TxGradDir::TxHCenterToEdges:
    case TxGradDir::TxEdgesToHCenter:
        painter.fillRect(0, at(255, h, 512), w, h - 2 * at(255, h, 512), last);
        break;
    case TxGradDir::TxVCenterToEdges:
    case TxGradDir::TxEdgesToVCenter:
        painter.fillRect(at(255, w, 512), 0, w - 2 * at(255, w, 512), h, last);
        break;
    default:
        break;
    }
    painter.restore();
}
