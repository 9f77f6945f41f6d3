/*
 * Turns a short JSON description of a table into the JSON of a banded report. The work starts in
 * expand, which first fixes the settings shared by the bands (language, direction, font, row
 * height, printable width) in a Builder, then resolves the columns to scaled widths and positions.
 * The band functions only read these two, so captions, rows and totals line up. The bands are
 * appended in a set order: title, captions, group headers, rows, group footers, summary and page
 * numbers. Nothing is drawn or calculated here; expressions stay text inside square brackets for
 * whatever runs the report.
 */
#include "TableLayout.h"

#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace {

// One column after its language has been chosen. The caption alone stays raw JSON, so it may still
// hold a text for each language.
struct Column
{
    QJsonValue caption;
    QString expression; // resolved to the language already
    QString format;
    QString align;
    QString total; // "sum", "count" or empty
    QString totalExpression; // what the total adds up; the cell's expression when empty
    // At first w holds the declared width, which counts only in proportion to the others;
    // columnsOf then scales it and sets x as the left edge, also in a right-to-left table.
    double x = 0, w = 0;
};

// Settings shared by all bands of one table, with helpers that build the JSON objects. builderOf
// fills it once; after that it is only read.
struct Builder
{
    ReportLanguage lang = ReportLanguage::English;
    bool rtl = false;
    QJsonObject font;
    double rowHeight = 6;
    double width = 0; // printable width

    // Resolves a value that is either a plain string or an object with the keys "a" (Arabic) and
    // "e". The report's language wins if its key is present, even with an empty text; otherwise
    // the other key is used. A value that is neither string nor object gives an empty string.
    QString pick(const QJsonValue &v) const
    {
        if (!v.isObject())
            return v.toString();
        const QJsonObject o = v.toObject();
        const QString mine = lang == ReportLanguage::Arabic ? QStringLiteral("a") : QStringLiteral("e");
        return o.contains(mine)
                   ? o.value(mine).toString()
                   : o.value(mine == QLatin1String("a") ? QStringLiteral("e") : QStringLiteral("a")).toString();
    }

    // The content is passed on as it is, so a title or caption with two languages goes into the
    // bands unresolved. The object gets the table's font, which withFont can replace.
    QJsonObject text(double x, double y, double w, double h, const QJsonValue &content,
                     const QString &align = QStringLiteral("start")) const
    {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                           {QStringLiteral("x"), x},
                           {QStringLiteral("y"), y},
                           {QStringLiteral("w"), w},
                           {QStringLiteral("h"), h},
                           {QStringLiteral("text"), content},
                           {QStringLiteral("align"), align},
                           {QStringLiteral("font"), font}};
    }

    static QJsonObject band(const QString &type, double height, const QJsonArray &objects)
    {
        return QJsonObject{
            {QStringLiteral("type"), type}, {QStringLiteral("height"), height}, {QStringLiteral("objects"), objects}};
    }

    // Changes a copy of the table's font, so family and other settings are kept and later objects
    // are not affected.
    QJsonObject withFont(QJsonObject o, double size, bool bold) const
    {
        QJsonObject f = font;
        f[QStringLiteral("size")] = size;
        f[QStringLiteral("bold")] = bold;
        o[QStringLiteral("font")] = f;
        return o;
    }
};

// Field names inside an expression stay as written; a bare field name becomes dataset.Field.
QString cellExpression(const QString &dataset, const QString &field, const QString &expression)
{
    // An expression takes precedence over the field. Without one, dataset Orders and field Amount
    // give Orders."Amount", the quotes keeping the name in one piece.
    if (!expression.isEmpty())
        return expression;
    return dataset + QStringLiteral(".\"") + field + u'"';
}

QString totalText(const Column &c)
{
    // A count ignores the expression. Any other non-empty total is a sum, so the field above gives
    // [SUM(Orders."Amount")].
    if (c.total == QLatin1String("count"))
        return QStringLiteral("[COUNT()]");
    return QStringLiteral("[SUM(%1)]").arg(c.totalExpression.isEmpty() ? c.expression : c.totalExpression);
}

