/*
 * Fills pages from top to bottom, measuring a band before it prints and opening a new page when it
 * would not fit. prepare() makes one pass or two, each with a fresh Run, whose execute() checks
 * the datasets, prints the title, page header, master rows and summary in turn and closes the last
 * page. Printed data rows are appended to `emitted`, and a band is given the index there from
 * which its totals start: 0 for title and summary, the group's start for group bands. A failing
 * step returns false and ends the pass.
 */
#include "ReportEngine.h"

#include "BandPrinter.h"

namespace {

using Band = ReportBand;

// State of a single pass. An object serves one execute(), which moves the pages out and resets
// nothing.
class Run : public EngineState
{
public:
    Run(const ReportTemplate &t, const ReportContext &c, bool finalPass, int totalPages)
        : EngineState(t, c, finalPass, totalPages), m_printer(*this)
    {}

    bool execute(PreparedReport &out, QString &error);

private:
    bool bindDatasets();
    bool newPage(bool withHeader);
    bool finishPage();
    bool place(const Band &band, size_t aggregateFrom);
    bool runMaster();
    bool groupValues(std::vector<QString> &values);
    // Whether the band prints its current row (its filter holds).
    bool passes(const Band &band, bool &shown);
    bool printDetails(int masterRow);
    bool closeGroups(size_t from, int lastRow);

