/*
 * Substitutes Unicode marks for symbol letters when the symbol font cannot be drawn.
 * DrawableSymbolText asks SymbolFontMissing first and passes font and text through unless it says
 * yes. Otherwise it pairs the converted text with a plain font.
 */
#include "SymbolFont.h"

#include <QFontInfo>
#include <QGuiApplication>

namespace {

const QString kWingdings2 = QStringLiteral("Wingdings 2");

bool hasTable(const QString &family)
{
    return family.compare(kWingdings2, Qt::CaseInsensitive) == 0;
}

QChar wingdings2Twin(QChar c)
{
    switch (c.unicode()) {
    case u'P':
        return QChar(0x2714); // heavy check mark
    case u'O':
        return QChar(0x2718); // heavy ballot x
    default:
        return c;
    }
}

} // namespace

QString SymbolTextAsUnicode(const QString &family, const QString &text)
{
    if (!hasTable(family))
        return text;
    QString out = text;
    for (QChar &c : out)
        c = wingdings2Twin(c);
    return out;
}

bool SymbolFontMissing(const QFont &font)
{
    // QFontInfo reports the family really matched, so a different name there means Qt substituted
    // another font.
    return hasTable(font.family()) && !hasTable(QFontInfo(font).family());
}

DrawableText DrawableSymbolText(const QFont &font, const QString &text)
{
    if (!SymbolFontMissing(font))
        return {font, text};
    QFont plain = QGuiApplication::font();
    // A QFont's size is set in points or in pixels, and the unused one reads -1.
    if (font.pointSizeF() > 0)
        plain.setPointSizeF(font.pointSizeF());
    else if (font.pixelSize() > 0)
        plain.setPixelSize(font.pixelSize());
    plain.setWeight(font.weight());
    return {plain, SymbolTextAsUnicode(font.family(), text)};
}
