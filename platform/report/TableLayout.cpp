#include "TableLayout.h"

#include <QJsonArray>

namespace {

struct Column
{
    QJsonValue caption;
    QString expression; // resolved to the language already
    QString format;
    QString align;
    QString total; // "sum", "count" or empty
    QString totalExpression; // what the total adds up; the cell's expression when empty
    double x = 0, w = 0;
};

struct Builder
{
    ReportLanguage lang = ReportLanguage::English;
    bool rtl = false;
    QJsonObject font;
    double rowHeight = 6;
    double width = 0; // printable width

    QString pick(const QJsonValue &v) const
    {
        if (!v.isObject())
            return v.toString();
        const QJsonObject o = v.toObject();
        const QString mine = lang == ReportLanguage::Arabic ? QStringLiteral("a") : QStringLiteral("e");
        return o.contains(mine) ? o.value(mine).toString() : o.value(mine == QLatin1String("a") ? QStringLiteral("e") : QStringLiteral("a")).toString();
    }

    QJsonObject text(double x, double y, double w, double h, const QJsonValue &content, const QString &align = QStringLiteral("start")) const
    {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y},
                           {QStringLiteral("w"), w}, {QStringLiteral("h"), h}, {QStringLiteral("text"), content},
                           {QStringLiteral("align"), align}, {QStringLiteral("font"), font}};
    }

    static QJsonObject band(const QString &type, double height, const QJsonArray &objects)
    {
        return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("height"), height}, {QStringLiteral("objects"), objects}};
    }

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
    if (!expression.isEmpty())
        return expression;
    return dataset + QStringLiteral(".\"") + field + u'"';
}

QString totalText(const Column &c)
{
    if (c.total == QLatin1String("count"))
        return QStringLiteral("[COUNT()]");
    return QStringLiteral("[SUM(%1)]").arg(c.totalExpression.isEmpty() ? c.expression : c.totalExpression);
}

} // namespace

