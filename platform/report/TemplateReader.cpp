/*
 * Turns a JSON template into a ReportTemplate for one language and checks it on the way. The bytes
 * are parsed, a "table" description is expanded into bands by TableLayout, and a Reader then walks
 * the page, the variables, the bands and the objects of each band. The walk shares the language,
 * the reading direction, which must be known before the bands because objects inherit it, and the
 * first error met. A malformed expression does not stop the walk at once but leaves that error
 * set, so success needs an empty error as well as a true result.
 */
#include "TemplateReader.h"

#include "TableLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Serves one read only: the error is never cleared, so a second read after a failed one would fail
// too.
class Reader
{
public:
    explicit Reader(ReportLanguage language) : m_lang(language) {}

    bool read(const QJsonObject &root, ReportTemplate &t);
    QString error;

private:
    // Keeps the first message only, because later ones are often its consequence: a group header
    // with a malformed condition reports the parse error, not that the condition is missing. It
    // returns false so that a caller can fail and return in one statement.
    bool fail(const QString &where, const QString &message)
    {
        if (error.isEmpty())
            error = where.isEmpty() ? message : where + QStringLiteral(": ") + message;
        return false;
    }

    // Picks the twin by presence, not by content: {"a": "", "e": "Total"} gives an empty text in
    // Arabic, while {"e": "Total"} gives "Total" in both languages. A bare number becomes its
    // text, so an expression may be written as 5 instead of "5". A boolean or null gives an empty
    // text.
    QString text(const QJsonValue &v) const
    {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            const QString mine = m_lang == ReportLanguage::Arabic ? QStringLiteral("a") : QStringLiteral("e");
            const QString other = m_lang == ReportLanguage::Arabic ? QStringLiteral("e") : QStringLiteral("a");
            return o.contains(mine) ? o.value(mine).toString() : o.value(other).toString();
        }
        if (v.isDouble())
            return QString::number(v.toDouble());
        return v.toString();
    }

    // Does not borrow the other language's twin as text() does: {"a": true} read in English gives
    // the fallback, since a direction set for one language says nothing about the other.
    bool flag(const QJsonValue &v, bool fallback) const
    {
        if (v.isObject())
            return v.toObject()
                .value(m_lang == ReportLanguage::Arabic ? QStringLiteral("a") : QStringLiteral("e"))
                .toBool(fallback);
        return v.toBool(fallback);
    }

    // Null means either that no expression was given or that it is malformed; only the error tells
    // them apart. A caller for which the expression is optional may go on, because readObject()
    // and read() test the error before they report success.
    std::shared_ptr<const ReportExpression> expression(const QJsonValue &v, const QString &where)
    {
        const QString source = text(v);
        if (source.trimmed().isEmpty())
            return nullptr;
        QString e;
        auto expr = ReportExpression::parse(source, e);
        if (!expr)
            fail(where, e);
        return expr;
    }

    bool readPage(const QJsonObject &o, ReportPageSetup &page);
    bool readBand(const QJsonObject &o, const QString &where, ReportBand &band);
    bool readObject(const QJsonObject &o, const QString &where, ReportObject &obj);
    bool readTextStyle(const QJsonObject &o, const QString &where, ReportObject &obj);

    ReportLanguage m_lang;
    // Direction of the whole report, and the default of every object that does not set its own.
    bool m_rtl = false;
};

