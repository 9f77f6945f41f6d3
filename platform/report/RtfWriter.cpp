#include "RtfWriter.h"

#include "PageLines.h"

#include <QBuffer>
#include <QColor>

namespace RtfWriter {

namespace {

constexpr double TwipsPerMm = 1440 / 25.4;

int twips(double mm)
{
    return int(std::lround(mm * TwipsPerMm));
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

class Tables
{
public:
    int font(const QString &family)
    {
        const qsizetype i = m_fonts.indexOf(family);
        if (i >= 0)
            return int(i);
        m_fonts << family;
        return int(m_fonts.size() - 1);
    }

    int color(const QColor &c)
    {
        const QRgb rgb = c.isValid() ? c.rgb() & 0xFFFFFF : 0;
        const qsizetype i = m_colors.indexOf(rgb);
        if (i >= 0)
            return int(i) + 1; // entry 0 is the automatic colour
        m_colors << rgb;
        return int(m_colors.size());
    }

    QByteArray header() const
    {
        QByteArray out = "{\\fonttbl";
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + number(i) + "\\fnil\\fcharset0 " + escaped(m_fonts[i]) + ";}";
        out += "}\n{\\colortbl;";
        for (QRgb c : m_colors)
            out += "\\red" + number(qRed(c)) + "\\green" + number(qGreen(c)) + "\\blue" + number(qBlue(c)) + ';';
        out += "}\n";
        return out;
    }

private:
    QStringList m_fonts;
    QList<QRgb> m_colors;
};

// The run of one text: its font, size, weight, slant and colour.
QByteArray run(const PageItem &item, Tables &tables)
{
    const QByteArray f = number(tables.font(item.font.family));
    const QByteArray size = number(std::max(2, int(std::lround(item.font.size * 2))));
    QByteArray out = "{";
    out += item.rightToLeft ? "\\rtlch" : "\\ltrch";
    out += "\\f" + f + "\\af" + f + "\\fs" + size + "\\afs" + size;
    if (item.font.bold)
        out += "\\b\\ab";
    if (item.font.italic)
        out += "\\i\\ai";
    out += "\\cf" + number(tables.color(item.color)) + ' ';
    out += escaped(item.text);
    out += '}';
    return out;
}

QByteArray paragraphStart(const PageItem &item, bool inTable)
{
    QByteArray out = "\\pard\\plain";
    if (inTable)
        out += "\\intbl";
    out += item.rightToLeft ? "\\rtlpar" : "\\ltrpar";
    switch (item.align) {
    case ReportObject::HAlign::Left: out += "\\ql"; break;
    case ReportObject::HAlign::Right: out += "\\qr"; break;
    case ReportObject::HAlign::Center: out += "\\qc"; break;
    }
    return out;
}

QByteArray picture(const PageItem &item)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (item.image.isNull() || !item.image.save(&buffer, "PNG"))
        return {};
    QSizeF size = item.rect.normalized().size();
    if (item.keepAspect && item.image.width() > 0 && item.image.height() > 0) {
        const QSizeF fitted = QSizeF(item.image.size()).scaled(size, Qt::KeepAspectRatio);
        size = fitted;
    }
    QByteArray out = "{\\pict\\pngblip\\picw" + number(item.image.width()) + "\\pich" + number(item.image.height());
    out += "\\picwgoal" + number(twips(size.width())) + "\\pichgoal" + number(twips(size.height())) + '\n';
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    out += '}';
    return out;
}

QByteArray checkBox(const PageItem &item)
{
    return escaped(QString(QChar(item.checked ? 0x2612 : 0x2610)));
}

QByteArray cellBorders(const PageItem &item)
{
    static const char *const sides[4] = {"\\clbrdrl", "\\clbrdrt", "\\clbrdrr", "\\clbrdrb"};
    QByteArray out;
    for (int s = 0; s < 4; ++s) {
        if (item.border[s])
            out += QByteArray(sides[s]) + "\\brdrs\\brdrw" + number(std::max(1, twips(item.lineWidth)));
    }
    return out;
}

class Document
{
public:
    explicit Document(const PreparedReport &report) : m_report(report) {}

