#include "XlsxWriter.h"

#include "ReportFormat.h"
#include "ZipWriter.h"

#include <QHash>
#include <QXmlStreamWriter>
#include <map>
#include <tuple>

namespace XlsxWriter {

namespace {

const QDate SerialZero(1899, 12, 30); // day 0 of the workbook's dates

QString moneyText(Currency c)
{
    QString t = c.toString(4);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString serialOf(const QDateTime &dt)
{
    const qint64 days = SerialZero.daysTo(dt.date());
    const int seconds = dt.time().msecsSinceStartOfDay() / 1000;
    if (seconds == 0)
        return QString::number(days);
    return QString::number(double(days) + seconds / 86400.0, 'g', 15);
}

// Characters a workbook's XML may carry: tabs and line breaks, no other controls.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n')
            out += c;
    }
    return out;
}

struct Style
{
    bool bold = false;
    QRgb color = 0xFF000000;
    bool centred = false;
    QString format; // empty: general
    auto key() const { return std::tuple(bold, color, centred, format); }
    bool operator<(const Style &o) const { return key() < o.key(); }
};

class Styles
{
public:
    int index(const Style &s)
    {
        auto it = m_index.find(s);
        if (it != m_index.end())
            return it->second;
        const int i = int(m_styles.size()) + 1; // style 0 is the workbook's default
        m_styles.push_back(s);
        m_index.emplace(s, i);
        return i;
    }

