// Opens a Vel grid with a totals footer over a dataset of N rows on the
// offscreen platform and pages through every row of it, painting each page
// and checking that the page shows the current record. The two sizes, 10,000
// and 100,000 rows, take turns over several runs so that a slow moment of the
// machine falls on both; each pair of runs gives the ratio of the two
// per-page times, and the median of those ratios must stay at or under 1.5:
// the grid paints only the rows it shows and sums the totals once per change.
#include "toolkit/data/ui/TveldbGrid.h"
#include "toolkit/data/ui/TveldbGridFooter.h"

#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 5;

std::unique_ptr<ClientDataSet> dataSet(int rows)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->Add<IntegerField>(QStringLiteral("Id"));
    ds->Add<StringField>(QStringLiteral("Name"), 30);
    ds->Add<CurrencyField>(QStringLiteral("Amount"));
    ds->CreateDataSet();
    ds->DisableControls();
    for (int i = 0; i < rows; ++i) {
        ds->Append();
        ds->Fields(0)->SetAsInteger(i + 1);
        ds->Fields(1)->SetAsString(QStringLiteral("Patient %1").arg(i + 1));
        ds->Fields(2)->SetAsFloat((i % 1000) / 4.0);
        ds->Post();
    }
    ds->First();
    ds->EnableControls();
    return ds;
}

struct Result
{
    double openMs = 0;
    double perPageMs = 0;
    int pages = 0;
    int wrongPages = 0; // pages that did not show the current record
};

// True when the grid's visible rows hold the dataset's current record, its Id
// in the first column.
bool showsCurrent(TveldbGrid &grid, ClientDataSet &ds)
{
    const int id = ds.Fields(0)->AsInteger();
    const int top = grid.rowAt(0);
    int bottom = grid.rowAt(grid.viewport()->height() - 1);
    if (bottom < 0)
        bottom = grid.model()->rowCount() - 1;
    for (int r = std::max(top, 0); r <= bottom; ++r)
        if (grid.model()->data(grid.model()->index(r, 0)).toInt() == id)
            return true;
    return false;
}

Result run(ClientDataSet &ds)
{
    ds.First();
    DataSource source(&ds);
    QWidget form;
    form.resize(640, 520);
    auto *grid = new TveldbGrid(&form);
    grid->setGeometry(0, 0, 640, 480);
    for (const char *name : {"Id", "Name", "Amount"}) {
        GridColumn &column = grid->AddColumn();
        column.FieldName_a = column.FieldName_e = QString::fromLatin1(name);
    }
    grid->ColumnsChanged();
    auto *footer = new TveldbGridFooter(&form);
    grid->Set_Footer(footer);
    grid->Columns(2).TotalValue = true;
    form.show();

    Result result;
    QElapsedTimer timer;
    timer.start();
    grid->SetDataSource(&source);
    grid->viewport()->grab();
    result.openMs = timer.nsecsElapsed() / 1e6;

    const int pageRows = std::max(1, grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize());
    timer.restart();
    while (!ds.Eof()) {
        ds.MoveBy(pageRows);
        grid->viewport()->grab();
        ++result.pages;
        if (!showsCurrent(*grid, ds))
            ++result.wrongPages;
        if (ds.RecNo() >= ds.RecordCount())
            break;
    }
    result.perPageMs = timer.nsecsElapsed() / 1e6 / std::max(1, result.pages);
    return result;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto warm = dataSet(2000);
    const auto small = dataSet(10000);
    const auto large = dataSet(100000);
    run(*warm); // fonts and caches

    std::vector<double> ratios;
    int wrong = 0;
    std::printf("run   10000: open ms  ms/page (pages)   100000: open ms  ms/page (pages)   ratio\n");
    for (int i = 0; i < Runs; ++i) {
        // Alternate which size goes first.
        Result a, b;
        if (i % 2 == 0) {
            a = run(*small);
            b = run(*large);
        } else {
            b = run(*large);
            a = run(*small);
        }
        wrong += a.wrongPages + b.wrongPages;
        ratios.push_back(b.perPageMs / a.perPageMs);
        std::printf("%3d   %14.1f %8.3f (%5d)   %15.1f %8.3f (%5d)   %.2f\n", i + 1, a.openMs, a.perPageMs, a.pages,
                    b.openMs, b.perPageMs, b.pages, ratios.back());
    }
    const double ratio = median(ratios);
    std::printf("pages not showing their current record: %d\n", wrong);
    std::printf("median per-page ratio 100000/10000: %.2f (target <= 1.5) %s\n", ratio,
                ratio <= 1.5 && wrong == 0 ? "PASS" : "FAIL");
    return ratio <= 1.5 && wrong == 0 ? 0 : 1;
}
