/*
 * Writes a report sheet as an xlsx workbook and returns its bytes. workbook() lets the library
 * build the file in a temporary folder, has writeSheet() fill it and reads it back. For each cell,
 * contentOf() decides between a number with a workbook format and the shown text, translating
 * report patterns on the way. A value that cannot be held faithfully as a number goes in as text,
 * so the cell still shows what the report shows.
 */
#include "XlsxWriter.h"

#include "ReportFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>
#include <xlsxwriter.h>

namespace XlsxWriter {

namespace {

// Spreadsheets count 29 February 1900, a day that never was, so the zero day lies one earlier than
// expected and serials agree from 1 March 1900 (61) on.
const QDate SerialZero(1899, 12, 30); // day 0 of the workbook's dates

// A floating number holds every decimal of at most fifteen digits and gives
// it back; an amount of ten thousandths below this has at most fifteen.
constexpr int64_t ExactRawLimit = 1'000'000'000'000'000;

// Longest format code the library keeps whole (its field holds 127 bytes).
constexpr qsizetype LongestFormat = 127;

// Most characters a workbook cell holds.
constexpr qsizetype LongestText = 32767;

// The day is the whole part and the time its fraction: 1 January 2024 at 18:00 is 45292.75.
// Milliseconds are dropped.
double serialOf(const QDateTime &dt)
{
    const qint64 days = SerialZero.daysTo(dt.date());
    const int seconds = dt.time().msecsSinceStartOfDay() / 1000;
    return double(days) + seconds / 86400.0;
}

// `format` when the library keeps it whole, else `fallback`.
QString fitted(const QString &format, const QString &fallback)
{
    return format.toUtf8().size() <= LongestFormat ? format : fallback;
}

// Characters a workbook's XML may carry: tabs and line breaks, no other controls.
QString xmlSafe(const QString &text)
{
    // A carriage return is among the dropped controls, so a Windows line break becomes a single
    // "\n". The cut comes after the filter, so dropped characters do not use up the limit.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n')
            out += c;
    }
    return out.left(LongestText);
}

QString libraryError(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

// The workbook's cell formats, one per look.
class Formats
{
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}

    // Cells of the same look share one format, because each workbook_add_format() adds another to
    // the workbook. The workbook owns the formats and frees them on closing, so the map must not
    // outlive it.
    lxw_format *of(const ReportSheet::Cell &cell, const QString &numberFormat)
    {
        // QColor's rgb() carries alpha in the top byte; the library takes only the red, green and
        // blue below it.
        const lxw_color_t color = cell.color.rgb() & 0xFFFFFF;
        const auto key = std::tuple(cell.bold, color, cell.centred, numberFormat);
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        lxw_format *f = workbook_add_format(m_wb);
        if (cell.bold)
            format_set_bold(f);
        if (color != 0) // black is the default colour (0 means none to the library)
            format_set_font_color(f, color);
        if (cell.centred)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        m_formats.emplace(key, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    std::map<std::tuple<bool, lxw_color_t, bool, QString>, lxw_format *> m_formats;
};

bool writeSheet(lxw_workbook *wb, const ReportSheet::Sheet &sheet, QString &error)
{
    const QByteArray name = sheetName(sheet.name).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
    if (!ws) {
        error = QStringLiteral("the workbook could not take the sheet \"%1\"").arg(QString::fromUtf8(name));
        return false;
    }
    if (sheet.rightToLeft)
        worksheet_right_to_left(ws);
    // A column of 38 mm becomes 38 / 1.9 + 1 = 21 characters wide.
    for (size_t c = 0; c < sheet.columnWidths.size() && c < LXW_COL_MAX; ++c) {
        // About 1.9 mm to a character of the default font.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), sheet.columnWidths[c] / 1.9 + 1, nullptr);
    }
    if (sheet.rows.size() > LXW_ROW_MAX) {
        error = QStringLiteral("the report has %1 lines; a workbook sheet holds %2")
                    .arg(sheet.rows.size())
                    .arg(LXW_ROW_MAX);
        return false;
    }
    Formats formats(wb);
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r);
        for (const ReportSheet::Cell &cell : sheet.rows[r].cells) {
            const CellContent content = contentOf(cell);
            lxw_format *format = formats.of(cell, content.numberFormat);
            const lxw_col_t column = lxw_col_t(cell.column);
            lxw_error e = LXW_NO_ERROR;
            // The merge comes first because it writes a string of its own, here empty, into the
            // first cell; the real content then replaces it. Column 2 with a span of 3 merges 2 to
            // 4. A span of 1 is left out, since the library refuses to merge a single cell.
            if (cell.span > 1)
                e = worksheet_merge_range(ws, row, column, row, lxw_col_t(cell.column + cell.span - 1), "", format);
            if (e == LXW_NO_ERROR) {
                // Without a number the cell gets the text the report shows.
                e = content.number
                        ? worksheet_write_number(ws, row, column, *content.number, format)
                        : worksheet_write_string(ws, row, column, xmlSafe(cell.text).toUtf8().constData(), format);
            }
            if (e != LXW_NO_ERROR) {
                error = QStringLiteral("line %1, column %2: %3").arg(r + 1).arg(cell.column + 1).arg(libraryError(e));
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Fits a name to the rules for sheet names: at most 31 characters, none of the listed signs, no
// apostrophe at either end. "'Q1/Q2'" becomes "Q1Q2". The second trim removes spaces the
// apostrophes had shielded, and a name with nothing left becomes "Report".
QString sheetName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20)
            out += c;
    }
    out = out.trimmed().left(31);
    while (out.startsWith(u'\'') || out.endsWith(u'\''))
        out = out.startsWith(u'\'') ? out.mid(1) : out.chopped(1);
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("Report") : out;
}

// Required decimals become "0" and optional ones "#": grouping with 2 to 4 decimals gives
// "#,##0.00##".
QString numberFormat(const QString &reportPattern)
{
    const ReportFormat::NumberPattern p = ReportFormat::numberPattern(reportPattern);
    QString out = p.grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (p.maxDecimals > 0)
        out += u'.' + QString(p.minDecimals, u'0') + QString(p.maxDecimals - p.minDecimals, u'#');
    return out;
}

// Minutes are "n" in a report pattern but "m" in a workbook, which tells them from months by the
// hours beside them: "dd/mm/yyyy hh:nn" becomes "dd/mm/yyyy hh:mm".
QString dateFormat(const QString &reportPattern)
{
    QString out;
    qsizetype i = 0;
    const QString &p = reportPattern;
    auto at = [&](const char *tok) {
        return p.mid(i, qsizetype(qstrlen(tok))).compare(QLatin1String(tok), Qt::CaseInsensitive) == 0;
    };
    while (i < p.size()) {
        const QChar c = p[i];
        // A quoted literal may use either quote but comes out in double quotes, so double quotes
        // inside it are removed. An unclosed one runs to the end of the pattern.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = p.indexOf(c, i + 1);
            QString literal = p.mid(i + 1, (end < 0 ? p.size() : end) - i - 1);
            literal.replace(u'"', QString());
            out += u'"' + literal + u'"';
            i = end < 0 ? p.size() : end + 1;
            continue;
        }
        // Has to precede the single letters, or its "m" would be taken for a month.
        if (at("ampm")) {
            out += QStringLiteral("AM/PM");
            i += 4;
            continue;
        }
        if (at("nn")) {
            out += QStringLiteral("mm");
            i += 2;
            continue;
        }
        if (at("n")) {
            out += u'm';
            i += 1;
            continue;
        }
        // Other characters are escaped with a backslash, so that the workbook shows them instead
        // of reading them as codes.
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

// An empty result means that the cell is written as text. A date pattern is tried before the
// value's own type, so whatever dateTimeOf() can read as a date becomes one.
CellContent contentOf(const ReportSheet::Cell &cell)
{
    if (!cell.value)
        return {};
    const ReportValue &v = *cell.value;
    const QString DateAndTime = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    if (!cell.format.isEmpty() && ReportFormat::isDatePattern(cell.format)) {
        const QDateTime dt = ReportFormat::dateTimeOf(v, cell.format);
        if (!dt.isValid())
            return {};
        return {serialOf(dt), fitted(dateFormat(cell.format), DateAndTime)};
    }
    // A code too long for the library is dropped, leaving the number without a format.
    const QString numbers = cell.format.isEmpty() ? QString() : fitted(numberFormat(cell.format), QString());
    switch (v.type()) {
    case ReportValue::Type::Money: {
        Currency c = v.toMoney();
        // The limit is on the raw ten thousandths: from 100,000,000,000 upwards, and likewise
        // below zero, the amount stays text.
        if (c.raw() <= -ExactRawLimit || c.raw() >= ExactRawLimit)
            return {};
        // The figure the report shows: under a number format the amount
        // holds the format's places (212.225 under "#,##0.00" is 212.23, not
        // a number a spreadsheet would show as 212.22).
        if (!numbers.isEmpty())
            c = c.rounded(std::min(ReportFormat::numberPattern(cell.format).maxDecimals, 4));
        return {c.toDouble(), numbers};
    }
    case ReportValue::Type::Int:
        return {double(v.toInt()), numbers};
    case ReportValue::Type::Float:
        if (!qIsFinite(v.toDouble()))
            return {};
        return {v.toDouble(), numbers};
    case ReportValue::Type::Date:
        return {serialOf(v.toDate().startOfDay()), QStringLiteral("yyyy-mm-dd")};
    case ReportValue::Type::DateTime:
        return {serialOf(v.toDateTime()), DateAndTime};
    default:
        return {};
    }
}

// `out` is set only on success.
bool workbook(const ReportSheet::Sheet &sheet, QByteArray &out, QString &error)
{
    // The library writes files only: the workbook and its own working files
    // go to a folder of the system's temporary folder, removed at the end.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder for the workbook: %1").arg(folder.errorString());
        return false;
    }
    const QString path = folder.filePath(QStringLiteral("workbook.xlsx"));
    // The options hold a bare pointer, so the bytes need a variable that lives past the call
    // below.
    QByteArray tmpdir = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb) {
        error = QStringLiteral("the workbook could not be started");
        return false;
    }
    QString written;
    // A failure is not returned at once, because the workbook still has to be closed to be freed.
    // Its message then takes precedence over one from closing.
    const bool filled = writeSheet(wb, sheet, written);
    // Cleared first and copied right after closing, so that the message names neither an older
    // failure nor one from a later call.
    errno = 0;
    const lxw_error closed = workbook_close(wb); // frees the workbook in any case
    const int closeErrno = errno;
    if (!filled) {
        error = QStringLiteral("the workbook could not be built: %1").arg(written);
        return false;
    }
    if (closed != LXW_NO_ERROR) {
        error = QStringLiteral("the workbook could not be built: %1").arg(libraryError(closed));
        if (closeErrno != 0)
            error += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(closeErrno)));
        return false;
    }
    // Declared after the folder and therefore closed before the folder is removed, which matters
    // where open files cannot be deleted.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the workbook could not be read back: %1").arg(file.errorString());
        return false;
    }
    out = file.readAll();
    return true;
}

} // namespace XlsxWriter