// The builder of a table: its language, direction, font, row height and
// the page's printable width.
Builder builderOf(const QJsonObject &table, ReportLanguage language)
{
    Builder b;
    // Set before the first call of pick, which chooses by it.
    b.lang = language;
    const QJsonValue rtlValue = table.value(QStringLiteral("rightToLeft"));
    // An absent "rightToLeft" follows the language. If present it may be a JSON boolean, the
    // string "true" or an object with such a string for each language; pick returns an empty
    // string for a boolean, hence the separate toBool.
    b.rtl = rtlValue.isUndefined() ? language == ReportLanguage::Arabic
                                   : (b.pick(rtlValue) == QLatin1String("true") || rtlValue.toBool());
    b.font = table.value(QStringLiteral("font")).toObject();
    // The size must be in the font from here on, because the bold cells read it back from there.
    if (!b.font.contains(QStringLiteral("size")))
        b.font[QStringLiteral("size")] = 9;
    b.rowHeight = table.value(QStringLiteral("rowHeight")).toDouble(6);
    const QJsonObject page = table.value(QStringLiteral("page")).toObject();
    const bool landscape = page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
    // The page's width and height are those of the upright sheet, so landscape takes the height as
    // its width: 297 by default instead of 210.
    const double paperW =
        page.value(landscape ? QStringLiteral("height") : QStringLiteral("width")).toDouble(landscape ? 297 : 210);
    const QJsonArray margins = page.value(QStringLiteral("margins")).toArray();
    // Entries 0 and 2 are the left and right margins, each 10 if the array is too short. An
    // upright page with no settings is thus 210 - 10 - 10 = 190 wide.
    const double left = margins.size() > 0 ? margins[0].toDouble() : 10;
    const double right = margins.size() > 2 ? margins[2].toDouble() : 10;
    b.width = paperW - left - right;
    return b;
}

// The columns the dataset has, their declared widths spread over the page
// and placed from the reading side.
std::vector<Column> columnsOf(const QJsonObject &table, const Builder &b, const QString &dataset,
                              const TableLayout::FieldCheck &hasField)
{
    std::vector<Column> columns;
    double declared = 0;
    for (const QJsonValue &v : table.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString ifField = o.value(QStringLiteral("ifField")).toString();
        // A column is dropped only if it names a field and the check says the dataset lacks it.
        // With no check given, every column stays.
        if (!ifField.isEmpty() && hasField && !hasField(dataset, ifField))
            continue;
        Column c;
        c.caption = o.value(QStringLiteral("caption"));
        c.expression = cellExpression(dataset, b.pick(o.value(QStringLiteral("field"))),
                                      b.pick(o.value(QStringLiteral("expression"))));
        c.format = o.value(QStringLiteral("format")).toString();
        c.align = o.value(QStringLiteral("align")).toString(QStringLiteral("start"));
        c.total = o.value(QStringLiteral("total")).toString();
        c.totalExpression = b.pick(o.value(QStringLiteral("totalExpression")));
        c.w = o.value(QStringLiteral("width")).toDouble(20);
        // Summed after the skip above, so the remaining columns share the space of a dropped one.
        declared += c.w;
        columns.push_back(c);
    }
    double x = 0;
    for (Column &c : columns) {
        // Widths 20, 30 and 50 on a printable width of 190 are scaled by 1.9 to 38, 57 and 95.
        c.w *= b.width / declared;
        // Here x is the distance from the reading side. Right to left, those three columns get
        // left edges 152, 95 and 0, so the first one stands at the right.
        c.x = b.rtl ? b.width - x - c.w : x;
        x += c.w;
    }
    return columns;
}

QJsonObject titleBand(const QJsonObject &table, const Builder &b)
{
    QJsonArray titleObjects;
    titleObjects.append(b.withFont(
        b.text(0, 0, b.width, 10, table.value(QStringLiteral("title")), QStringLiteral("center")), 14, true));
    double titleHeight = 12;
    if (table.contains(QStringLiteral("subtitle"))) {
        // A subtitle of several lines (a name above the period) grows its band.
        QJsonObject subtitle =
            b.text(0, 11, b.width, 6, table.value(QStringLiteral("subtitle")), QStringLiteral("center"));
        subtitle[QStringLiteral("wrap")] = true;
        subtitle[QStringLiteral("stretch")] = true;
        titleObjects.append(subtitle);
        titleHeight = 19;
    }
    return Builder::band(QStringLiteral("reportTitle"), titleHeight, titleObjects);
}