// Starts from an empty template, so nothing of an earlier read survives in `t`. On failure `t`
// keeps whatever was read up to that point and must not be used.
bool Reader::read(const QJsonObject &root, ReportTemplate &t)
{
    t = ReportTemplate();
    t.name = text(root.value(QStringLiteral("name")));
    t.twoPass = root.value(QStringLiteral("twoPass")).toBool();
    // Without a "rightToLeft" entry, Arabic reads from the right and English from the left. This
    // has to come before the bands, whose objects resolve "start" and "end" by it.
    m_rtl = flag(root.value(QStringLiteral("rightToLeft")), m_lang == ReportLanguage::Arabic);
    t.rightToLeft = m_rtl;
    t.mirror = root.value(QStringLiteral("mirror")).toBool();
    if (!readPage(root.value(QStringLiteral("page")).toObject(), t.page))
        return false;
    const QJsonObject vars = root.value(QStringLiteral("variables")).toObject();
    // QJsonObject holds its keys sorted, so the variables arrive in key order and not in the order
    // of the file.
    for (auto it = vars.begin(); it != vars.end(); ++it)
        t.variables.emplace_back(it.key(), text(it.value()));

    std::vector<ReportBand> footers;
    const QJsonArray bands = root.value(QStringLiteral("bands")).toArray();
    for (int i = 0; i < bands.size(); ++i) {
        const QJsonObject bo = bands[i].toObject();
        // Messages count bands from 1, as a person reading the template would.
        const QString where = QStringLiteral("band %1").arg(i + 1);
        ReportBand band;
        if (!readBand(bo, where, band))
            return false;
        // Moves the band into its slot, so after this call `band` is spent. A filled slot means
        // the type came twice, which is refused instead of letting the later band win.
        auto single = [&](std::optional<ReportBand> &slot) {
            if (slot)
                return fail(where, QStringLiteral("a report has only one band of this type"));
            slot = std::move(band);
            return true;
        };
        bool ok = true;
        switch (band.type) {
        case ReportBand::Type::ReportTitle:
            ok = single(t.title);
            break;
        case ReportBand::Type::PageHeader:
            ok = single(t.pageHeader);
            break;
        case ReportBand::Type::MasterData:
            ok = single(t.masterData);
            break;
        case ReportBand::Type::DetailData:
            ok = single(t.detailData);
            break;
        case ReportBand::Type::Summary:
            ok = single(t.summary);
            break;
        case ReportBand::Type::PageFooter:
            ok = single(t.pageFooter);
            break;
        // Footers wait until every header is known, since their pairing counts from the last
        // group.
        case ReportBand::Type::GroupFooter:
            footers.push_back(std::move(band));
            break;
        case ReportBand::Type::GroupHeader: {
            ReportGroup g;
            // The condition belongs to the group and not to the band, so it is read from the JSON
            // object here and not in readBand().
            g.condition = expression(bo.value(QStringLiteral("condition")), where);
            if (!g.condition)
                return fail(where, QStringLiteral("a group header needs a condition"));
            g.header = std::move(band);
            t.groups.push_back(std::move(g));
            break;
        }
        }
        if (!ok)
            return false;
    }
    // Guards the loop below, whose index would otherwise run below zero and wrap around.
    if (footers.size() > t.groups.size())
        return fail(QString(), QStringLiteral("more group footers than group headers"));
    // Footers close groups from the inside out: the first footer belongs to the last header. With
    // headers A, B, C and footers f1, f2, k = 0 gives f1 to C and k = 1 gives f2 to B; A stays
    // without a footer.
    for (size_t k = 0; k < footers.size(); ++k)
        t.groups[t.groups.size() - 1 - k].footer = std::move(footers[k]);
    // Tested after the loop because the bands may stand in any order in the file.
    if ((!t.groups.empty() || t.detailData) && !t.masterData)
        return fail(QString(), QStringLiteral("groups and detail bands need a master data band"));
    // Catches what readBand() lets through: a malformed filter in a band without objects sets the
    // error but still returns true.
    return error.isEmpty();
}

// A missing width or height falls back to 210 by 297, an A4 sheet in millimetres; an explicit 0 or
// a negative one is refused.
bool Reader::readPage(const QJsonObject &o, ReportPageSetup &page)
{
    page.paper =
        QSizeF(o.value(QStringLiteral("width")).toDouble(210), o.value(QStringLiteral("height")).toDouble(297));
    page.landscape = o.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
    const QJsonArray m = o.value(QStringLiteral("margins")).toArray();
    // Margins not listed keep the value ReportPageSetup starts with, and entries after the fourth
    // are ignored.
    for (int i = 0; i < 4 && i < m.size(); ++i)
        page.margins[i] = m[i].toDouble();
    if (page.paper.width() <= 0 || page.paper.height() <= 0)
        return fail(QStringLiteral("page"), QStringLiteral("the paper needs a width and a height"));
    return true;
}

