/*
 * Draws a band by walking its objects in order: print first measures the height, then places each
 * visible object, evaluates its content against m_state and appends its items to the page. Texts,
 * QR codes and untagged pictures take their content from objectText, which formats through the
 * object's memo. Memos and line styles are keyed by the object's address and last as long as the
 * printer, so the template's objects must stay where they are meanwhile. A failure goes to
 * m_state.fail and ends the band, possibly with some of its items already on the page.
 */
#include "BandPrinter.h"

#include "QrImage.h"
#include "ReportFormat.h"
#include "TextMeasure.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace {

// Screen pixels of the QR generator's bitmap, 96 to the inch, in millimetres.
constexpr double MmPerScreenPixel = 25.4 / 96.0;

// A text item with the object's look, made in its place at the end of the
// page: a page of a long report holds hundreds of them, and each moved into
// place would copy its texts once more.
PageItem &styledText(PreparedPage &page, const ReportObject &o, std::shared_ptr<const PageStyle> style, const QRectF &r,
                     QString text)
{
    // The caller sets whatever else the item needs through the returned reference, and should do
    // so before adding another item, as growth of the list may move this one.
    PageItem &item = page.items.emplace_back();
    item.kind = PageItem::Kind::Text;
    item.name = o.name;
    item.rect = r;
    item.text = std::move(text);
    item.style = std::move(style);
    return item;
}

// Makes a new, still changeable style at each call. memo keeps one per object for sharing, while
// printChart takes its own copy to alter.
std::shared_ptr<PageStyle> styleOf(const ReportObject &o)
{
    auto style = std::make_shared<PageStyle>();
    style->font = o.font;
    style->color = o.color;
    style->align = o.align;
    style->valign = o.valign;
    style->rightToLeft = o.rightToLeft;
    style->wordWrap = o.wordWrap;
    std::copy(std::begin(o.border), std::end(o.border), std::begin(style->border));
    style->lineWidth = o.lineWidth;
    style->lineColor = o.lineColor;
    style->fill = o.fill;
    return style;
}

} // namespace

BandPrinter::ObjectMemo &BandPrinter::memo(const ReportObject &o)
{
    // Only the format is compared on later calls. The style is taken at the first one, so a font
    // or colour changed afterwards does not reach the items of this printer.
    auto [it, added] = m_objects.try_emplace(&o);
    ObjectMemo &m = it->second;
    if (added) {
        m.style = styleOf(o);
        m.format = ReportFormat::Pattern(o.format);
    } else if (m.format.text() != o.format) {
        // The object's format was changed since: what was kept of the old one goes.
        m.format = ReportFormat::Pattern(o.format);
        m.lastValue.reset();
        m.lastText.clear();
    }
    return m;
}

namespace {

// Whether `b` is the very value `a` is: the same type and the same content,
// so that every text made of one is the text of the other (a floating
// number to the bit; a date and time never, as its zone shows in its text).
bool sameValue(const ReportValue &a, const ReportValue &b)
{
    // Without this test an Int 1 and a Float 1.0 could pass for each other, though a format may
    // show them differently.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case ReportValue::Type::Null:
        return true;
    case ReportValue::Type::Bool:
        return a.toBool() == b.toBool();
    case ReportValue::Type::Int:
        return a.toInt() == b.toInt();
    case ReportValue::Type::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing bits keeps 0.0 and -0.0 apart, which == would call equal though their texts
        // can differ, and lets a NaN match itself.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case ReportValue::Type::Money:
        return a.toMoney().raw() == b.toMoney().raw();
    case ReportValue::Type::Text:
        return a.toText() == b.toText();
    case ReportValue::Type::Date:
        return a.toDate() == b.toDate();
    case ReportValue::Type::DateTime:
        return false;
    }
    return false;
}

} // namespace

QString BandPrinter::formatted(ObjectMemo &memo, const ReportValue &value)
{
    // An empty lastValue means that nothing was formatted yet, which is different from holding a
    // Null value. Text and value are replaced together, so they always belong to each other.
    if (!memo.lastValue || !sameValue(*memo.lastValue, value)) {
        memo.lastText = memo.format.apply(value);
        memo.lastValue = value;
    }
    return memo.lastText;
}

const std::shared_ptr<const PageStyle> &BandPrinter::style(const ReportObject &o)
{
    return memo(o).style;
}

// A line keeps only its width and colour of the object's look.
const std::shared_ptr<const PageStyle> &BandPrinter::lineStyle(const ReportObject &o)
{
    // The returned reference points into a QHash, which may move its entries when another is
    // inserted; copy the pointer, as print does, before asking for the next line's style.
    auto it = m_lineStyles.find(&o);
    if (it == m_lineStyles.end()) {
        auto line = std::make_shared<PageStyle>();
        line->lineWidth = o.lineWidth;
        line->lineColor = o.lineColor;
        it = m_lineStyles.insert(&o, std::move(line));
    }
    return *it;
}