    QByteArray build()
    {
        // The page margins: as far as the nearest item stands from an edge, 10 mm at most.
        for (const PreparedPage &pg : m_report.pages) {
            for (const PageItem &i : pg.items) {
                const QRectF r = i.rect.normalized();
                m_margin = std::clamp(std::min({m_margin, r.left(), pg.size.width() - r.right()}), 0.0, 10.0);
            }
        }
        for (size_t p = 0; p < m_report.pages.size(); ++p) {
            if (p > 0)
                m_body += "\\page\n";
            page(m_report.pages[p], p == 0);
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
        out += m_tables.header();
        out += m_sectionFormat;
        out += m_body;
        out += "}\n";
        return out;
    }

private:
    bool rtl() const { return m_report.rightToLeft; }

    void page(const PreparedPage &pg, bool first)
    {
        const double Margin = m_margin;
        if (first) {
            const bool landscape = pg.size.width() > pg.size.height();
            m_sectionFormat = "\\paperw" + number(twips(pg.size.width())) + "\\paperh" + number(twips(pg.size.height()));
            m_sectionFormat += "\\margl" + number(twips(Margin)) + "\\margr" + number(twips(Margin)) + "\\margt" +
                number(twips(Margin)) + "\\margb" + number(twips(Margin));
            if (landscape)
                m_sectionFormat += "\\landscape";
            m_sectionFormat += rtl() ? "\\rtlsect\n" : "\\ltrsect\n";
        }
        const auto keep = [](const PageItem &i) {
            switch (i.kind) {
            case PageItem::Kind::Text: return !i.text.isEmpty();
            case PageItem::Kind::Image: return !i.image.isNull();
            case PageItem::Kind::CheckBox: return true;
            default: return false;
            }
        };
        double lastBottom = Margin;
        for (const PageLines::Line &line : PageLines::lines(pg, rtl(), keep)) {
            const int before = std::max(0, twips(line.top - lastBottom));
            lastBottom = line.bottom;
            if (line.items.size() == 1)
                paragraph(*line.items.front(), pg, before);
            else
                tableRow(line, pg, before);
        }
    }

    QByteArray content(const PageItem &item)
    {
        switch (item.kind) {
        case PageItem::Kind::Image: return picture(item);
        case PageItem::Kind::CheckBox: return checkBox(item);
        default: return run(item, m_tables);
        }
    }

    void paragraph(const PageItem &item, const PreparedPage &pg, int spaceBefore)
    {
        PageItem placed = item;
        if (item.kind != PageItem::Kind::Text) {
            // A picture or box alone on its line keeps its side of the page.
            const QRectF r = item.rect.normalized();
            const double middle = r.center().x();
            const double third = pg.size.width() / 3;
            placed.align = middle < third ? ReportObject::HAlign::Left
                : middle > 2 * third ? ReportObject::HAlign::Right : ReportObject::HAlign::Center;
        }
        m_body += paragraphStart(placed, false) + "\\sb" + number(spaceBefore) + ' ' + content(item) + "\\par\n";
    }

    void tableRow(const PageLines::Line &line, const PreparedPage &pg, int spaceBefore)
    {
        const double Margin = m_margin;
        // A gap above the row: an empty paragraph of that height.
        if (spaceBefore > twips(2))
            m_body += "\\pard\\plain\\sl-" + number(spaceBefore) + "\\slmult0\\fs2\\par\n";
        QByteArray definition = "\\trowd\\trgaph28\\trleft0";
        definition += rtl() ? "\\rtlrow" : "\\ltrrow";
        QByteArray cells;
        double at = Margin; // reading position, millimetres from the reading edge
        for (const PageItem *i : line.items) {
            const double start = PageLines::startOf(*i, pg, rtl());
            const double end = std::max(PageLines::endOf(*i, pg, rtl()), start + 1);
            if (start > at + 0.5) {
                // The gap before the text: an empty cell.
                definition += "\\cellx" + number(twips(start - Margin));
                cells += "\\pard\\plain\\intbl\\cell\n";
            }
            definition += cellBorders(*i);
            if (i->fill.isValid())
                definition += "\\clcbpat" + number(m_tables.color(i->fill));
            at = std::max(end, at + 1);
            definition += "\\cellx" + number(twips(at - Margin));
            cells += paragraphStart(*i, true) + ' ' + content(*i) + "\\cell\n";
        }
        m_body += definition + '\n' + cells + "\\row\n";
    }

    const PreparedReport &m_report;
    Tables m_tables;
    QByteArray m_sectionFormat;
    QByteArray m_body;
    double m_margin = 10; // millimetres
};

} // namespace

QByteArray escaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r') {
            continue;
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray document(const PreparedReport &report)
{
    return Document(report).build();
}

} // namespace RtfWriter
