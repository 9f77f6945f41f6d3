/*
 * Reads exported workbooks and RTF documents back into plain values that tests can compare. For a
 * workbook, readWorkbook() unzips the package, checks its parts, and reads the styles and shared
 * strings before the sheet, because a cell refers to both by index. The RTF functions work
 * directly on the bytes: rtfText() walks the groups once, while rtfPictures() and rtfShapes() cut
 * out whole groups with groupAt() and pick numbers from them with wordValue(). textByUnrtf() gives
 * an outside program's reading of the same kind of file. Functions that return bool explain a
 * failure in `error`.
 */
#include "ExportReaders.h"

#include <QFile>
#include <QProcess>
#include <QTextDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cctype>
#include <cmath>
#include <zlib.h>

namespace testsupport {

namespace {

quint32 le32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// `size` is the unpacked size the archive states. The output buffer is exactly that large, so one
// inflate() call with Z_FINISH must reach the end of the stream; data that unpacks to more or less
// fails.
bool inflateRaw(const QByteArray &in, qsizetype size, QByteArray &out)
{
    out.resize(size);
    z_stream s{};
    // Negative window bits mean raw deflate data, without the zlib header and checksum, as ZIP
    // entries hold it.
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        return false;
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return rc == Z_STREAM_END && s.total_out == uLong(size);
}

// Column of a cell reference: "C7" is 2.
int columnOf(const QString &ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        // Base 26 with A as 1: "AA10" goes 1, then 1 * 26 + 1 = 27, and the result is 26. Capital
        // letters are expected.
        c = c * 26 + (ch.toLatin1() - 'A' + 1);
    }
    return c - 1;
}

// Rows count from 1 as in the reference, while columnOf() counts from 0: "C7" is row 7, column 2.
// A reference without digits gives 0.
int rowOf(const QString &ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return ref.mid(i).toInt();
}

// Three lists with the same index, a cell's style number. readStyles() adds to all of them for
// each xf, so checking one length covers the others.
struct Styles
{
    std::vector<QString> formatOfXf;
    std::vector<bool> boldOfXf;
    std::vector<QString> colorOfXf;
};

// One pass is enough because a stylesheet puts its number formats and fonts before cellXfs, which
// refers to them.
Styles readStyles(const QByteArray &xml)
{
    std::map<int, QString> formats{{0, QStringLiteral("General")}};
    std::vector<std::pair<bool, QString>> fonts;
    Styles s;
    QXmlStreamReader r(xml);
    // Elements named font and xf also occur in other sections of a stylesheet (dxfs,
    // cellStyleXfs). Counting those would shift the indexes.
    bool inFonts = false, inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        const auto name = r.name();
        if (r.isStartElement()) {
            if (name == QLatin1String("numFmt"))
                formats[r.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    r.attributes().value(QLatin1String("formatCode")).toString();
            else if (name == QLatin1String("fonts"))
                inFonts = true;
            else if (name == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inFonts && name == QLatin1String("font"))
                fonts.push_back({false, QStringLiteral("FF000000")});
            else if (inFonts && name == QLatin1String("b"))
                fonts.back().first = true;
            else if (inFonts && name == QLatin1String("color"))
                fonts.back().second = r.attributes().value(QLatin1String("rgb")).toString();
            else if (inCellXfs && name == QLatin1String("xf")) {
                const int f = r.attributes().value(QLatin1String("numFmtId")).toInt();
                const int font = r.attributes().value(QLatin1String("fontId")).toInt();
                // Built-in formats are not declared in the file, so an undeclared id 14 becomes
                // "builtin 14". Only 0 is known beforehand, as General.
                s.formatOfXf.push_back(formats.count(f) ? formats[f] : QStringLiteral("builtin %1").arg(f));
                s.boldOfXf.push_back(font < int(fonts.size()) && fonts[size_t(font)].first);
                s.colorOfXf.push_back(font < int(fonts.size()) ? fonts[size_t(font)].second : QString());
            }
        } else if (r.isEndElement()) {
            if (name == QLatin1String("fonts"))
                inFonts = false;
            else if (name == QLatin1String("cellXfs"))
                inCellXfs = false;
        }
    }
    return s;
}

QStringList readStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        // One entry per si, even an empty one, since cells refer to strings by position. A string
        // with formatted runs has several t elements, which are joined into that entry.
        if (r.isStartElement() && r.name() == QLatin1String("si"))
            out << QString();
        else if (r.isStartElement() && r.name() == QLatin1String("t"))
            out.back() += r.readElementText();
    }
    return out;
}

} // namespace

