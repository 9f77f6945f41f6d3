// The cell texts of a data grid laid out once. Finding a text's fonts and
// shaping its letters costs a grid's paint more than drawing the glyphs, and
// a grid paints the same few hundred texts again on every repaint, refresh
// and scroll back. A grid keeps the lines it wrote last, up to a fixed number,
// by font, reading direction and text, and draws them where and as
// QPainter::drawText with a rectangle draws them, pixel for pixel. Widgets'
// painting only: the GUI thread, like the grid that owns the cache.
#pragma once

#include <QCache>
#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;

// One line of text laid out as QPainter::drawText lays out the text of a
// rectangle with absolute alignment and no wrapping.
class GridTextLine
{
public:
    GridTextLine(const QString &text, const QFont &font, Qt::LayoutDirection direction);

    // The width QFontMetrics::horizontalAdvance gives for the text.
    int advance() const;
    // Draws the line as painter.drawText(rect, alignment | Qt::AlignAbsolute,
    // text) does, for one of Qt::AlignLeft, AlignRight and AlignHCenter with
    // Qt::AlignTop or Qt::AlignVCenter: clipped to the rectangle when the text
    // does not fit in it, with the painter's pen.
    void draw(QPainter &painter, const QRect &rect, Qt::Alignment alignment) const;

private:
    QTextLayout m_layout;
    qreal m_width = 0; // the advance and a last glyph's overhang past it
    qreal m_height = 0; // ascent and descent of the line's fonts
    qreal m_lineAdvance = 0; // the glyphs' advances, trailing spaces included
    // The metrics' width, measured in the text's own direction: kept from the
    // layout when that is the painter's, else measured on first asking.
    mutable int m_measured = -1;
};

class GridTextCache
{
public:
    // A line takes about 2 KB; the default keeps two pages of a wide grid.
    explicit GridTextCache(int maxLines = 1024);

    // The line of `text` for the painter's font and layout direction, laid
    // out here on first use; valid until the next call. Null for a text that
    // drawText would not draw as one plain line (line breaks, tabs, carriage
    // returns, length variants), for an empty text, a decorated font
    // (underline, overline, strike-out), a painter without a device and off
    // the GUI thread: the caller draws those with QPainter::drawText.
    const GridTextLine *line(const QPainter &painter, const QString &text);
    // How many lines are kept.
    qsizetype size() const { return m_lines.size(); }

private:
    struct Key
    {
        QFont font;
        int dpi;
        Qt::LayoutDirection direction;
        QString text;
        bool operator==(const Key &other) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed);

    QCache<Key, GridTextLine> m_lines;
};