    QByteArray xml() const
    {
        std::map<QString, int> formats;
        std::map<std::pair<bool, QRgb>, int> fonts{{{false, 0xFF000000}, 0}};
        std::vector<std::pair<bool, QRgb>> fontList{{false, 0xFF000000}};
        for (const Style &s : m_styles) {
            if (!s.format.isEmpty() && !formats.count(s.format))
                formats.emplace(s.format, 164 + int(formats.size()));
            if (!fonts.count({s.bold, s.color})) {
                fonts.emplace(std::pair{s.bold, s.color}, int(fontList.size()));
                fontList.push_back({s.bold, s.color});
            }
        }
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument(QStringLiteral("1.0"), true);
        w.writeStartElement(QStringLiteral("styleSheet"));
        w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
        if (!formats.empty()) {
            w.writeStartElement(QStringLiteral("numFmts"));
            w.writeAttribute(QStringLiteral("count"), QString::number(formats.size()));
            std::vector<std::pair<int, QString>> byId;
            for (const auto &[code, id] : formats)
                byId.push_back({id, code});
            std::sort(byId.begin(), byId.end());
            for (const auto &[id, code] : byId) {
                w.writeEmptyElement(QStringLiteral("numFmt"));
                w.writeAttribute(QStringLiteral("numFmtId"), QString::number(id));
                w.writeAttribute(QStringLiteral("formatCode"), code);
            }
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("fonts"));
        w.writeAttribute(QStringLiteral("count"), QString::number(fontList.size()));
        for (const auto &[bold, color] : fontList) {
            w.writeStartElement(QStringLiteral("font"));
            if (bold)
                w.writeEmptyElement(QStringLiteral("b"));
            w.writeEmptyElement(QStringLiteral("sz"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("10"));
            w.writeEmptyElement(QStringLiteral("color"));
            w.writeAttribute(QStringLiteral("rgb"), QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper());
            w.writeEmptyElement(QStringLiteral("name"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("Arial"));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("fills"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
        for (const char *pattern : {"none", "gray125"}) {
            w.writeStartElement(QStringLiteral("fill"));
            w.writeEmptyElement(QStringLiteral("patternFill"));
            w.writeAttribute(QStringLiteral("patternType"), QLatin1String(pattern));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("borders"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        w.writeEmptyElement(QStringLiteral("border"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("cellStyleXfs"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        w.writeEmptyElement(QStringLiteral("xf"));
        w.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("cellXfs"));
        w.writeAttribute(QStringLiteral("count"), QString::number(m_styles.size() + 1));
        auto xf = [&](int numFmt, int font, bool centred) {
            w.writeStartElement(QStringLiteral("xf"));
            w.writeAttribute(QStringLiteral("numFmtId"), QString::number(numFmt));
            w.writeAttribute(QStringLiteral("fontId"), QString::number(font));
            w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
            if (numFmt)
                w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
            if (font)
                w.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
            if (centred) {
                w.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
                w.writeEmptyElement(QStringLiteral("alignment"));
                w.writeAttribute(QStringLiteral("horizontal"), QStringLiteral("center"));
            }
            w.writeEndElement();
        };
        xf(0, 0, false);
        for (const Style &s : m_styles)
            xf(s.format.isEmpty() ? 0 : formats.at(s.format), fonts.at({s.bold, s.color}), s.centred);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("cellStyles"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        w.writeEmptyElement(QStringLiteral("cellStyle"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
        w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

private:
    std::vector<Style> m_styles;
    std::map<Style, int> m_index;
};

class SharedStrings
{
public:
    int index(const QString &text)
    {
        ++m_uses;
        auto it = m_index.constFind(text);
        if (it != m_index.constEnd())
            return *it;
        const int i = int(m_strings.size());
        m_strings << text;
        m_index.insert(text, i);
        return i;
    }

    QByteArray xml() const
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument(QStringLiteral("1.0"), true);
        w.writeStartElement(QStringLiteral("sst"));
        w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
        w.writeAttribute(QStringLiteral("count"), QString::number(m_uses));
        w.writeAttribute(QStringLiteral("uniqueCount"), QString::number(m_strings.size()));
        for (const QString &s : m_strings) {
            w.writeStartElement(QStringLiteral("si"));
            w.writeStartElement(QStringLiteral("t"));
            if (s != s.trimmed())
                w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            w.writeCharacters(s);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

private:
    QStringList m_strings;
    QHash<QString, int> m_index;
    int m_uses = 0;
};

// A name a workbook accepts for a sheet: at most 31 characters, none of []:*?/\.
QString sheetName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20)
            out += c;
    }
    out = out.trimmed().left(31).trimmed();
    if (out.startsWith(u'\''))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("Report") : out;
}

QByteArray worksheet(const ReportSheet::Sheet &sheet, Styles &styles, SharedStrings &strings)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("worksheet"));
    w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    w.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"), QStringLiteral("r"));
    w.writeStartElement(QStringLiteral("sheetViews"));
    w.writeEmptyElement(QStringLiteral("sheetView"));
    if (sheet.rightToLeft)
        w.writeAttribute(QStringLiteral("rightToLeft"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
    w.writeEndElement();
    if (!sheet.columnWidths.empty()) {
        w.writeStartElement(QStringLiteral("cols"));
        for (size_t c = 0; c < sheet.columnWidths.size(); ++c) {
            w.writeEmptyElement(QStringLiteral("col"));
            w.writeAttribute(QStringLiteral("min"), QString::number(c + 1));
            w.writeAttribute(QStringLiteral("max"), QString::number(c + 1));
            // About 1.9 mm to a character of the default font.
            w.writeAttribute(QStringLiteral("width"), QString::number(sheet.columnWidths[c] / 1.9 + 1, 'f', 2));
            w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        }
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("sheetData"));
    QStringList merges;
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const QString rowNumber = QString::number(r + 1);
        w.writeStartElement(QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), rowNumber);
        for (const ReportSheet::Cell &cell : sheet.rows[r].cells) {
            const QString ref = columnName(cell.column) + rowNumber;
            if (cell.span > 1)
                merges << ref + u':' + columnName(cell.column + cell.span - 1) + rowNumber;
            const CellContent content = contentOf(cell);
            Style style;
            style.bold = cell.bold;
            style.color = cell.color.rgb() | 0xFF000000;
            style.centred = cell.centred;
            style.format = content.numberFormat;
            const int s = styles.index(style);
            w.writeStartElement(QStringLiteral("c"));
            w.writeAttribute(QStringLiteral("r"), ref);
            w.writeAttribute(QStringLiteral("s"), QString::number(s));
            if (content.number.isEmpty()) {
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
                w.writeTextElement(QStringLiteral("v"), QString::number(strings.index(xmlSafe(cell.text))));
            } else {
                w.writeTextElement(QStringLiteral("v"), content.number);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    if (!merges.isEmpty()) {
        w.writeStartElement(QStringLiteral("mergeCells"));
        w.writeAttribute(QStringLiteral("count"), QString::number(merges.size()));
        for (const QString &m : merges) {
            w.writeEmptyElement(QStringLiteral("mergeCell"));
            w.writeAttribute(QStringLiteral("ref"), m);
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray xmlDeclaration()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

QByteArray workbookXml(const QString &name)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("workbook"));
    w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    w.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"), QStringLiteral("r"));
    w.writeStartElement(QStringLiteral("bookViews"));
    w.writeEmptyElement(QStringLiteral("workbookView"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("sheets"));
    w.writeEmptyElement(QStringLiteral("sheet"));
    w.writeAttribute(QStringLiteral("name"), sheetName(name));
    w.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("r:id"), QStringLiteral("rId1"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace

QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString numberFormat(const QString &reportPattern)
{
    const ReportFormat::NumberPattern p = ReportFormat::numberPattern(reportPattern);
    QString out = p.grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (p.maxDecimals > 0)
        out += u'.' + QString(p.minDecimals, u'0') + QString(p.maxDecimals - p.minDecimals, u'#');
    return out;
}

QString dateFormat(const QString &reportPattern)
{
    QString out;
    qsizetype i = 0;
    const QString &p = reportPattern;
    auto at = [&](const char *tok) { return p.mid(i, qsizetype(qstrlen(tok))).compare(QLatin1String(tok), Qt::CaseInsensitive) == 0; };
    while (i < p.size()) {
        const QChar c = p[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = p.indexOf(c, i + 1);
            QString literal = p.mid(i + 1, (end < 0 ? p.size() : end) - i - 1);
            literal.replace(u'"', QString());
            out += u'"' + literal + u'"';
            i = end < 0 ? p.size() : end + 1;
            continue;
        }
        if (at("ampm")) { out += QStringLiteral("AM/PM"); i += 4; continue; }
        if (at("nn")) { out += QStringLiteral("mm"); i += 2; continue; }
        if (at("n")) { out += u'm'; i += 1; continue; }
        const QChar lower = c.toLower();
        if (QStringLiteral("dmyhs").contains(lower))
            out += lower;
        else if (QStringLiteral(" /-:.,").contains(c))
            out += c;
        else
            out += u'\\' + QString(c);
        ++i;
    }
    return out;
}

CellContent contentOf(const ReportSheet::Cell &cell)
{
    if (!cell.value)
        return {};
    const ReportValue &v = *cell.value;
    if (!cell.format.isEmpty() && ReportFormat::isDatePattern(cell.format)) {
        const QDateTime dt = ReportFormat::dateTimeOf(v, cell.format);
        if (!dt.isValid())
            return {};
        return {serialOf(dt), dateFormat(cell.format)};
    }
    switch (v.type()) {
    case ReportValue::Type::Money:
        return {moneyText(v.toMoney()), cell.format.isEmpty() ? QString() : numberFormat(cell.format)};
    case ReportValue::Type::Int:
        return {QString::number(v.toInt()), cell.format.isEmpty() ? QString() : numberFormat(cell.format)};
    case ReportValue::Type::Float:
        if (!qIsFinite(v.toDouble()))
            return {};
        return {QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest), cell.format.isEmpty() ? QString() : numberFormat(cell.format)};
    case ReportValue::Type::Date:
        return {serialOf(v.toDate().startOfDay()), QStringLiteral("yyyy-mm-dd")};
    case ReportValue::Type::DateTime:
        return {serialOf(v.toDateTime()), QStringLiteral("yyyy-mm-dd hh:mm:ss")};
    default:
        return {};
    }
}

QByteArray workbook(const ReportSheet::Sheet &sheet)
{
    Styles styles;
    SharedStrings strings;
    const QByteArray sheetXml = worksheet(sheet, styles, strings);

    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), xmlDeclaration() +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>");
    zip.add(QStringLiteral("_rels/.rels"), xmlDeclaration() +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>");
    zip.add(QStringLiteral("xl/workbook.xml"), workbookXml(sheet.name));
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), xmlDeclaration() +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "</Relationships>");
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml);
    zip.add(QStringLiteral("xl/styles.xml"), styles.xml());
    zip.add(QStringLiteral("xl/sharedStrings.xml"), strings.xml());
    return zip.archive();
}

} // namespace XlsxWriter