// Works from the central directory at the end of the archive, not from the local headers in
// sequence. On failure `entries` keeps what was read up to then; a repeated name keeps its last
// content.
bool unzip(const QByteArray &a, std::map<QString, QByteArray> &entries, QString &error)
{
    entries.clear();
    const qsizetype end = a.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The end record is at least 22 bytes long; its entry count and directory offset are read
    // below at 10 and 16.
    if (end < 0 || end + 22 > a.size()) {
        error = QStringLiteral("no end of central directory");
        return false;
    }
    const int count = le16(a, end + 10);
    qsizetype at = le32(a, end + 16);
    for (int n = 0; n < count; ++n) {
        if (at + 46 > a.size() || le32(a, at) != 0x02014b50) {
            error = QStringLiteral("bad central directory entry %1").arg(n);
            return false;
        }
        const int method = le16(a, at + 10);
        const quint32 crc = le32(a, at + 16);
        // Sizes and CRC come from the central directory, as a local header may leave them 0 when
        // they follow the data.
        const qsizetype packed = le32(a, at + 20), size = le32(a, at + 24);
        const int nameLength = le16(a, at + 28), extra = le16(a, at + 30), comment = le16(a, at + 32);
        const qsizetype local = le32(a, at + 42);
        const QString name = QString::fromUtf8(a.mid(at + 46, nameLength));
        // A name of 11 bytes without extra field or comment moves on by 57 bytes.
        at += 46 + nameLength + extra + comment;
        if (local + 30 > a.size() || le32(a, local) != 0x04034b50) {
            error = QStringLiteral("bad local header of %1").arg(name);
            return false;
        }
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the directory's, so the data's start is worked out from these.
        const qsizetype data = local + 30 + le16(a, local + 26) + le16(a, local + 28);
        const QByteArray stored = a.mid(data, packed);
        QByteArray content;
        if (method == 0)
            content = stored;
        else if (method != 8 || !inflateRaw(stored, size, content)) {
            error = QStringLiteral("cannot inflate %1 (method %2)").arg(name).arg(method);
            return false;
        }
        // Also covers stored entries, whose content has not been checked against the stated size
        // yet.
        if (content.size() != size
            || ::crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())) != crc) {
            error = QStringLiteral("CRC or size of %1 does not match").arg(name);
            return false;
        }
        entries[name] = content;
    }
    return true;
}

// Gives nothing for text cells, unreadable or non-finite numbers, and magnitudes from 1e15 up.
std::optional<Currency> SheetCell::money() const
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!number || !ok || !qIsFinite(d) || std::abs(d) >= 1e15)
        return std::nullopt;
    const Currency c = Currency::fromRaw(std::llround(d * double(Currency::Scale)));
    // The rounded amount must turn back into the very same double. A value with more decimals than
    // Currency holds is changed by the rounding and so refused.
    if (c.toDouble() != d)
        return std::nullopt;
    return c;
}

int SheetCell::secondsOfDay() const
{
    const double serial = value.toDouble();
    // The fraction of a date serial is the part of the day: 0.75 gives 64800, which is 18:00. The
    // remainder catches rounding up to a full day: 0.999999 gives 86400 and so 0.
    return int(std::llround((serial - std::floor(serial)) * 86400)) % 86400;
}

// Row from 1, column from 0. The pointer leads into this sheet's own map, so it must not outlive
// the sheet. Cells without a value element were not stored and give null.
const SheetCell *WorkbookSheet::cell(int row, int column) const
{
    auto r = rows.find(row);
    if (r == rows.end())
        return nullptr;
    auto c = r->second.find(column);
    return c == r->second.end() ? nullptr : &c->second;
}