// Reads what all band types have in common; a group header's condition is left to read(). Fields
// that make no sense for the type, such as a dataset on a title, are stored without complaint.
bool Reader::readBand(const QJsonObject &o, const QString &where, ReportBand &band)
{
    static const std::pair<const char *, ReportBand::Type> types[] = {
        {"reportTitle", ReportBand::Type::ReportTitle}, {"pageHeader", ReportBand::Type::PageHeader},
        {"groupHeader", ReportBand::Type::GroupHeader}, {"masterData", ReportBand::Type::MasterData},
        {"detailData", ReportBand::Type::DetailData},   {"groupFooter", ReportBand::Type::GroupFooter},
        {"summary", ReportBand::Type::Summary},         {"pageFooter", ReportBand::Type::PageFooter}};
    const QString type = o.value(QStringLiteral("type")).toString();
    bool known = false;
    for (const auto &[name, t] : types) {
        if (type == QLatin1String(name)) {
            band.type = t;
            known = true;
        }
    }
    if (!known)
        return fail(where, QStringLiteral("unknown band type \"%1\"").arg(type));
    band.height = o.value(QStringLiteral("height")).toDouble();
    if (band.height < 0)
        return fail(where, QStringLiteral("negative height"));
    band.dataset = o.value(QStringLiteral("dataset")).toString();
    band.masterField = o.value(QStringLiteral("masterField")).toString();
    band.detailField = o.value(QStringLiteral("detailField")).toString();
    // A malformed filter only sets the error here; the first object, or the end of read(), turns
    // it into a failure.
    band.filter = expression(o.value(QStringLiteral("filter")), where);
    if ((band.type == ReportBand::Type::MasterData || band.type == ReportBand::Type::DetailData)
        && band.dataset.isEmpty())
        return fail(where, QStringLiteral("a data band needs a dataset"));
    const QJsonArray objects = o.value(QStringLiteral("objects")).toArray();
    for (int i = 0; i < objects.size(); ++i) {
        ReportObject obj;
        // The place grows with the nesting, so a message reads "band 2, object 3: negative size".
        if (!readObject(objects[i].toObject(), where + QStringLiteral(", object %1").arg(i + 1), obj))
            return false;
        band.objects.push_back(std::move(obj));
    }
    return true;
}

// Anything but a string that QColor understands gives the fallback, so a misspelt colour is not an
// error.
QColor colorOf(const QJsonValue &v, const QColor &fallback)
{
    const QColor c(v.toString());
    return v.isString() && c.isValid() ? c : fallback;
}

