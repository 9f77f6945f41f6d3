// QR images through libqrencode: the text is encoded as UTF-8 bytes with the
// given error-correction level (0 lowest .. 3 highest) and drawn black on white
// with `margin` blank modules around it, each module `pixelSize` pixels square.
#pragma once

#include <QImage>
#include <QString>

namespace QrImage {

// The image, or a null image with `error` set (empty text, text too long for
// a QR symbol, parameters out of range).
QImage render(const QString &text, int margin, int pixelSize, int level, QString &error);

} // namespace QrImage