// Missing cells leave no gap, so a position in the list is not a column number: values in columns
// 0 and 3 give two entries.
QStringList WorkbookSheet::rowValues(int row) const
{
    QStringList out;
    auto r = rows.find(row);
    if (r != rows.end()) {
        for (const auto &[column, c] : r->second)
            out << c.value;
    }
    return out;
}

// The whole cell text must be equal, case included. 0 means not found, as sheet rows count from 1.
int WorkbookSheet::findRow(const QString &value) const
{
    for (const auto &[row, cells] : rows) {
        for (const auto &[column, c] : cells) {
            if (c.value == value)
                return row;
        }
    }
    return 0;
}

// Whether a merge covers the cell. In "B2:D3" the first cell, B2, shows its value, so row 2,
// column 1 is not hidden but row 2, column 2 is.
bool WorkbookSheet::hidden(int row, int column) const
{
    for (const QString &merge : merges) {
        const QString first = merge.section(u':', 0, 0), last = merge.section(u':', 1, 1);
        const bool inside =
            rowOf(first) <= row && row <= rowOf(last) && columnOf(first) <= column && column <= columnOf(last);
        if (inside && (row != rowOf(first) || column != columnOf(first)))
            return true;
    }
    return false;
}

bool readWorkbook(const QString &path, WorkbookSheet &sheet, QString &error)
{
    sheet = WorkbookSheet();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    if (!unzip(file.readAll(), sheet.parts, error))
        return false;
    for (const char *part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml"}) {
        if (!sheet.parts.count(QString::fromLatin1(part))) {
            error = QStringLiteral("no part %1").arg(QLatin1String(part));
            return false;
        }
    }
    // Each part is run through the parser, but an error counts only for .xml and .rels, as a
    // package may hold other kinds of data.
    for (const auto &[name, xml] : sheet.parts) {
        QXmlStreamReader check(xml);
        while (!check.atEnd())
            check.readNext();
        if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))) {
            if (check.hasError()) {
                error = QStringLiteral("%1: %2").arg(name, check.errorString());
                return false;
            }
        }
    }
    QXmlStreamReader wb(sheet.parts[QStringLiteral("xl/workbook.xml")]);
    while (!wb.atEnd()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == QLatin1String("sheet"))
            sheet.name = wb.attributes().value(QLatin1String("name")).toString();
    }
    const Styles styles = readStyles(sheet.parts[QStringLiteral("xl/styles.xml")]);
    const QStringList strings = readStrings(sheet.parts[QStringLiteral("xl/sharedStrings.xml")]);
    QXmlStreamReader r(sheet.parts[QStringLiteral("xl/worksheets/sheet1.xml")]);
    // Kept from a c element until the v inside it is reached, where the cell is built.
    QString ref, type;
    int style = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto name = r.name();
        if (name == QLatin1String("sheetView")) {
            sheet.rightToLeft = r.attributes().value(QLatin1String("rightToLeft")) == QLatin1String("1");
        } else if (name == QLatin1String("c")) {
            ref = r.attributes().value(QLatin1String("r")).toString();
            type = r.attributes().value(QLatin1String("t")).toString();
            style = r.attributes().value(QLatin1String("s")).toInt();
        } else if (name == QLatin1String("v")) {
            SheetCell c;
            const QString v = r.readElementText();
            // A cell without a type is a number by default.
            c.number = type.isEmpty() || type == QLatin1String("n");
            // A shared string: the value is an index into the string table, not the text.
            if (type == QLatin1String("s")) {
                const int i = v.toInt();
                if (i < 0 || i >= strings.size()) {
                    error = QStringLiteral("string %1 of %2 is missing").arg(v, ref);
                    return false;
                }
                c.value = strings[i];
            } else {
                c.value = v;
            }
            // A cell without a style attribute reads as style 0, so even a plain cell needs at
            // least one xf in the stylesheet.
            if (style < 0 || size_t(style) >= styles.formatOfXf.size()) {
                error = QStringLiteral("style %1 of %2 is missing").arg(style).arg(ref);
                return false;
            }
            c.numberFormat = styles.formatOfXf[size_t(style)];
            c.bold = styles.boldOfXf[size_t(style)];
            c.fontColor = styles.colorOfXf[size_t(style)];
            sheet.rows[rowOf(ref)][columnOf(ref)] = c;
        } else if (name == QLatin1String("mergeCell")) {
            sheet.merges << r.attributes().value(QLatin1String("ref")).toString();
        }
    }
    if (r.hasError()) {
        error = r.errorString();
        return false;
    }
    return true;
}

