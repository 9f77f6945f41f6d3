// Renders the clinics-income table report over 1,000 and over 10,000 rows to
// PDF and prints the pages per second of each and the ratio of their times;
// the time should grow linearly with the rows (ratio at most 12). Exits with
// 1 when the ratio is above 12 or a run fails.
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using FT = ReportDataSource::FieldType;

MemoryDataSource rows(int count)
{
    MemoryDataSource db({{QStringLiteral("ClinicNameA"), FT::Text}, {QStringLiteral("ClinicNameE"), FT::Text},
                         {QStringLiteral("Bill_id"), FT::Integer}, {QStringLiteral("Bill_date"), FT::Integer},
                         {QStringLiteral("Cust_name"), FT::Text}, {QStringLiteral("Cust_name_e"), FT::Text},
                         {QStringLiteral("BillTypeA"), FT::Text}, {QStringLiteral("BillTypeE"), FT::Text},
                         {QStringLiteral("Income"), FT::Money}, {QStringLiteral("Amount"), FT::Money}});
    for (int i = 0; i < count; ++i) {
        const int clinic = i * 10 / count; // ten clinics, rows in clinic order
        db.addRow({QStringLiteral("عيادة %1").arg(clinic), QStringLiteral("Clinic %1").arg(clinic), qint64(i + 1),
                   qint64(20240301 + i % 28), QStringLiteral("مريض %1").arg(i), QStringLiteral("Patient %1").arg(i),
                   QStringLiteral("نقدي"), QStringLiteral("Cash"), Currency::fromRaw(1000000 + i * 25), Currency(50)});
    }
    return db;
}

struct Figure
{
    double seconds = 0;
    int pages = 0;
};

bool run(int count, const QString &folder, Figure &figure)
{
    MemoryDataSource db = rows(count);
    QElapsedTimer timer;
    timer.start();
    Report rep;
    if (!rep.loadFromFile(QDir(QStringLiteral(HALVORAN_SOURCE_DIR)).filePath(QStringLiteral("reports/436.json")), ReportLanguage::English))
        return std::fprintf(stderr, "%s\n", qPrintable(rep.errorText())), false;
    rep.setDataset(QStringLiteral("db"), &db);
    rep.setTextVariable(QStringLiteral("_Title"), QStringLiteral("(01/03/2024 -- 28/03/2024)"));
    if (!rep.prepare() || !rep.exportPdf(QDir(folder).filePath(QStringLiteral("rows%1.pdf").arg(count))))
        return std::fprintf(stderr, "%s\n", qPrintable(rep.errorText())), false;
    figure.seconds = double(timer.nsecsElapsed()) / 1e9;
    figure.pages = int(rep.prepared().pages.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    Figure warm, small, large;
    if (!run(200, folder.path(), warm) || !run(1000, folder.path(), small) || !run(10000, folder.path(), large))
        return 1;
    std::printf("1,000 rows:  %4d pages in %.3f s, %.1f pages/s\n", small.pages, small.seconds, small.pages / small.seconds);
    std::printf("10,000 rows: %4d pages in %.3f s, %.1f pages/s\n", large.pages, large.seconds, large.pages / large.seconds);
    const double ratio = large.seconds / small.seconds;
    std::printf("time ratio 10,000 / 1,000 rows: %.2f (at most 12: %s)\n", ratio, ratio <= 12 ? "yes" : "NO");
    return ratio <= 12 ? 0 : 1;
}
