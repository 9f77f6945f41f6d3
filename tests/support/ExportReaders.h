// Readers of the files the report exports write, for tests that read back
// what was exported: a zip archive (inflated by zlib, each entry's CRC
// checked), the one sheet of a workbook with its cells, styles and
// direction, and the plain text of a rich-text document.
#pragma once

#include "platform/base/Currency.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace testsupport {

// The entries of a zip archive by name; false with `error` set when the
// archive is malformed or an entry does not match its CRC.
bool unzip(const QByteArray &archive, std::map<QString, QByteArray> &entries, QString &error);

struct SheetCell
{
    bool number = false; // a numeric cell; otherwise a shared string
    QString value; // the number as written, or the string
    QString numberFormat; // the format code of its style ("General" when none)
    bool bold = false;
    QString fontColor; // ARGB, "FF000000"

    // The amount a numeric cell holds: the four-decimal amount whose nearest
    // floating number the cell holds exactly; none for a text cell or a
    // number that is no such amount (0.10001, 0.1 + 0.2 as a float sums it).
    std::optional<Currency> money() const;
    // The seconds past midnight of a date or time cell.
    int secondsOfDay() const;
};

struct WorkbookSheet
{
    QString name;
    bool rightToLeft = false;
    std::map<int, std::map<int, SheetCell>> rows; // 1-based row, 0-based column
    QStringList merges; // "A1:F1"
    std::map<QString, QByteArray> parts; // every part of the archive

    const SheetCell *cell(int row, int column) const;
    // The cells of a row as written, in column order.
    QStringList rowValues(int row) const;
    // The first row whose cells include `value`; 0 when none.
    int findRow(const QString &value) const;
    // Whether a merged range covers the cell other than as its first cell,
    // so that a spreadsheet shows nothing of what it holds.
    bool hidden(int row, int column) const;
};

// Reads the first sheet of a workbook file; false with `error` set when it is
// not a readable workbook.
bool readWorkbook(const QString &path, WorkbookSheet &sheet, QString &error);

// The text of a rich-text document: each paragraph and table row a line, the
// cells of a row separated by tabs, a form feed at each page break, U+FFFC
// where a drawing object (a line, a frame) is anchored; font and colour
// tables and pictures left out. `pictures` (if given) counts the embedded PNG
// pictures.
QString rtfText(const QByteArray &rtf, int *pictures = nullptr);

// The text of a rich-text file as Debian's unrtf reads it (its HTML, whose
// character references carry the Arabic, made plain text: each paragraph and
// table cell a line); false with `error` set when unrtf is missing or fails.
bool textByUnrtf(const QString &path, QString &text, QString &error);

// The embedded PNG pictures of a rich-text document, in order, with the size
// they are shown at (twips).
struct RtfPicture
{
    QImage image;
    int widthGoal = 0, heightGoal = 0;
};
std::vector<RtfPicture> rtfPictures(const QByteArray &rtf);

// The drawing objects of a rich-text document, in order: their box in twips
// and their properties by name ("shapeType", "lineColor", ...).
struct RtfShape
{
    int left = 0, top = 0, right = 0, bottom = 0;
    QString horizontalTo, verticalTo; // "page", "paragraph", ...
    std::map<QString, QString> properties;
    QString property(const QString &name) const;
};
std::vector<RtfShape> rtfShapes(const QByteArray &rtf);

} // namespace testsupport
