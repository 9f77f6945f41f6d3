#include "GridTextCache.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QThread>

namespace {

// What drawText turns into something else than one plain line of the text.
bool drawnAsOneLine(const QString &text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\t':
        case 0x9c: // length variants
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace

GridTextLine::GridTextLine(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    // The options drawText gives a text without wrapping: the painter's
    // direction, the alignment left to the caller, trailing spaces counted.
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setText(text);
    m_layout.setFont(font);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    m_layout.endLayout();
    m_width = line.naturalTextWidth();
    m_height = line.ascent() + line.descent();
    m_lineAdvance = line.horizontalAdvance();
    const Qt::LayoutDirection own = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (direction == own || direction == Qt::LayoutDirectionAuto)
        m_measured = qRound(m_lineAdvance);
}

int GridTextLine::advance() const
{
    // QFontMetrics lays the text out in its own direction, which mirrors
    // brackets and orders runs differently from the painter's.
    if (m_measured < 0)
        m_measured = QFontMetrics(m_layout.font()).horizontalAdvance(m_layout.text());
    return m_measured;
}

void GridTextLine::draw(QPainter &painter, const QRect &rect, Qt::Alignment alignment) const
{
    if (painter.pen().style() == Qt::NoPen)
        return;
    const QRectF r(rect);
    const qreal yoff = alignment & Qt::AlignVCenter ? (r.height() - m_height) / 2 : 0;
    // drawText places the text's bounds by its natural width and the line by
    // its advance; it clips only when the bounds leave the rectangle.
    qreal boundsOff = 0;
    qreal lineOff = 0;
    if (alignment & Qt::AlignRight) {
        boundsOff = r.width() - m_width;
        lineOff = r.width() - m_lineAdvance;
    } else if (alignment & Qt::AlignHCenter) {
        boundsOff = (r.width() - m_width) / 2;
        lineOff = (r.width() - m_lineAdvance) / 2;
    }
    const bool clip = !r.contains(QRectF(r.x() + boundsOff, r.y() + yoff, m_width, m_height));
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    m_layout.lineAt(0).draw(&painter, QPointF(r.x() + lineOff, r.y() + yoff));
    if (clip)
        painter.restore();
}

GridTextCache::GridTextCache(int maxLines) : m_lines(std::max(maxLines, 1)) {}

size_t qHash(const GridTextCache::Key &key, size_t seed)
{
    return qHashMulti(seed, key.font, key.dpi, int(key.direction), key.text);
}

const GridTextLine *GridTextCache::line(const QPainter &painter, const QString &text)
{
    const QFont &font = painter.font();
    if (text.isEmpty() || !painter.device() || font.underline() || font.overline() || font.strikeOut()
        || !drawnAsOneLine(text) || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    const Key key{font, painter.device()->logicalDpiY(), painter.layoutDirection(), text};
    if (GridTextLine *line = m_lines.object(key))
        return line;
    auto *line = new GridTextLine(text, font, key.direction);
    m_lines.insert(key, line);
    return line;
}