    BandPrinter m_printer;
    // For each group, the size of `emitted` when its current run of rows began; footers total from
    // there.
    std::vector<size_t> m_groupStart;
    size_t m_pageStart = 0;
    // Top of the next band on the current page, in millimetres from the page's upper edge.
    double m_y = 0;
    // Lowest edge a band may reach, above the bottom margin and the page footer.
    double m_bottom = 0;
};

bool Run::bindDatasets()
{
    auto need = [&](const QString &name) {
        if (name.isEmpty() || source(name))
            return true;
        return fail(QStringLiteral("Dataset \"%1\" is not bound to the report").arg(name));
    };
    return (!tmpl.masterData || need(tmpl.masterData->dataset)) && (!tmpl.detailData || need(tmpl.detailData->dataset));
}

bool Run::newPage(bool withHeader)
{
    pages.push_back(PreparedPage{tmpl.page.size(), {}});
    // A page of a report holds about as many items as the one before it.
    if (pages.size() > 1)
        pages.back().items.reserve(pages[pages.size() - 2].items.size() + 8);
    pageNumber = int(pages.size());
    m_pageStart = emitted.size();
    m_y = tmpl.page.margins[1];
    // A page 297 high with a bottom margin of 10 and a footer of 8 gives 279.
    m_bottom = tmpl.page.size().height() - tmpl.page.margins[3] - (tmpl.pageFooter ? tmpl.pageFooter->height : 0);
    if (m_bottom <= m_y)
        return fail(QStringLiteral("The page has no room between its margins"));
    if (withHeader && tmpl.pageHeader) {
        double h = 0;
        if (!m_printer.print(*tmpl.pageHeader, m_y, m_pageStart, pages.back(), h))
            return false;
        m_y += h;
    }
    return true;
}

bool Run::finishPage()
{
    if (!tmpl.pageFooter)
        return true;
    // The same height as m_bottom, so the footer keeps its place however little of the page is
    // filled.
    const double top = tmpl.page.size().height() - tmpl.page.margins[3] - tmpl.pageFooter->height;
    double h = 0;
    return m_printer.print(*tmpl.pageFooter, top, m_pageStart, pages.back(), h);
}

bool Run::place(const Band &band, size_t aggregateFrom)
{
    double h = 0;
    if (!m_printer.measure(band, h))
        return false;
    // The small tolerance keeps rounding in the summed heights from pushing a band that just fits
    // onto a new page.
    if (m_y + h > m_bottom + 1e-6) {
        // Room on a fresh page below its header. A taller band would fit on no page, so it fails
        // here instead of breaking pages in vain: with m_bottom 279, a top margin of 10 and a
        // header of 20, the limit is 249.
        const double room = m_bottom - tmpl.page.margins[1] - (tmpl.pageHeader ? tmpl.pageHeader->height : 0);
        if (h > room + 1e-6)
            return fail(QStringLiteral("A band of %1 mm does not fit on a page").arg(h, 0, 'f', 1));
        // The footer comes first, because newPage() moves m_pageStart and makes another page the
        // last one.
        if (!finishPage() || !newPage(true))
            return false;
    }
    double printed = 0;
    if (!m_printer.print(band, m_y, aggregateFrom, pages.back(), printed))
        return false;
    m_y += printed;
    return true;
}

bool Run::groupValues(std::vector<QString> &values)
{
    values.clear();
    for (const ReportGroup &g : tmpl.groups) {
        QString e;
        auto v = g.condition->evaluate(*this, e);
        if (!v)
            return fail(e + QStringLiteral(" in the group condition ") + g.condition->text());
        // Groups are compared by text, so values of different types with equal text do not start a
        // new group.
        values.push_back(v->toText());
    }
    return true;
}

// The return value tells whether the filter could be evaluated; `shown` tells whether the row
// prints.
bool Run::passes(const Band &band, bool &shown)
{
    shown = true;
    if (!band.filter)
        return true;
    QString e;
    auto v = band.filter->evaluate(*this, e);
    if (!v)
        return fail(e + QStringLiteral(" in the band filter ") + band.filter->text());
    shown = v->toBool();
    return true;
}

bool Run::printDetails(int masterRow)
{
    const Band &band = *tmpl.detailData;
    const ReportDataSource *detail = source(band.dataset);
    const ReportDataSource *master = source(tmpl.masterData->dataset);
    const int masterField = band.masterField.isEmpty() ? -1 : master->fieldIndex(band.masterField);
    const int detailField = band.detailField.isEmpty() ? -1 : detail->fieldIndex(band.detailField);
    if ((!band.masterField.isEmpty() && masterField < 0) || (!band.detailField.isEmpty() && detailField < 0))
        return fail(
            QStringLiteral("The detail link %1 = %2 names an unknown field").arg(band.masterField, band.detailField));
    const ReportValue key = masterField >= 0 ? master->value(masterRow, masterField) : ReportValue();
    for (int d = 0; d < detail->rowCount(); ++d) {
        // Unless both link fields are named, no row is skipped here and the whole detail dataset
        // is offered under each master row.
        if (masterField >= 0 && detailField >= 0 && ReportValue::compare(detail->value(d, detailField), key) != 0)
            continue;
        setRow(band.dataset, d);
        bool shown = true;
        if (!passes(band, shown))
            return false;
        if (!shown)
            continue;
        emitted.push_back({masterRow, d});
        // Starts at the row just appended, so totals inside the band itself cover that row alone.
        if (!place(band, emitted.size() - 1))
            return false;
    }
    return true;
}

bool Run::closeGroups(size_t from, int lastRow)
{
    // Footers read the last printed row of the ending group, not the row that ended it.
    setRow(tmpl.masterData->dataset, lastRow, false);
    // Innermost group first: with 3 groups and `from` 1, footer 2 prints and then footer 1.
    for (size_t g = tmpl.groups.size(); g-- > from;) {
        if (tmpl.groups[g].footer && !place(*tmpl.groups[g].footer, m_groupStart[g]))
            return false;
    }
    return true;
}

bool Run::runMaster()
{
    const Band &band = *tmpl.masterData;
    const ReportDataSource *master = source(band.dataset);
    m_groupStart.assign(tmpl.groups.size(), 0);
    std::vector<QString> previous, current;
    const int rows = master->rowCount();
    int lastShown = -1; // the last row printed
    for (int r = 0; r < rows; ++r) {
        setRow(band.dataset, r);
        bool shown = true;
        if (!passes(band, shown))
            return false;
        if (!shown)
            continue;
        if (!groupValues(current))
            return false;
        // The outermost changed group restarts those inside it, even where their own values are
        // equal: going from (A, 1) to (B, 1) gives 0, so both groups close and open again.
        size_t changed = tmpl.groups.size();
        for (size_t g = 0; g < current.size(); ++g) {
            if (lastShown < 0 || current[g] != previous[g]) {
                changed = g;
                break;
            }
        }
        if (lastShown >= 0 && changed < tmpl.groups.size()) {
            if (!closeGroups(changed, lastShown))
                return false;
            // closeGroups() stepped back to the previous printed row; the headers and the band
            // need the new one.
            setRow(band.dataset, r, false);
        }
        lastShown = r;
        for (size_t g = changed; g < tmpl.groups.size(); ++g) {
            m_groupStart[g] = emitted.size();
            if (!place(tmpl.groups[g].header, emitted.size()))
                return false;
        }
        previous = current;
        // With a detail band only its rows count as data rows; otherwise the master row does, and
        // -1 stands for no detail row.
        if (!tmpl.detailData)
            emitted.push_back({r, -1});
        if (!place(band, emitted.size() - (tmpl.detailData ? 0 : 1)))
            return false;
        if (tmpl.detailData && !printDetails(r))
            return false;
    }
    return lastShown < 0 || closeGroups(0, lastShown);
}

bool Run::execute(PreparedReport &out, QString &error)
{
    // The first page opens without its header, since the title prints above it.
    if (!bindDatasets() || !newPage(false)) {
        error = errorText;
        return false;
    }
    bool ok = true;
    if (tmpl.title)
        ok = place(*tmpl.title, 0);
    if (ok && tmpl.pageHeader) {
        double h = 0;
        ok = m_printer.print(*tmpl.pageHeader, m_y, m_pageStart, pages.back(), h);
        m_y += h;
    }
    if (ok && tmpl.masterData)
        ok = runMaster();
    if (ok && tmpl.summary)
        ok = place(*tmpl.summary, 0);
    if (ok)
        ok = finishPage();
    if (!ok) {
        error = errorText;
        return false;
    }
    out.name = tmpl.name;
    out.rightToLeft = tmpl.rightToLeft;
    out.pages = std::move(pages);
    return true;
}

} // namespace

namespace ReportEngine {

bool prepare(const ReportTemplate &report, const ReportContext &context, PreparedReport &out, QString &error)
{
    int totalPages = 0;
    if (report.twoPass) {
        PreparedReport first;
        Run pass(report, context, false, 0);
        if (!pass.execute(first, error))
            return false;
        totalPages = int(first.pages.size());
    }
    PreparedReport result;
    // Everything is evaluated again with the page count known. In a one-pass report the flag stays
    // false and the count 0.
    Run pass(report, context, report.twoPass, totalPages);
    if (!pass.execute(result, error))
        return false;
    out = std::move(result);
    return true;
}

} // namespace ReportEngine
