/*
 * Cuts a cell's text into lines and draws them one below another inside the cell. A line is drawn
 * from its cached layout when the cache can supply one and by the painter otherwise, at a position
 * worked out the same way for both.
 */
#include "GridText.h"

#include "GridTextCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <optional>

namespace {

bool isSeparator(QChar c)
{
    return c == u'\n' || c == u';' || c == u'|';
}

} // namespace

QStringList GridTextLines(const QString &text)
{
    QStringList lines;
    qsizetype at = 0;
    while (at < text.size()) {
        // At most one separator is skipped per pass and each pass adds a line, so ";a;;b;" gives
        // "a", "", "b" and "".
        if (isSeparator(text[at]))
            ++at;
        qsizetype end = at;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        lines << text.mid(at, end - at);
        at = end;
    }
    return lines;
}

void GridWriteText(QPainter &painter, const QRect &cell, int dx, int dy, const QString &text, TextAlignment alignment,
                   GridTextCache *cache)
{
    // Built only when the caller brings no cache, and dropped on return.
    std::optional<GridTextCache> ownLines;
    if (!cache)
        cache = &ownLines.emplace(16);
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    const QStringList texts = GridTextLines(text);
    for (qsizetype k = 0; k < texts.size(); ++k) {
        const GridTextLine *line = cache->line(painter, texts[k]);
        const int width = line ? line->advance() : metrics.horizontalAdvance(texts[k]);
        int x = cell.left() + dx;
        // A 30-pixel line in a 100-pixel cell starts at 67; dx has no effect here or when
        // centring.
        if (alignment == TextAlignment::RightJustify)
            x = cell.left() + cell.width() - width - 3;
        else if (alignment == TextAlignment::Center)
            x = cell.left() + cell.width() / 2 - width / 2;
        const int y = cell.top() + dy + int(k) * lineHeight;
        const QRect rect(x, y, width + 1, lineHeight);
        if (line)
            line->draw(painter, rect, Qt::AlignLeft | Qt::AlignTop);
        else
            painter.drawText(rect, int(Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute), texts[k]);
    }
    painter.restore();
}