// The result tells whether the evaluation worked, `shown` whether to print: a hidden object gives
// true with `shown` false. An object without a visibility expression is shown.
bool BandPrinter::visible(const ReportObject &o, bool &shown)
{
    shown = true;
    if (!o.visible)
        return true;
    QString e;
    auto v = o.visible->evaluate(m_state, e);
    if (!v)
        return m_state.fail(QStringLiteral("%1 in the visibility of %2").arg(e, o.name));
    shown = v->toBool();
    return true;
}

bool BandPrinter::objectText(const ReportObject &o, QString &text, std::optional<ReportValue> *value)
{
    return objectText(o, memo(o), text, value);
}

// A data field takes precedence over the text template, which is then not looked at. When the
// field or a single expression gives the text, `value` receives the value behind it, moved out
// only after formatted has used it.
bool BandPrinter::objectText(const ReportObject &o, ObjectMemo &m, QString &text, std::optional<ReportValue> *value)
{
    if (!o.dataField.isEmpty()) {
        QString e;
        auto v = m_state.field(o.dataset, o.dataField, e);
        if (!v)
            return m_state.fail(e);
        text = formatted(m, *v);
        if (value)
            *value = std::move(*v);
        return true;
    }
    QString e;
    // Captures `e` by reference, so it reports what `e` holds when called, not the empty text of
    // this moment.
    const auto failed = [&] { return m_state.fail(o.name.isEmpty() ? e : QStringLiteral("%1: %2").arg(o.name, e)); };
    // A text of one expression, as a column's cell is: its value's text.
    if (const ReportExpression *only = o.text.single()) {
        QString exprError;
        auto v = only->evaluate(m_state, exprError);
        if (!v) {
            e = TextTemplate::failure(*only, exprError);
            return failed();
        }
        text = formatted(m, *v);
        if (value)
            *value = std::move(*v);
        return true;
    }
    // Text mixed from several parts goes past the memo's last value; only the parsed format is
    // reused.
    if (!o.text.expand(m_state, m.format, text, e, value))
        return failed();
    return true;
}

bool BandPrinter::measure(const ReportBand &band, double &height)
{
    // The band's own height is the minimum. In a band of 8, a stretching text that starts at 2 and
    // needs 11 gives 13, while one needing 4 leaves it at 8.
    height = band.height;
    for (const ReportObject &o : band.objects) {
        if (o.type != ReportObject::Type::Text || !o.stretch)
            continue;
        bool shown = true;
        QString text;
        // The text is evaluated only for a shown object, so an expression that would fail in a
        // hidden one does not stop the band here.
        if (!visible(o, shown) || (shown && !objectText(o, text)))
            return false;
        if (shown)
            height = std::max(height, o.rect.top() + TextMeasure::height(o.font, o.rect.width(), text, o.wordWrap));
    }
    return true;
}

QRectF BandPrinter::placed(const ReportObject &o, double left, double top) const
{
    const ReportTemplate &t = m_state.tmpl;
    // Both flags are needed: a right-to-left template without mirroring keeps its layout.
    if (!t.mirror || !t.rightToLeft)
        return o.rect.translated(left, top);
    const double width = t.page.size().width() - t.page.margins[0] - t.page.margins[2];
    // A line keeps its ends: it runs from the mirrored start the other way.
    const double x = o.type == ReportObject::Type::Line ? width - o.rect.left() : width - o.rect.right();
    const double w = o.type == ReportObject::Type::Line ? -o.rect.width() : o.rect.width();
    return QRectF(left + x, top + o.rect.top(), w, o.rect.height());
}