// Reads the geometry and the settings of the object's type, then leaves text, font and alignment
// to readTextStyle(), which runs for every type.
bool Reader::readObject(const QJsonObject &o, const QString &where, ReportObject &obj)
{
    static const std::pair<const char *, ReportObject::Type> types[] = {
        {"text", ReportObject::Type::Text},         {"line", ReportObject::Type::Line},
        {"frame", ReportObject::Type::Frame},       {"picture", ReportObject::Type::Picture},
        {"checkbox", ReportObject::Type::CheckBox}, {"qrcode", ReportObject::Type::QrCode},
        {"barchart", ReportObject::Type::BarChart}};
    // An object without a type is a text.
    const QString type = o.value(QStringLiteral("type")).toString(QStringLiteral("text"));
    bool known = false;
    for (const auto &[name, t] : types) {
        if (type == QLatin1String(name)) {
            obj.type = t;
            known = true;
        }
    }
    if (!known)
        return fail(where, QStringLiteral("unknown object type \"%1\"").arg(type));
    obj.name = o.value(QStringLiteral("name")).toString();
    obj.tag = o.value(QStringLiteral("tag")).toInt();
    obj.rect = QRectF(o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble(),
                      o.value(QStringLiteral("w")).toDouble(), o.value(QStringLiteral("h")).toDouble());
    // A line is exempt because its width and height give a direction: a negative height is a line
    // that rises.
    if (obj.type != ReportObject::Type::Line && (obj.rect.width() < 0 || obj.rect.height() < 0))
        return fail(where, QStringLiteral("negative size"));
    obj.visible = expression(o.value(QStringLiteral("visible")), where);
    obj.lineWidth = o.value(QStringLiteral("lineWidth")).toDouble(0.2);
    obj.lineColor = colorOf(o.value(QStringLiteral("lineColor")), Qt::black);
    // Without a valid "fill" the colour stays an invalid QColor, which differs from white or
    // black.
    obj.fill = colorOf(o.value(QStringLiteral("fill")), QColor());
    const QString frame = o.value(QStringLiteral("frame")).toString();
    // "all" needs its own test: searched for letters like the others, it would match only the "l"
    // and give a left border alone.
    const bool all = frame == QLatin1String("all") || obj.type == ReportObject::Type::Frame;
    // The borders are indexed left, top, right, bottom. A frame of "lr" sets 0 and 2, and "tb"
    // sets 1 and 3; the order of the letters does not matter.
    for (int i = 0; i < 4; ++i)
        obj.border[i] = all || frame.contains(QLatin1Char("ltrb"[i]));

    switch (obj.type) {
    case ReportObject::Type::CheckBox:
        obj.checked = expression(o.value(QStringLiteral("checked")), where);
        if (!obj.checked)
            return fail(where, QStringLiteral("a check box needs \"checked\""));
        break;
    case ReportObject::Type::QrCode:
        obj.qrMargin = o.value(QStringLiteral("margin")).toInt(4);
        obj.qrPixelSize = o.value(QStringLiteral("pixelSize")).toInt(3);
        obj.qrLevel = o.value(QStringLiteral("level")).toInt(0);
        obj.dataset = o.value(QStringLiteral("dataset")).toString();
        obj.dataField = o.value(QStringLiteral("field")).toString();
        // Checked here so that a bad number is reported with its place in the template. Missing
        // entries have taken their defaults by now and pass.
        if (obj.qrMargin < 0 || obj.qrPixelSize < 1 || obj.qrLevel < 0 || obj.qrLevel > 3)
            return fail(where, QStringLiteral("QR margin, pixel size or level out of range"));
        break;
    case ReportObject::Type::BarChart:
        obj.dataset = o.value(QStringLiteral("dataset")).toString();
        obj.category = expression(o.value(QStringLiteral("category")), where);
        obj.value = expression(o.value(QStringLiteral("value")), where);
        // The object's own initial bar colour serves as the fallback.
        obj.barColor = colorOf(o.value(QStringLiteral("barColor")), obj.barColor);
        if (obj.dataset.isEmpty() || !obj.category || !obj.value)
            return fail(where, QStringLiteral("a bar chart needs a dataset, a category and a value"));
        break;
    case ReportObject::Type::Picture:
        obj.keepAspect = o.value(QStringLiteral("keepAspect")).toBool(true);
        break;
    default:
        break;
    }
    // The error is tested as well because a malformed "visible" has been recorded without stopping
    // the read.
    return readTextStyle(o, where, obj) && error.isEmpty();
}

