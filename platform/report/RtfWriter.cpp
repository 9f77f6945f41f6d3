#include "RtfWriter.h"

#include "PageLines.h"
#include "ReportOutput.h"

#include <QBuffer>
#include <QColor>
#include <map>

namespace RtfWriter {

namespace {

constexpr double TwipsPerMm = 1440 / 25.4;
constexpr double EmuPerMm = 36000; // drawing objects' line widths
constexpr double ChartPixelsPerMm = 8; // about 200 dots an inch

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
    const QByteArray f = number(tables.font(item.style->font.family));
    const QByteArray size = number(std::max(2, int(std::lround(item.style->font.size * 2))));
    QByteArray out = "{";
    out += item.style->rightToLeft ? "\\rtlch" : "\\ltrch";
    out += "\\f" + f + "\\af" + f + "\\fs" + size + "\\afs" + size;
    if (item.style->font.bold)
        out += "\\b\\ab";
    if (item.style->font.italic)
        out += "\\i\\ai";
    out += "\\cf" + number(tables.color(item.style->color)) + ' ';
    out += escaped(item.text);
    out += '}';
    return out;
}

QByteArray paragraphStart(const PageItem &item, bool inTable)
{
    QByteArray out = "\\pard\\plain";
    if (inTable)
        out += "\\intbl";
    out += item.style->rightToLeft ? "\\rtlpar" : "\\ltrpar";
    switch (item.style->align) {
    case ReportObject::HAlign::Left:
        out += "\\ql";
        break;
    case ReportObject::HAlign::Right:
        out += "\\qr";
        break;
    case ReportObject::HAlign::Center:
        out += "\\qc";
        break;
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
        if (item.style->border[s])
            out += QByteArray(sides[s]) + "\\brdrs\\brdrw" + number(std::max(1, twips(item.style->lineWidth)));
    }
    return out;
}

// A chart's parts (axis, bars, labels, values) drawn as one picture where
// the chart stood; other items as they are.
PreparedPage withChartsAsPictures(const PreparedPage &pg)
{
    PreparedPage out;
    out.size = pg.size;
    std::map<int, size_t> pictureOf; // chart number -> index in out.items
    std::map<int, std::vector<const PageItem *>> parts;
    for (const PageItem &i : pg.items) {
        if (i.chart == 0) {
            out.items.push_back(i);
            continue;
        }
        if (!pictureOf.count(i.chart)) {
            pictureOf[i.chart] = out.items.size();
            PageItem picture;
            picture.kind = PageItem::Kind::Image;
            picture.name = i.name;
            picture.band = i.band;
            picture.rect = i.rect.normalized();
            out.items.push_back(picture);
        }
        PageItem &picture = out.items[pictureOf[i.chart]];
        picture.rect = picture.rect.united(i.rect.normalized());
        parts[i.chart].push_back(&i);
    }
    for (const auto &[chart, index] : pictureOf) {
        PageItem &picture = out.items[index];
        PreparedPage drawing;
        drawing.size = picture.rect.size();
        for (const PageItem *part : parts[chart]) {
            drawing.items.push_back(*part);
            drawing.items.back().rect.translate(-picture.rect.topLeft());
        }
        picture.image = ReportOutput::pageImage(drawing, ChartPixelsPerMm);
    }
    return out;
}

// A line or frame of the page as the drawing objects of a word processor,
// in millimetres of the page.
struct Shape
{
    enum Type { Rectangle = 1, Line = 20 };
    Type type = Line;
    QRectF rect;
    bool flipH = false; // a line from the bottom left to the top right
    QColor line; // invalid: not stroked
    double lineWidth = 0.2;
    QColor fill; // invalid: not filled
};

std::vector<Shape> shapesOf(const PageItem &item)
{
    std::vector<Shape> out;
    if (item.kind == PageItem::Kind::Line) {
        Shape s;
        s.rect = item.rect.normalized();
        const double w = item.rect.width(), h = item.rect.height();
        s.flipH = w != 0 && h != 0 && (w < 0) != (h < 0);
        s.line = item.style->lineColor;
        s.lineWidth = item.style->lineWidth;
        out.push_back(s);
        return out;
    }
    if (item.kind != PageItem::Kind::Rect)
        return out;
    const QRectF r = item.rect.normalized();
    const bool all = item.style->border[0] && item.style->border[1] && item.style->border[2] && item.style->border[3];
    if (all || item.style->fill.isValid()) {
        Shape s;
        s.type = Shape::Rectangle;
        s.rect = r;
        if (all)
            s.line = item.style->lineColor;
        s.lineWidth = item.style->lineWidth;
        s.fill = item.style->fill;
        out.push_back(s);
    }
    if (!all) {
        // Some sides only: each a line.
        const QLineF sides[4] = {{r.topLeft(), r.bottomLeft()},
                                 {r.topLeft(), r.topRight()},
                                 {r.topRight(), r.bottomRight()},
                                 {r.bottomLeft(), r.bottomRight()}};
        for (int i = 0; i < 4; ++i) {
            if (!item.style->border[i])
                continue;
            Shape s;
            s.rect = QRectF(sides[i].p1(), sides[i].p2());
            s.line = item.style->lineColor;
            s.lineWidth = item.style->lineWidth;
            out.push_back(s);
        }
    }
    return out;
}

// Colours of drawing objects: blue, green and red in one number.
QByteArray shapeColor(const QColor &c)
{
    return number(qint64(c.blue()) << 16 | c.green() << 8 | c.red());
}

QByteArray property(const char *name, const QByteArray &value)
{
    return QByteArray("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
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
            // The break in a paragraph of its own (1 point high): in the
            // paragraph of a page's first line, a table cell's, it would push
            // that cell's text down.
            if (p > 0)
                m_body += "\\pard\\plain\\sl-20\\slmult0\\fs2\\page\\par\n";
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
            m_sectionFormat =
                "\\paperw" + number(twips(pg.size.width())) + "\\paperh" + number(twips(pg.size.height()));
            // Half the bottom margin: room for a word processor whose lines run
            // a little taller, so a page's last line (its page number) does not
            // spill onto a page of its own.
            m_sectionFormat += "\\margl" + number(twips(Margin)) + "\\margr" + number(twips(Margin)) + "\\margt"
                               + number(twips(Margin)) + "\\margb" + number(twips(Margin / 2));
            if (landscape)
                m_sectionFormat += "\\landscape";
            m_sectionFormat += rtl() ? "\\rtlsect\n" : "\\ltrsect\n";
        }
        const PreparedPage flat = withChartsAsPictures(pg);
        const auto keep = [](const PageItem &i) {
            switch (i.kind) {
            case PageItem::Kind::Text:
                return !i.text.isEmpty();
            case PageItem::Kind::Image:
                return !i.image.isNull();
            case PageItem::Kind::CheckBox:
                return true;
            default:
                return false;
            }
        };
        const std::vector<PageLines::Line> lines = PageLines::lines(flat, rtl(), keep);
        // Lines and frames float over the text, each anchored to a paragraph
        // put just before the first line of text that ends below its top.
        std::vector<std::vector<Shape>> anchored(lines.size() + 1);
        for (const PageItem &i : flat.items) {
            for (const Shape &shape : shapesOf(i)) {
                size_t at = 0;
                while (at < lines.size() && lines[at].bottom <= shape.rect.top())
                    ++at;
                anchored[at].push_back(shape);
            }
        }
        double lastBottom = Margin;
        for (size_t l = 0; l < lines.size(); ++l) {
            const PageLines::Line &line = lines[l];
            int before = std::max(0, twips(line.top - lastBottom));
            if (!anchored[l].empty()) {
                anchor(anchored[l], lastBottom, before);
                before = 0;
            }
            lastBottom = line.bottom;
            if (line.items.size() == 1)
                paragraph(*line.items.front(), flat, before);
            else
                tableRow(line, flat, before);
        }
        if (!anchored.back().empty())
            anchor(anchored.back(), lastBottom, 0);
    }