namespace TableLayout {

bool dependsOnFields(const QJsonObject &table)
{
    for (const QJsonValue &v : table.value(QStringLiteral("columns")).toArray()) {
        if (v.toObject().contains(QStringLiteral("ifField")))
            return true;
    }
    return false;
}

bool expand(const QJsonObject &table, ReportLanguage language, QJsonObject &bands, QString &error, const FieldCheck &hasField)
{
    Builder b;
    b.lang = language;
    const QJsonValue rtlValue = table.value(QStringLiteral("rightToLeft"));
    b.rtl = rtlValue.isUndefined() ? language == ReportLanguage::Arabic : (b.pick(rtlValue) == QLatin1String("true") || rtlValue.toBool());
    b.font = table.value(QStringLiteral("font")).toObject();
    if (!b.font.contains(QStringLiteral("size")))
        b.font[QStringLiteral("size")] = 9;
    b.rowHeight = table.value(QStringLiteral("rowHeight")).toDouble(6);
    const QString dataset = table.value(QStringLiteral("dataset")).toString();
    const QJsonArray columnsIn = table.value(QStringLiteral("columns")).toArray();
    if (dataset.isEmpty() || columnsIn.isEmpty()) {
        error = QStringLiteral("A table needs a dataset and at least one column");
        return false;
    }

    const QJsonObject page = table.value(QStringLiteral("page")).toObject();
    const bool landscape = page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
    const double paperW = page.value(landscape ? QStringLiteral("height") : QStringLiteral("width")).toDouble(landscape ? 297 : 210);
    const QJsonArray margins = page.value(QStringLiteral("margins")).toArray();
    const double left = margins.size() > 0 ? margins[0].toDouble() : 10;
    const double right = margins.size() > 2 ? margins[2].toDouble() : 10;
    b.width = paperW - left - right;

    std::vector<Column> columns;
    double declared = 0;
    for (const QJsonValue &v : columnsIn) {
        const QJsonObject o = v.toObject();
        const QString ifField = o.value(QStringLiteral("ifField")).toString();
        if (!ifField.isEmpty() && hasField && !hasField(dataset, ifField))
            continue;
        Column c;
        c.caption = o.value(QStringLiteral("caption"));
        c.expression = cellExpression(dataset, b.pick(o.value(QStringLiteral("field"))), b.pick(o.value(QStringLiteral("expression"))));
        c.format = o.value(QStringLiteral("format")).toString();
        c.align = o.value(QStringLiteral("align")).toString(QStringLiteral("start"));
        c.total = o.value(QStringLiteral("total")).toString();
        c.totalExpression = b.pick(o.value(QStringLiteral("totalExpression")));
        c.w = o.value(QStringLiteral("width")).toDouble(20);
        declared += c.w;
        columns.push_back(c);
    }
    double x = 0;
    for (Column &c : columns) {
        c.w *= b.width / declared;
        c.x = b.rtl ? b.width - x - c.w : x;
        x += c.w;
    }

    QJsonArray out;
    // Title.
    QJsonArray titleObjects;
    titleObjects.append(b.withFont(b.text(0, 0, b.width, 10, table.value(QStringLiteral("title")), QStringLiteral("center")), 14, true));
    double titleHeight = 12;
    if (table.contains(QStringLiteral("subtitle"))) {
        // A subtitle of several lines (a name above the period) grows its band.
        QJsonObject subtitle = b.text(0, 11, b.width, 6, table.value(QStringLiteral("subtitle")), QStringLiteral("center"));
        subtitle[QStringLiteral("wrap")] = true;
        subtitle[QStringLiteral("stretch")] = true;
        titleObjects.append(subtitle);
        titleHeight = 19;
    }
    out.append(Builder::band(QStringLiteral("reportTitle"), titleHeight, titleObjects));

    // Column captions on every page.
    QJsonArray header;
    for (const Column &c : columns) {
        QJsonObject cell = b.withFont(b.text(c.x, 0, c.w, b.rowHeight, c.caption, c.align), b.font.value(QStringLiteral("size")).toDouble(), true);
        cell[QStringLiteral("frame")] = QStringLiteral("all");
        cell[QStringLiteral("fill")] = QStringLiteral("#e6e6e6");
        header.append(cell);
    }
    out.append(Builder::band(QStringLiteral("pageHeader"), b.rowHeight, header));

    // Groups: headers outermost first, footers innermost first after the rows.
    const QJsonArray groups = table.value(QStringLiteral("groups")).toArray();
    const QJsonValue totalCaption = table.value(QStringLiteral("totalCaption"));
    auto totalsBand = [&](const QString &type, const QJsonValue &caption) {
        QJsonArray objects;
        double captionWidth = 0;
        for (const Column &c : columns) {
            if (!c.total.isEmpty())
                break;
            captionWidth += c.w;
        }
        if (captionWidth > 0)
            objects.append(b.withFont(b.text(b.rtl ? b.width - captionWidth : 0, 0, captionWidth, b.rowHeight, caption), b.font.value(QStringLiteral("size")).toDouble(), true));
        for (const Column &c : columns) {
            if (c.total.isEmpty())
                continue;
            QJsonObject cell = b.withFont(b.text(c.x, 0, c.w, b.rowHeight, totalText(c), c.align), b.font.value(QStringLiteral("size")).toDouble(), true);
            cell[QStringLiteral("format")] = c.total == QLatin1String("count") ? QString() : c.format;
            cell[QStringLiteral("frame")] = QStringLiteral("t");
            objects.append(cell);
        }
        return Builder::band(type, b.rowHeight + 1, objects);
    };
    for (const QJsonValue &g : groups) {
        const QJsonObject go = g.toObject();
        const QString expr = b.pick(go.value(QStringLiteral("expression")));
        QJsonObject band = Builder::band(QStringLiteral("groupHeader"), b.rowHeight + 1,
            QJsonArray{b.withFont(b.text(0, 0.5, b.width, b.rowHeight, b.pick(go.value(QStringLiteral("caption"))) + QStringLiteral("[") + expr + QStringLiteral("]")),
                                  b.font.value(QStringLiteral("size")).toDouble(), true)});
        band[QStringLiteral("condition")] = expr;
        out.append(band);
    }

    // A row for which "greyWhen" holds prints its cells in grey.
    const QString grey = b.pick(table.value(QStringLiteral("greyWhen")));
    QJsonArray cells;
    for (const Column &c : columns) {
        QJsonObject cell = b.text(c.x, 0, c.w, b.rowHeight, QStringLiteral("[") + c.expression + QStringLiteral("]"), c.align);
        cell[QStringLiteral("format")] = c.format;
        cell[QStringLiteral("frame")] = QStringLiteral("b");
        cell[QStringLiteral("lineColor")] = QStringLiteral("#b0b0b0");
        if (grey.trimmed().isEmpty()) {
            cells.append(cell);
            continue;
        }
        cell[QStringLiteral("visible")] = QStringLiteral("not (") + grey + u')';
        cells.append(cell);
        cell[QStringLiteral("visible")] = grey;
        cell[QStringLiteral("color")] = QStringLiteral("#8c8c8c");
        cells.append(cell);
    }
    QJsonObject master = Builder::band(QStringLiteral("masterData"), b.rowHeight, cells);
    master[QStringLiteral("dataset")] = dataset;
    // Only the rows for which "rowFilter" holds are printed and totalled.
    const QString rowFilter = b.pick(table.value(QStringLiteral("rowFilter")));
    if (!rowFilter.trimmed().isEmpty())
        master[QStringLiteral("filter")] = rowFilter;
    out.append(master);

    for (qsizetype i = groups.size() - 1; i >= 0; --i) {
        const QJsonObject go = groups[i].toObject();
        const QJsonValue caption = go.contains(QStringLiteral("totalCaption")) ? go.value(QStringLiteral("totalCaption")) : totalCaption;
        out.append(totalsBand(QStringLiteral("groupFooter"), caption));
    }
    bool anyTotal = false;
    for (const Column &c : columns)
        anyTotal = anyTotal || !c.total.isEmpty();
    if (anyTotal)
        out.append(totalsBand(QStringLiteral("summary"), totalCaption));

    const bool pageNumbers = table.value(QStringLiteral("pageNumbers")).toBool(true);
    if (pageNumbers) {
        const QJsonObject words{{QStringLiteral("a"), QStringLiteral("صفحة [Page] من [TotalPages]")},
                                {QStringLiteral("e"), QStringLiteral("Page [Page] of [TotalPages]")}};
        out.append(Builder::band(QStringLiteral("pageFooter"), 8, QJsonArray{b.text(0, 2, b.width, 5, words, QStringLiteral("center"))}));
    }

    bands = QJsonObject{{QStringLiteral("kind"), QStringLiteral("bands")},
                        {QStringLiteral("name"), table.value(QStringLiteral("name"))},
                        {QStringLiteral("page"), page},
                        {QStringLiteral("rightToLeft"), b.rtl},
                        {QStringLiteral("twoPass"), pageNumbers || table.value(QStringLiteral("twoPass")).toBool()},
                        {QStringLiteral("variables"), table.value(QStringLiteral("variables"))},
                        {QStringLiteral("bands"), out}};
    return true;
}

} // namespace TableLayout