// Measures first, so `height` is set even in a counting pass. On false the page is not rolled
// back: items of earlier objects stay on it.
bool BandPrinter::print(const ReportBand &band, double top, size_t aggregateFrom, PreparedPage &page, double &height)
{
    // Set before measure, since expressions evaluated from here on, those of measuring included,
    // run against this state.
    m_state.aggregateFrom = aggregateFrom;
    if (!measure(band, height))
        return false;
    // The first pass of a two-pass report only counts the pages: its bands
    // take their measured heights and nothing is drawn.
    if (m_state.tmpl.twoPass && !m_state.finalPass)
        return true;
    const double left = m_state.tmpl.page.margins[0];
    // Remembered so that the band type can be stamped at the end on this band's items alone,
    // whatever number each object added.
    const size_t firstItem = page.items.size();
    for (const ReportObject &o : band.objects) {
        bool shown = true;
        if (!visible(o, shown))
            return false;
        if (!shown)
            continue;
        const QRectF r = placed(o, left, top);
        bool ok = true;
        switch (o.type) {
        case ReportObject::Type::Text:
            ok = printText(o, r, page);
            break;
        case ReportObject::Type::Line: {
            PageItem &item = page.items.emplace_back();
            item.kind = PageItem::Kind::Line;
            item.name = o.name;
            item.rect = r;
            item.style = lineStyle(o);
            break;
        }
        case ReportObject::Type::Frame:
            // A frame is a text item with empty text whose kind is then replaced, which gives it
            // the border and fill of the object's style.
            styledText(page, o, style(o), r, QString()).kind = PageItem::Kind::Rect;
            break;
        case ReportObject::Type::CheckBox: {
            QString e;
            // Evaluated before the item is made, so a failing expression leaves no half-filled
            // check box on the page.
            auto v = o.checked->evaluate(m_state, e);
            if (!v)
                return m_state.fail(QStringLiteral("%1 in check box %2").arg(e, o.name));
            PageItem &item = styledText(page, o, style(o), r, QString());
            item.kind = PageItem::Kind::CheckBox;
            item.checked = v->toBool();
            break;
        }
        case ReportObject::Type::Picture: {
            QString file;
            // A picture registered under the object's tag wins over its own text. A blank entry
            // still counts as registered: the place stays empty and the text is not tried. Tag 0
            // means untagged.
            if (o.tag != 0 && m_state.ctx.taggedPictures.contains(o.tag))
                file = m_state.ctx.taggedPictures.value(o.tag).trimmed();
            else if (!objectText(o, file))
                return false;
            printPicture(o, r, file, page);
            break;
        }
        case ReportObject::Type::QrCode:
            ok = printQr(o, r, page);
            break;
        case ReportObject::Type::BarChart:
            ok = printChart(o, r, page);
            break;
        }
        if (!ok)
            return false;
    }
    // A chart adds many items and an empty QR code none, so the range is walked instead of
    // counting one item per object.
    for (size_t i = firstItem; i < page.items.size(); ++i)
        page.items[i].band = band.type;
    return true;
}

bool BandPrinter::printText(const ReportObject &o, const QRectF &r, PreparedPage &page)
{
    ObjectMemo &m = memo(o);
    QString text;
    std::optional<ReportValue> value;
    if (!objectText(o, m, text, &value))
        return false;
    // The hook may rewrite the text in place. Comparing with the copy shows whether it did; if
    // not, the item keeps the value behind its text.
    if (m_state.ctx.beforePrint) {
        const QString computed = text;
        m_state.ctx.beforePrint(o, text);
        if (text != computed)
            value.reset(); // the program's text replaces the value
    }
    QRectF box = r;
    // Measured again because the hook may have made the text longer or shorter. The box grows but
    // is never lower than the designed one.
    if (o.stretch)
        box.setHeight(std::max(r.height(), TextMeasure::height(o.font, r.width(), text, o.wordWrap)));
    // The box is finished before this call, as `text` is moved away here and must not be read
    // afterwards.
    PageItem &item = styledText(page, o, m.style, box, std::move(text));
    item.value = std::move(value);
    item.format = o.format;
    return true;
}

bool BandPrinter::printQr(const ReportObject &o, const QRectF &r, PreparedPage &page)
{
    QString text;
    if (!objectText(o, text))
        return false;
    if (m_state.ctx.beforePrint)
        m_state.ctx.beforePrint(o, text);
    // Empty text is no error: nothing is printed, which also lets the hook suppress the code by
    // clearing the text.
    if (text.isEmpty())
        return true;
    QString e;
    const QImage image = QrImage::render(text, o.qrMargin, o.qrPixelSize, o.qrLevel, e);
    if (image.isNull())
        return m_state.fail(QStringLiteral("QR code %1: %2").arg(o.name, e));
    PageItem item;
    item.kind = PageItem::Kind::Image;
    item.name = o.name;
    // Only the top left corner of the object is used; the size follows from the bitmap, so 120
    // pixels take 31.75 mm whatever the object's width.
    item.rect = QRectF(r.topLeft(), QSizeF(image.width(), image.height()) * MmPerScreenPixel);
    item.image = image;
    // Smoothing would blur the edges between the dark and light squares, which a scanner has to
    // tell apart.
    item.smooth = false;
    page.items.push_back(std::move(item));
    return true;
}

