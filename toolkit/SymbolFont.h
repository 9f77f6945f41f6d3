// Screens mark Boolean cells with letters of the "Wingdings 2" symbol font:
// "P" is a check mark and "O" a cross. Where that font is not installed the
// letters would show as plain letters, so cells are drawn with the letters'
// Unicode twins in an ordinary font instead.
#pragma once

#include <QFont>
#include <QString>

// The text as the symbol family shows it, in Unicode; a family without a
// table, or a character without a twin, is answered unchanged.
QString SymbolTextAsUnicode(const QString &family, const QString &text);

// True when the font names a symbol family with a table that this machine
// cannot draw.
bool SymbolFontMissing(const QFont &font);

// The font and text to draw `text` with: unchanged while the symbol font is
// installed, else the twins in the application's font at the same size and
// weight.
struct DrawableText
{
    QFont font;
    QString text;
};
DrawableText DrawableSymbolText(const QFont &font, const QString &text);