    // A paragraph `height` twips high whose top stands `top` millimetres down
    // the page, holding the shapes.
    void anchor(const std::vector<Shape> &shapes, double top, int height)
    {
        m_body += "\\pard\\plain\\sl-" + number(std::max(height, 20)) + "\\slmult0\\fs2 ";
        for (const Shape &s : shapes) {
            const int y = twips(s.rect.top() - top);
            m_body += "{\\shp{\\*\\shpinst\\shpleft" + number(twips(s.rect.left())) + "\\shptop" + number(y)
                      + "\\shpright" + number(twips(s.rect.right())) + "\\shpbottom"
                      + number(y + twips(s.rect.height()))
                      + "\\shpfhdr0\\shpbxpage\\shpbypara\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz" + number(m_shapes)
                      + "\\shplid" + number(1025 + m_shapes);
            ++m_shapes;
            m_body += property("shapeType", number(s.type));
            m_body += property("posrelh", "1") + property("posrelv", "2");
            if (s.flipH)
                m_body += property("fFlipH", "1");
            m_body += property("fLine", s.line.isValid() ? "1" : "0");
            if (s.line.isValid()) {
                m_body += property("lineColor", shapeColor(s.line));
                m_body += property("lineWidth", number(std::max<qint64>(1, std::llround(s.lineWidth * EmuPerMm))));
            }
            m_body += property("fFilled", s.fill.isValid() ? "1" : "0");
            if (s.fill.isValid())
                m_body += property("fillColor", shapeColor(s.fill));
            m_body += property("fBehindDocument", "1");
            m_body += "}}";
        }
        m_body += "\\par\n";
    }