void BandPrinter::printPicture(const ReportObject &o, const QRectF &r, const QString &file, PreparedPage &page)
{
    if (file.isEmpty())
        return;
    // A relative name is looked up in baseFolder. Without one it is passed on unchanged and QImage
    // resolves it against the working directory.
    const QString path = QFileInfo(file).isRelative() && !m_state.ctx.baseFolder.isEmpty()
                             ? QDir(m_state.ctx.baseFolder).filePath(file)
                             : file;
    auto it = m_pictures.find(path);
    // A file that fails to load is kept as a null image, so it is tried once and not again for
    // each band. A file changed on disk later is not reloaded either.
    if (it == m_pictures.end())
        it = m_pictures.insert(path, QImage(path));
    if (it->isNull())
        return; // a picture that cannot be read leaves its place empty
    PageItem item;
    item.kind = PageItem::Kind::Image;
    item.name = o.name;
    item.rect = r;
    item.image = *it;
    item.keepAspect = o.keepAspect;
    page.items.push_back(std::move(item));
}

// Reads the whole dataset first and draws afterwards, because the bars' scale needs the highest
// value and their width the number of rows.
bool BandPrinter::printChart(const ReportObject &o, const QRectF &r, PreparedPage &page)
{
    const ReportDataSource *src = m_state.source(o.dataset);
    if (!src)
        return m_state.fail(QStringLiteral("Chart %1: dataset \"%2\" is not bound").arg(o.name, o.dataset));
    struct Bar
    {
        QString label;
        double value;
    };
    std::vector<Bar> bars;
    // The chart moves the dataset's current row. It is put back on success and on failure, or
    // later objects and bands would read the chart's last row.
    const int savedRow = m_state.currentRow(o.dataset);
    for (int row = 0; row < src->rowCount(); ++row) {
        m_state.setRow(o.dataset, row, false);
        QString e;
        auto c = o.category->evaluate(m_state, e);
        // When the category fails the value is not evaluated, so `v` is empty in both cases and
        // `e` holds the first error.
        auto v = c ? o.value->evaluate(m_state, e) : std::nullopt;
        if (!v) {
            m_state.setRow(o.dataset, savedRow, false);
            return m_state.fail(QStringLiteral("Chart %1: %2").arg(o.name, e));
        }
        bars.push_back({c->toText(), v->toDouble()});
    }
    m_state.setRow(o.dataset, savedRow, false);
    if (o.rightToLeft)
        std::reverse(bars.begin(), bars.end());

    const size_t firstPart = page.items.size();
    PageItem axis;
    axis.kind = PageItem::Kind::Line;
    axis.name = o.name + QStringLiteral(".axis");
    const double labelHeight = 5, valueHeight = 4;
    // The strip of 4 at the top leaves room for the value above the tallest bar, the 5 at the
    // bottom for the labels: an object 40 high has a plot of 31.
    const QRectF plot(r.left(), r.top() + valueHeight, r.width(), r.height() - labelHeight - valueHeight);
    axis.rect = QRectF(plot.bottomLeft(), plot.bottomRight());
    // The items of one chart share this number, made from the index of its first item plus one: a
    // chart starting at index 12 gets 13, and one opening the page gets 1, not 0. Set here already
    // because a chart without rows returns with its axis alone.
    axis.chart = int(firstPart) + 1;
    page.items.push_back(std::move(axis));
    if (bars.empty())
        return true;
    // Starting at 0 keeps the bars standing on the axis. If no value is positive it stays 0, which
    // the loop below tests before dividing.
    double top = 0;
    for (const Bar &b : bars)
        top = std::max(top, b.value);
    const double slot = plot.width() / double(bars.size());
    // The labels and values: the object's look, smaller and centred.
    const std::shared_ptr<PageStyle> small = styleOf(o);
    small->font.size = std::min(o.font.size, 7.0);
    small->align = ReportObject::HAlign::Center;
    auto barStyle = std::make_shared<PageStyle>();
    barStyle->fill = o.barColor;
    for (size_t i = 0; i < bars.size(); ++i) {
        // For values 50 and 100 in a plot of 31 the bars are 15.5 and 31 high. A negative value
        // gets no height, but its label and number are still printed.
        const double h = top > 0 ? std::max(0.0, bars[i].value) / top * plot.height() : 0;
        const double x = plot.left() + slot * double(i);
        PageItem bar;
        bar.kind = PageItem::Kind::Rect;
        bar.name = o.name + QStringLiteral(".bar");
        // The bar takes the middle 70 percent of its slot: four rows in a width of 80 have slots
        // of 20 and bars of 14, with 3 free on either side. Label and value use the full slot.
        bar.rect = QRectF(x + slot * 0.15, plot.bottom() - h, slot * 0.7, h);
        bar.style = barStyle;
        page.items.push_back(std::move(bar));
        styledText(page, o, small, QRectF(x, plot.bottom(), slot, labelHeight), bars[i].label);
        styledText(page, o, small, QRectF(x, plot.bottom() - h - valueHeight, slot, valueHeight),
                   ReportFormat::apply(o.format, ReportValue(bars[i].value)));
    }
    for (size_t i = firstPart; i < page.items.size(); ++i)
        page.items[i].chart = int(firstPart) + 1;
    return true;
}