QString rtfText(const QByteArray &rtf, int *pictures)
{
    if (pictures)
        *pictures = 0;
    QString out;
    // Per group: whether its text is skipped (tables, pictures, "\*" destinations).
    std::vector<bool> skip{false};
    int pendingSkip = 0; // characters to drop after a \u
    qsizetype i = 0;
    const qsizetype n = rtf.size();
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // A group inherits its parent's state, so everything nested in a skipped group is
            // skipped too, and the closing brace restores the state from before.
            skip.push_back(skip.back());
            ++i;
            continue;
        }
        if (c == '}') {
            // The bottom entry stays even with a surplus closing brace, so skip.back() remains
            // valid.
            if (skip.size() > 1)
                skip.pop_back();
            ++i;
            continue;
        }
        // Line breaks in the RTF source are layout, not text; real ones come from \par, \line and
        // \row.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (pendingSkip > 0)
                --pendingSkip;
            else if (!skip.back())
                out += QLatin1Char(c);
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        const char s = rtf[i];
        if (s == '\\' || s == '{' || s == '}') {
            if (!skip.back())
                out += QLatin1Char(s);
            ++i;
            continue;
        }
        if (s == '*') {
            skip.back() = true;
            ++i;
            continue;
        }
        if (s == '\'') {
            // The two hexadecimal digits are taken directly as a character code, without a code
            // page: \'e9 gives U+00E9.
            if (!skip.back())
                out += QChar(rtf.mid(i + 1, 2).toInt(nullptr, 16));
            i += 3;
            continue;
        }
        QByteArray word;
        while (i < n && std::isalpha(uchar(rtf[i])))
            word += rtf[i++];
        QByteArray param;
        while (i < n && (rtf[i] == '-' || std::isdigit(uchar(rtf[i]))))
            param += rtf[i++];
        // One space after a control word only ends the word; a second one would be text.
        if (i < n && rtf[i] == ' ')
            ++i;
        if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info") {
            skip.back() = true;
        } else if (word == "shp") {
            // A shape leaves a single object replacement character in the text; its contents are
            // skipped.
            if (!skip.back())
                out += QChar(0xFFFC);
            skip.back() = true;
        } else if (word == "pict") {
            // Handled ahead of the skip test below, so pictures inside skipped groups, such as
            // shapes, are counted as well.
            skip.back() = true;
            if (pictures && rtf.indexOf("\\pngblip", i) >= 0)
                ++*pictures;
        } else if (skip.back()) {
            continue;
        } else if (word == "u") {
            int v = param.toInt();
            if (v < 0)
                v += 65536;
            out += QChar(char16_t(v));
            pendingSkip = 1;
        } else if (word == "par" || word == "row" || word == "line") {
            out += u'\n';
        } else if (word == "cell") {
            out += u'\t';
        } else if (word == "tab") {
            out += u'\t';
        } else if (word == "page") {
            out += u'\f';
        }
    }
    return out;
}

namespace {

// The group that starts at `open` (a '{'), through its closing brace;
// escaped braces skipped.
QByteArray groupAt(const QByteArray &rtf, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            // Steps over the character after a backslash, so \{ and \} do not change the depth.
            ++i;
            continue;
        }
        if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0)
            return rtf.mid(open, i - open + 1);
    }
    // A group that is never closed runs to the end of the data.
    return rtf.mid(open);
}

// The number after a control word in `group` ("\\picw" in "\\picw120"); 0 when absent.
int wordValue(const QByteArray &group, const char *word)
{
    static const QRegularExpression any(QStringLiteral("^-?\\d+"));
    qsizetype at = 0;
    const QByteArray w = QByteArray("\\") + word;
    // A match without a number right after it is a longer word, so the search goes on: looking for
    // "picw" passes over "\picwgoal9000" and stops at "\picw120". Nested groups are searched too,
    // and the first number wins.
    while ((at = group.indexOf(w, at)) >= 0) {
        at += w.size();
        const QRegularExpressionMatch m = any.match(QString::fromLatin1(group.mid(at, 12)));
        if (m.hasMatch())
            return m.captured().toInt();
    }
    return 0;
}

} // namespace

