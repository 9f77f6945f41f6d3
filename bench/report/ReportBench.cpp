// A clinics-income table report (the engine tests' table description
// tests/platform/report/ClinicsIncomeTable.json) over 1,000 and 10,000 bills
// of a database made from the system's table script. For each size the run
// times, in turn over several rounds, the report's query with the reading of
// its rows into the report's data (the baseline) and the report prepared and
// written to PDF from those rows. Prints the pages per second, the median
// ratio of the report's time to its query's time for each size, and the
// median ratio of the 10,000-row report to the 1,000-row one.
//
// Targets: the report of 10,000 rows takes at most 12 times the report of
// 1,000 (it grows linearly with its rows), and at each size the report takes
// at most 60 times its query: laying out and writing a page of rows may cost
// more than reading them, but not without bound. Exits with 1 when a target
// is missed or a run fails.
#include "platform/base/Currency.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/sql/SqlConnection.h"
#include "server/database/SchemaPieces.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using FT = ReportDataSource::FieldType;

constexpr int Rounds = 5;
constexpr int Clinics = 10;

// The report's dataset: one row per bill of the period, with its clinic,
// patient and bill type, in clinic, bill type and date order.
const char Query[] =
    "Select LClinic.Name_a As ClinicNameA, LClinic.Name_e As ClinicNameE, Bills_a.Bill_id, Bills_a.Bill_date, "
    "Customers.Cust_name, Customers.Cust_name_e, BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, "
    "Bills_a.Total_Cost - Bills_a.Pat_disc As Income, Bills_a.Amount "
    "From Bills_a Left Join LClinic On LClinic.Item_id = Bills_a.Clinic_id "
    "Left Join Customers On Customers.Cust_id = Bills_a.Cust_id "
    "Left Join BillTypes On BillTypes.Item_id = Bills_a.Bill_type "
    "Where (Bills_a.Deleted = 0) And (Bills_a.Bill_date Between 20240301 And 20240328) And (Bills_a.Bill_id <= ?) "
    "Order By Bills_a.Clinic_id, Bills_a.Bill_type, Bills_a.Bill_date";

const std::vector<MemoryDataSource::Field> Fields = {
    {QStringLiteral("ClinicNameA"), FT::Text}, {QStringLiteral("ClinicNameE"), FT::Text},
    {QStringLiteral("Bill_id"), FT::Integer},  {QStringLiteral("Bill_date"), FT::Integer},
    {QStringLiteral("Cust_name"), FT::Text},   {QStringLiteral("Cust_name_e"), FT::Text},
    {QStringLiteral("BillTypeA"), FT::Text},   {QStringLiteral("BillTypeE"), FT::Text},
    {QStringLiteral("Income"), FT::Money},     {QStringLiteral("Amount"), FT::Money}};

bool fill(sql::SqlConnection &db, int bills)
{
    const QString tables = SchemaPieces().tablesBatch({QStringLiteral("Bills_a"), QStringLiteral("Customers"),
                                                       QStringLiteral("BillTypes"), QStringLiteral("LClinic")});
    if (tables.isEmpty() || !db.executeBatch(tables).ok)
        return false;
    sql::SqlTransaction t(db);
    bool ok = db.execute(QStringLiteral("Insert Into BillTypes Values (1, 'نقدي', 'Cash')")).ok
              && db.execute(QStringLiteral("Insert Into BillTypes Values (2, 'شركات', 'Company')")).ok;
    for (int c = 0; ok && c < Clinics; ++c)
        ok = db.execute(QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (?, ?, ?)"),
                        {c, QStringLiteral("عيادة %1").arg(c), QStringLiteral("Clinic %1").arg(c)})
                 .ok;
    for (int i = 1; ok && i <= bills; ++i) {
        ok = db.execute(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e) "
                                       "Values (?, 1, ?, ?, ?)"),
                        {i, i, QStringLiteral("مريض %1").arg(i), QStringLiteral("Patient %1").arg(i)})
                 .ok
             && db.execute(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Clinic_id, Cust_id, "
                                          "Total_Cost, Pat_disc, Amount) Values (?, ?, ?, ?, ?, ?, 0, 50)"),
                           {1 + i % 2, i, 20240301 + i % 28, (i - 1) * Clinics / bills, i,
                            QVariant::fromValue(Currency::fromRaw(1000000 + i * 25))})
                    .ok;
    }
    return ok && t.commit();
}