    QByteArray content(const PageItem &item)
    {
        switch (item.kind) {
        case PageItem::Kind::Image:
            return picture(item);
        case PageItem::Kind::CheckBox:
            return checkBox(item);
        default:
            return run(item, m_tables);
        }
    }

    void paragraph(const PageItem &item, const PreparedPage &pg, int spaceBefore)
    {
        PageItem placed = item;
        if (item.kind != PageItem::Kind::Text) {
            auto left = std::make_shared<PageStyle>(*item.style);
            left->align = ReportObject::HAlign::Left; // a picture or box from its left edge
            placed.style = std::move(left);
        }
        m_body += paragraphStart(placed, false) + indents(placed, pg) + lineHeight(item) + "\\sb" + number(spaceBefore)
                  + ' ' + content(item) + "\\par\n";
    }

    // A text of one line is as high as its box (at least as its font), so a
    // page of the document holds what the report's page did.
    static QByteArray lineHeight(const PageItem &item)
    {
        if (item.kind != PageItem::Kind::Text || item.style->wordWrap || item.text.contains(u'\n'))
            return {};
        const int font = int(std::lround(item.style->font.size * 20 * 1.2)); // points are 20 twips
        return "\\sl-" + number(std::max(twips(item.rect.normalized().height()), font)) + "\\slmult0";
    }

    // A text alone on its line stands where it stood: indented from the page's
    // margin to its box on the side it is aligned to (a centred text keeps its
    // centre). The other side stays open, so a word processor whose font runs
    // wider than the report's does not wrap it.
    QByteArray indents(const PageItem &item, const PreparedPage &pg) const
    {
        const QRectF r = item.rect.normalized();
        const double left = std::max(0.0, r.left() - m_margin);
        const double right = std::max(0.0, pg.size.width() - m_margin - r.right());
        double li = 0, ri = 0;
        switch (item.style->align) {
        case ReportObject::HAlign::Left:
            li = left;
            break;
        case ReportObject::HAlign::Right:
            ri = right;
            break;
        case ReportObject::HAlign::Center:
            li = std::max(0.0, left - right);
            ri = std::max(0.0, right - left);
            break;
        }
        QByteArray out;
        if (twips(li) > 0)
            out += "\\li" + number(twips(li));
        if (twips(ri) > 0)
            out += "\\ri" + number(twips(ri));
        return out;
    }

    void tableRow(const PageLines::Line &line, const PreparedPage &pg, int spaceBefore)
    {
        const double Margin = m_margin;
        // A gap above the row: an empty paragraph of that height.
        if (spaceBefore > twips(2))
            m_body += "\\pard\\plain\\sl-" + number(spaceBefore) + "\\slmult0\\fs2\\par\n";
        // The row as high as the report printed it, so the page holds as many
        // rows as the report's page did.
        QByteArray definition =
            "\\trowd\\trgaph28\\trleft0\\trrh-" + number(std::max(twips(line.bottom - line.top), 20));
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
            if (i->style->fill.isValid())
                definition += "\\clcbpat" + number(m_tables.color(i->style->fill));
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
    int m_shapes = 0;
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