// Column captions, on every page.
QJsonObject captionsBand(const std::vector<Column> &columns, const Builder &b)
{
    QJsonArray header;
    for (const Column &c : columns) {
        QJsonObject cell = b.withFont(b.text(c.x, 0, c.w, b.rowHeight, c.caption, c.align),
                                      b.font.value(QStringLiteral("size")).toDouble(), true);
        cell[QStringLiteral("frame")] = QStringLiteral("all");
        cell[QStringLiteral("fill")] = QStringLiteral("#e6e6e6");
        header.append(cell);
    }
    return Builder::band(QStringLiteral("pageHeader"), b.rowHeight, header);
}

// A band of the columns' totals, the caption over the columns before the first total.
QJsonObject totalsBand(const QString &type, const QJsonValue &caption, const std::vector<Column> &columns,
                       const Builder &b)
{
    QJsonArray objects;
    double captionWidth = 0;
    // Stops at the first column with a total, so the caption never runs into a figure. With a
    // total only in the third column of 38, 57 and 95, the caption is 95 wide; if the first column
    // has a total, there is no room and no caption is added.
    for (const Column &c : columns) {
        if (!c.total.isEmpty())
            break;
        captionWidth += c.w;
    }
    if (captionWidth > 0)
        objects.append(b.withFont(b.text(b.rtl ? b.width - captionWidth : 0, 0, captionWidth, b.rowHeight, caption),
                                  b.font.value(QStringLiteral("size")).toDouble(), true));
    for (const Column &c : columns) {
        if (c.total.isEmpty())
            continue;
        QJsonObject cell = b.withFont(b.text(c.x, 0, c.w, b.rowHeight, totalText(c), c.align),
                                      b.font.value(QStringLiteral("size")).toDouble(), true);
        // A count is a plain number of rows, so it does not take the format meant for the column's
        // values.
        cell[QStringLiteral("format")] = c.total == QLatin1String("count") ? QString() : c.format;
        cell[QStringLiteral("frame")] = QStringLiteral("t");
        objects.append(cell);
    }
    return Builder::band(type, b.rowHeight + 1, objects);
}

// The same expression is printed after the caption and set as the band's condition. The caption is
// resolved here, unlike the title's, because it is joined to the expression in one string.
QJsonObject groupHeaderBand(const QJsonObject &group, const Builder &b)
{
    const QString expr = b.pick(group.value(QStringLiteral("expression")));
    QJsonObject band =
        Builder::band(QStringLiteral("groupHeader"), b.rowHeight + 1,
                      QJsonArray{b.withFont(b.text(0, 0.5, b.width, b.rowHeight,
                                                   b.pick(group.value(QStringLiteral("caption"))) + QStringLiteral("[")
                                                       + expr + QStringLiteral("]")),
                                            b.font.value(QStringLiteral("size")).toDouble(), true)});
    band[QStringLiteral("condition")] = expr;
    return band;
}

// The row band over the dataset. A row for which "greyWhen" holds prints its
// cells in grey; only the rows for which "rowFilter" holds are printed and totalled.
QJsonObject rowsBand(const QJsonObject &table, const std::vector<Column> &columns, const Builder &b,
                     const QString &dataset)
{
    const QString grey = b.pick(table.value(QStringLiteral("greyWhen")));
    QJsonArray cells;
    for (const Column &c : columns) {
        QJsonObject cell =
            b.text(c.x, 0, c.w, b.rowHeight, QStringLiteral("[") + c.expression + QStringLiteral("]"), c.align);
        cell[QStringLiteral("format")] = c.format;
        cell[QStringLiteral("frame")] = QStringLiteral("b");
        cell[QStringLiteral("lineColor")] = QStringLiteral("#b0b0b0");
        if (grey.trimmed().isEmpty()) {
            cells.append(cell);
            continue;
        }
        // The cell is added twice in the same place under opposite conditions, so one of the two
        // shows for a row. The array keeps its own copy, so changing the cell afterwards leaves
        // the first one as it was.
        cell[QStringLiteral("visible")] = QStringLiteral("not (") + grey + u')';
        cells.append(cell);
        cell[QStringLiteral("visible")] = grey;
        cell[QStringLiteral("color")] = QStringLiteral("#8c8c8c");
        cells.append(cell);
    }
    QJsonObject master = Builder::band(QStringLiteral("masterData"), b.rowHeight, cells);
    master[QStringLiteral("dataset")] = dataset;
    // A filter of nothing but spaces counts as none, and the band then has no "filter" key.
    const QString rowFilter = b.pick(table.value(QStringLiteral("rowFilter")));
    if (!rowFilter.trimmed().isEmpty())
        master[QStringLiteral("filter")] = rowFilter;
    return master;
}