ReportValue valueOf(const QVariant &v, FT type)
{
    if (v.isNull())
        return {};
    switch (type) {
    case FT::Integer:
        return qint64(v.toLongLong());
    case FT::Money:
        return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                               : Currency::parse(v.toString()).value_or(Currency());
    default:
        return v.toString();
    }
}

// The baseline: the query and its rows in the report's data.
bool query(sql::SqlConnection &db, int bills, MemoryDataSource &rows)
{
    const sql::SqlResult r = db.execute(QString::fromLatin1(Query), {bills});
    if (!r.ok)
        return std::fprintf(stderr, "%s\n", qPrintable(r.error)), false;
    rows = MemoryDataSource(Fields);
    for (const auto &row : r.rows) {
        std::vector<ReportValue> values;
        for (size_t f = 0; f < Fields.size(); ++f)
            values.push_back(valueOf(row.value(int(f)), Fields[f].type));
        rows.addRow(std::move(values));
    }
    return rows.rowCount() == bills;
}

bool report(MemoryDataSource &rows, const QString &pdf, int *pages)
{
    Report rep;
    if (!rep.loadFromFile(QDir(QStringLiteral(HALVORAN_SOURCE_DIR))
                              .filePath(QStringLiteral("tests/platform/report/ClinicsIncomeTable.json")),
                          ReportLanguage::English))
        return std::fprintf(stderr, "%s\n", qPrintable(rep.errorText())), false;
    rep.setDataset(QStringLiteral("db"), &rows);
    rep.setTextVariable(QStringLiteral("_Title"), QStringLiteral("(01/03/2024 -- 28/03/2024)"));
    if (!rep.prepare() || !rep.exportPdf(pdf))
        return std::fprintf(stderr, "%s\n", qPrintable(rep.errorText())), false;
    *pages = int(rep.prepared().pages.size());
    return true;
}

struct Timing
{
    double querySeconds = 0;
    double reportSeconds = 0;
    int pages = 0;
};

bool measure(sql::SqlConnection &db, int bills, const QString &folder, Timing &t)
{
    MemoryDataSource rows;
    QElapsedTimer timer;
    timer.start();
    if (!query(db, bills, rows))
        return false;
    t.querySeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    if (!report(rows, QDir(folder).filePath(QStringLiteral("rows%1.pdf").arg(bills)), &t.pages))
        return false;
    t.reportSeconds = timer.nsecsElapsed() / 1e9;
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    QString error;
    auto db = sql::SqlConnection::open(QDir(folder.path()).filePath(QStringLiteral("Clinic.db")), &error, true);
    if (!db || !fill(*db, 10000)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    Timing warm;
    if (!measure(*db, 200, folder.path(), warm))
        return 1;

    std::vector<double> smallRatio, largeRatio, growth;
    Timing small, large;
    for (int round = 0; round < Rounds; ++round) {
        const bool smallFirst = round % 2 == 0;
        if (!measure(*db, smallFirst ? 1000 : 10000, folder.path(), smallFirst ? small : large)
            || !measure(*db, smallFirst ? 10000 : 1000, folder.path(), smallFirst ? large : small))
            return 1;
        smallRatio.push_back(small.reportSeconds / small.querySeconds);
        largeRatio.push_back(large.reportSeconds / large.querySeconds);
        growth.push_back(large.reportSeconds / small.reportSeconds);
        std::printf("round %d: 1,000 rows query %.3f s report %.3f s (%d pages); 10,000 rows query %.3f s report "
                    "%.3f s (%d pages)\n",
                    round + 1, small.querySeconds, small.reportSeconds, small.pages, large.querySeconds,
                    large.reportSeconds, large.pages);
    }
    const double r1 = median(smallRatio), r10 = median(largeRatio), g = median(growth);
    std::printf("1,000 rows:  %.1f pages/s; report / query time %.1f (at most 60: %s)\n",
                small.pages / small.reportSeconds, r1, r1 <= 60 ? "yes" : "NO");
    std::printf("10,000 rows: %.1f pages/s; report / query time %.1f (at most 60: %s)\n",
                large.pages / large.reportSeconds, r10, r10 <= 60 ? "yes" : "NO");
    std::printf("report time 10,000 / 1,000 rows: %.2f (at most 12: %s)\n", g, g <= 12 ? "yes" : "NO");
    return r1 <= 60 && r10 <= 60 && g <= 12 ? 0 : 1;
}
