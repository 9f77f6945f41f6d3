// Opens a Vel grid with a totals footer over a dataset of N rows on the
// offscreen platform and pages through it, painting each page. Reports the
// time to open and the time per page for 10,000 and 100,000 rows, and the
// ratio of the two per-page times, which must stay at or under 1.5: the grid
// paints only the rows it shows and sums the totals once per change.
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

namespace {

struct Result { double openMs; double perPageMs; int pages; };

Result run(int rows, int pages)
{
    ClientDataSet ds;
    ds.Add<IntegerField>(QStringLiteral("Id"));
    ds.Add<StringField>(QStringLiteral("Name"), 30);
    ds.Add<CurrencyField>(QStringLiteral("Amount"));
    ds.CreateDataSet();
    ds.DisableControls();
    for (int i = 0; i < rows; ++i) {
        ds.Append();
        ds.Fields(0)->SetAsInteger(i + 1);
        ds.Fields(1)->SetAsString(QStringLiteral("Patient %1").arg(i + 1));
        ds.Fields(2)->SetAsFloat((i % 1000) / 4.0);
        ds.Post();
    }
    ds.First();
    ds.EnableControls();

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

    QElapsedTimer timer;
    timer.start();
    grid->SetDataSource(&source);
    grid->viewport()->grab();
    const double openMs = timer.nsecsElapsed() / 1e6;

    const int pageRows = std::max(1, grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize());
    timer.restart();
    for (int p = 0; p < pages; ++p) {
        ds.MoveBy(pageRows);
        grid->viewport()->grab();
    }
    return {openMs, timer.nsecsElapsed() / 1e6 / pages, pages};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pages = 200;
    run(2000, 20); // warm up fonts and caches
    const Result small = run(10000, pages);
    const Result large = run(100000, pages);
    const double ratio = large.perPageMs / small.perPageMs;
    std::printf("rows      open ms   ms per page (%d pages)\n", pages);
    std::printf("10000   %8.1f   %8.3f\n", small.openMs, small.perPageMs);
    std::printf("100000  %8.1f   %8.3f\n", large.openMs, large.perPageMs);
    std::printf("per-page ratio 100000/10000: %.2f (target <= 1.5) %s\n", ratio, ratio <= 1.5 ? "PASS" : "FAIL");
    return ratio <= 1.5 ? 0 : 1;
}
