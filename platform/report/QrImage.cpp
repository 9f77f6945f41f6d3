/*
 * Encodes text with libqrencode and paints each dark module as a black square on a white image.
 */
#include "QrImage.h"

#include <qrencode.h>

#include <memory>

namespace QrImage {

QImage render(const QString &text, int margin, int pixelSize, int level, QString &error)
{
    if (text.isEmpty()) {
        error = QStringLiteral("No text to encode");
        return {};
    }
    if (margin < 0 || pixelSize < 1 || level < 0 || level > 3) {
        error = QStringLiteral("QR margin, pixel size or level out of range");
        return {};
    }
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library choose the symbol size. The level is cast straight to the
    // library's enum, hence the range check above. The smart pointer frees the symbol on each
    // return path.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QRecLevel(level)),
        &QRcode_free);
    if (!code) {
        error = QStringLiteral("The text cannot be encoded as a QR code (%1 bytes)").arg(bytes.size());
        return {};
    }
    const int modules = code->width;
    // 21 modules with a margin of 4 and 3 pixels each give (21 + 8) * 3 = 87.
    const int side = (modules + 2 * margin) * pixelSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Only the lowest bit tells dark from light; the other bits hold the library's own
            // marks.
            if (!(code->data[y * modules + x] & 1))
                continue;
            for (int dy = 0; dy < pixelSize; ++dy) {
                // The cast relies on Format_RGB32, where each pixel is one QRgb.
                QRgb *line = reinterpret_cast<QRgb *>(image.scanLine((y + margin) * pixelSize + dy));
                for (int dx = 0; dx < pixelSize; ++dx)
                    line[(x + margin) * pixelSize + dx] = qRgb(0, 0, 0);
            }
        }
    }
    return image;
}

} // namespace QrImage