// Relies on the object's type being set already, and on `m_rtl` for the default direction.
bool Reader::readTextStyle(const QJsonObject &o, const QString &where, ReportObject &obj)
{
    // A picture's file name is compiled like a text, so it may hold expressions in brackets and
    // differ by language.
    const QJsonValue source =
        obj.type == ReportObject::Type::Picture ? o.value(QStringLiteral("file")) : o.value(QStringLiteral("text"));
    QString e;
    if (!obj.text.compile(text(source), e))
        return fail(where, e);
    obj.format = o.value(QStringLiteral("format")).toString();
    const QJsonObject font = o.value(QStringLiteral("font")).toObject();
    // Family and size keep the object's initial values when absent, whereas bold and italic fall
    // to false.
    obj.font.family = font.value(QStringLiteral("family")).toString(obj.font.family);
    obj.font.size = font.value(QStringLiteral("size")).toDouble(obj.font.size);
    obj.font.bold = font.value(QStringLiteral("bold")).toBool();
    obj.font.italic = font.value(QStringLiteral("italic")).toBool();
    if (obj.font.size <= 0)
        return fail(where, QStringLiteral("font size must be above 0"));
    obj.color = colorOf(o.value(QStringLiteral("color")), Qt::black);
    // Must precede the alignment, which depends on the direction of this object and not of the
    // report.
    obj.rightToLeft = flag(o.value(QStringLiteral("rightToLeft")), m_rtl);
    obj.wordWrap = o.value(QStringLiteral("wrap")).toBool();
    obj.stretch = o.value(QStringLiteral("stretch")).toBool();
    // "left" and "right" are fixed, while "start" and "end" follow the direction. "start" is left
    // in a left-to-right object (true != false) and right in a right-to-left one (true != true);
    // "end" is the reverse. The result holds only a physical side, so changing the direction later
    // would not move the text.
    const QString align = o.value(QStringLiteral("align")).toString(QStringLiteral("start"));
    if (align == QLatin1String("center"))
        obj.align = ReportObject::HAlign::Center;
    else if (align == QLatin1String("left") || align == QLatin1String("right"))
        obj.align = align == QLatin1String("left") ? ReportObject::HAlign::Left : ReportObject::HAlign::Right;
    else if (align == QLatin1String("start") || align == QLatin1String("end"))
        obj.align = (align == QLatin1String("start")) != obj.rightToLeft ? ReportObject::HAlign::Left
                                                                         : ReportObject::HAlign::Right;
    else
        return fail(where, QStringLiteral("unknown alignment \"%1\"").arg(align));
    // Any word other than "top" and "bottom" gives the centre; unlike "align", it raises no error.
    const QString valign = o.value(QStringLiteral("valign")).toString(QStringLiteral("center"));
    obj.valign = valign == QLatin1String("top")      ? ReportObject::VAlign::Top
                 : valign == QLatin1String("bottom") ? ReportObject::VAlign::Bottom
                                                     : ReportObject::VAlign::Center;
    return true;
}

} // namespace

namespace TemplateReader {

// Input that is not valid JSON gives false here; read() is the one that reports it.
bool dependsOnFields(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    return doc.isObject() && doc.object().value(QStringLiteral("kind")).toString() == QLatin1String("table")
           && TableLayout::dependsOnFields(doc.object());
}

// `out` stays untouched when the JSON, the kind or the table expansion fails, but may be partly
// filled when the Reader fails.
bool read(const QByteArray &json, ReportLanguage language, ReportTemplate &out, QString &error,
          const TableLayout::FieldCheck &hasField)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        // Valid JSON can still be the wrong thing: an array such as [1] parses without error, so
        // it needs a message of its own.
        error = parseError.error != QJsonParseError::NoError
                    ? QStringLiteral("Not a valid template: %1 at offset %2")
                          .arg(parseError.errorString())
                          .arg(parseError.offset)
                    : QStringLiteral("Not a valid template: the top level must be an object");
        return false;
    }
    QJsonObject root = doc.object();
    const QString kind = root.value(QStringLiteral("kind")).toString(QStringLiteral("bands"));
    if (kind == QLatin1String("table")) {
        // `root` is both source and destination, so expand() has to be done reading the
        // description before it writes the bands. From here on both kinds take the same path.
        if (!TableLayout::expand(root, language, root, error, hasField))
            return false;
    } else if (kind != QLatin1String("bands")) {
        error = QStringLiteral("Unknown template kind \"%1\"").arg(kind);
        return false;
    }
    Reader reader(language);
    if (!reader.read(root, out)) {
        error = reader.error;
        return false;
    }
    return true;
}

// No field check is passed on, so a table description read from a file keeps all its columns.
bool readFile(const QString &path, ReportLanguage language, ReportTemplate &out, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    return read(file.readAll(), language, out, error);
}

} // namespace TemplateReader