QJsonObject pageNumbersBand(const Builder &b)
{
    const QJsonObject words{{QStringLiteral("a"), QStringLiteral("صفحة [Page] من [TotalPages]")},
                            {QStringLiteral("e"), QStringLiteral("Page [Page] of [TotalPages]")}};
    return Builder::band(QStringLiteral("pageFooter"), 8,
                         QJsonArray{b.text(0, 2, b.width, 5, words, QStringLiteral("center"))});
}

} // namespace

namespace TableLayout {

// True as soon as one column carries "ifField", whatever its value: the result of expand can then
// vary with the field check it is given.
bool dependsOnFields(const QJsonObject &table)
{
    for (const QJsonValue &v : table.value(QStringLiteral("columns")).toArray()) {
        if (v.toObject().contains(QStringLiteral("ifField")))
            return true;
    }
    return false;
}

// On failure returns false with the error set and leaves bands untouched; on success replaces
// bands as a whole and does not touch the error.
bool expand(const QJsonObject &table, ReportLanguage language, QJsonObject &bands, QString &error,
            const FieldCheck &hasField)
{
    const QString dataset = table.value(QStringLiteral("dataset")).toString();
    if (dataset.isEmpty() || table.value(QStringLiteral("columns")).toArray().isEmpty()) {
        error = QStringLiteral("A table needs a dataset and at least one column");
        return false;
    }
    const Builder b = builderOf(table, language);
    const std::vector<Column> columns = columnsOf(table, b, dataset, hasField);

    // Groups: headers outermost first, footers innermost first after the rows.
    const QJsonArray groups = table.value(QStringLiteral("groups")).toArray();
    const QJsonValue totalCaption = table.value(QStringLiteral("totalCaption"));
    QJsonArray out{titleBand(table, b), captionsBand(columns, b)};
    for (const QJsonValue &g : groups)
        out.append(groupHeaderBand(g.toObject(), b));
    out.append(rowsBand(table, columns, b, dataset));
    // Backwards, so that groups A and B give headers A, B and footers B, A around the rows. The
    // index is signed, so the loop also ends properly when there are no groups.
    for (qsizetype i = groups.size() - 1; i >= 0; --i) {
        const QJsonObject go = groups[i].toObject();
        // A group's own caption wins over the table's, even if it is empty.
        const QJsonValue caption =
            go.contains(QStringLiteral("totalCaption")) ? go.value(QStringLiteral("totalCaption")) : totalCaption;
        out.append(totalsBand(QStringLiteral("groupFooter"), caption, columns, b));
    }
    // Only the summary depends on this. A group gets its footer even without totals, and the
    // caption then spans all columns.
    const bool anyTotal =
        std::any_of(columns.cbegin(), columns.cend(), [](const Column &c) { return !c.total.isEmpty(); });
    if (anyTotal)
        out.append(totalsBand(QStringLiteral("summary"), totalCaption, columns, b));
    // On unless the description holds a JSON false; a missing value or one of another type counts
    // as true.
    const bool pageNumbers = table.value(QStringLiteral("pageNumbers")).toBool(true);
    if (pageNumbers)
        out.append(pageNumbersBand(b));

    // Page numbers force "twoPass" because their text includes the total number of pages, which is
    // known only once the whole report has been laid out.
    bands = QJsonObject{{QStringLiteral("kind"), QStringLiteral("bands")},
                        {QStringLiteral("name"), table.value(QStringLiteral("name"))},
                        {QStringLiteral("page"), table.value(QStringLiteral("page")).toObject()},
                        {QStringLiteral("rightToLeft"), b.rtl},
                        {QStringLiteral("twoPass"), pageNumbers || table.value(QStringLiteral("twoPass")).toBool()},
                        {QStringLiteral("variables"), table.value(QStringLiteral("variables"))},
                        {QStringLiteral("bands"), out}};
    return true;
}

} // namespace TableLayout
