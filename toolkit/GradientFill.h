// Paints a colour gradient of 255 bands in one of sixteen directions. Each
// direction's name tells where the start colour sits: TxTopToBottom has it at
// the top, TxCenterToEdges in the centre, TxTopLeft in the top-left corner,
// TxEllipticIn outside the ellipse (the end colour in its centre).
#pragma once

#include <QColor>

class QPainter;

enum class TxGradDir {
    TxTopToBottom,
    TxBottomToTop,
    TxLeftToRight,
    TxRightToLeft,
    TxEdgesToCenter,
    TxCenterToEdges,
    TxHCenterToEdges,
    TxEdgesToHCenter,
    TxVCenterToEdges,
    TxEdgesToVCenter,
    TxTopLeft,
    TxBottomLeft,
    TxTopRight,
    TxBottomRight,
    TxEllipticIn,
    TxEllipticOut,
};

// Colour of band i (0..254) running from `first` to `last`.
QColor GradientBandColor(const QColor &first, const QColor &last, int band);

void GradientFill(QPainter &painter, int width, int height, TxGradDir direction, const QColor &from, const QColor &to);