bool textByUnrtf(const QString &path, QString &text, QString &error)
{
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
    if (!unrtf.waitForStarted(30000)) {
        error = QStringLiteral("unrtf cannot be started (scripts/setup.sh installs it): %1").arg(unrtf.errorString());
        return false;
    }
    // A time-out, a crash and a non-zero exit code all count as failure; kill() ends a process
    // that is still running.
    if (!unrtf.waitForFinished(120000) || unrtf.exitStatus() != QProcess::NormalExit || unrtf.exitCode() != 0) {
        error = QStringLiteral("unrtf failed: %1").arg(QString::fromLocal8Bit(unrtf.readAllStandardError()));
        unrtf.kill();
        return false;
    }
    // unrtf delivers HTML, and the text document removes the markup so that plain text is left to
    // compare.
    QTextDocument html;
    html.setHtml(QString::fromUtf8(unrtf.readAllStandardOutput()));
    text = html.toPlainText();
    return true;
}

std::vector<RtfPicture> rtfPictures(const QByteArray &rtf)
{
    std::vector<RtfPicture> out;
    qsizetype at = 0;
    while ((at = rtf.indexOf("{\\pict", at)) >= 0) {
        const QByteArray group = groupAt(rtf, at);
        at += group.size();
        RtfPicture p;
        p.widthGoal = wordValue(group, "picwgoal");
        p.heightGoal = wordValue(group, "pichgoal");
        // The picture's data: the hexadecimal digits after the last control word.
        const qsizetype data = group.indexOf('\n');
        QByteArray hex;
        // Starts at the group's first line break, because letters of the control words before it,
        // such as the b in \pngblip, would pass as hexadecimal digits. Without a line break there
        // is no data, and the picture is still listed, with a null image.
        for (char c : group.mid(data < 0 ? group.size() : data)) {
            if (std::isxdigit(uchar(c)))
                hex += c;
        }
        p.image = QImage::fromData(QByteArray::fromHex(hex), "PNG");
        out.push_back(p);
    }
    return out;
}

// A missing property gives a null string, so isNull() can tell it from one that is present but
// empty.
QString RtfShape::property(const QString &name) const
{
    auto it = properties.find(name);
    return it == properties.end() ? QString() : it->second;
}

std::vector<RtfShape> rtfShapes(const QByteArray &rtf)
{
    std::vector<RtfShape> out;
    // Matches one name and value pair: "{\sp{\sn fillColor}{\sv 255}}" stores "255" under
    // fillColor.
    static const QRegularExpression prop(QStringLiteral("\\{\\\\sp\\{\\\\sn ([A-Za-z]+)\\}\\{\\\\sv ([^}]*)\\}\\}"));
    qsizetype at = 0;
    // The brace after \shp keeps longer words such as \shpinst from matching. The search continues
    // behind the whole group, so a shape nested in another is not listed separately.
    while ((at = rtf.indexOf("{\\shp{", at)) >= 0) {
        const QByteArray group = groupAt(rtf, at);
        at += group.size();
        RtfShape s;
        s.left = wordValue(group, "shpleft");
        s.top = wordValue(group, "shptop");
        s.right = wordValue(group, "shpright");
        s.bottom = wordValue(group, "shpbottom");
        // The anchor is part of the word itself: \shpbxmargin sets horizontalTo to "margin", and
        // \shpbypara sets verticalTo to "para".
        for (const char *to : {"page", "margin", "column", "para"}) {
            if (group.contains(QByteArray("\\shpbx") + to))
                s.horizontalTo = QLatin1String(to);
            if (group.contains(QByteArray("\\shpby") + to))
                s.verticalTo = QLatin1String(to);
        }
        auto it = prop.globalMatch(QString::fromLatin1(group));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            s.properties[m.captured(1)] = m.captured(2);
        }
        out.push_back(s);
    }
    return out;
}

} // namespace testsupport
