// What the dialect layer costs: a 10,000-row select and a 1,000-statement
// insert batch, each through SqlConnection (translation, typed values) and
// directly on SQLite (prepare, step, keep each row's values), in the same run.
// Prints the figures and the ratios; targets: select at most 1.20, inserts at
// most 1.15. Exits with 1 when either is missed.
#include "platform/sql/SqlConnection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>
#include <algorithm>
#include <functional>
#include <time.h>

namespace {

constexpr int Rows = 10000;
constexpr int Inserts = 1000;
constexpr int Rounds = 11;

const char *const createTable =
    "Create Table Bills_a (Bill_type Smallint Not Null, Bill_id Integer Not Null, Bill_date Integer, "
    "Cust_id Money Default 0, Total_Cost Money Default 0, Deleted Bit Default 0, Remarks VarChar(100), "
    "Primary Key (Bill_type, Bill_id))";

QString insertBatch(int base)
{
    QString batch;
    for (int i = 0; i < Inserts; ++i)
        batch +=
            QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Deleted, Remarks) "
                           "Values (2, %1, 20261205, %2, %3.25, 0, 'visit %1');\n")
                .arg(base + i)
                .arg(i % 97)
                .arg(i % 500);
    return batch;
}

// Processor time of this thread, so other programs on a busy machine count less.
double threadMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Best times of two pieces of work run in turns (after one untimed turn each),
// so that neither pays alone for growing the heap.
std::pair<double, double> bestMs(const std::function<void()> &a, const std::function<void()> &b)
{
    a();
    b();
    double bestA = 1e18, bestB = 1e18;
    for (int r = 0; r < Rounds; ++r) {
        double start = threadMs();
        a();
        bestA = std::min(bestA, threadMs() - start);
        start = threadMs();
        b();
        bestB = std::min(bestB, threadMs() - start);
    }
    return {bestA, bestB};
}

// Direct SQLite: prepare each statement, step it, and keep every row as
// values by storage class (what a caller of plain SQLite needs to hold them).
qint64 directRun(sqlite3 *db, const QByteArray &sql)
{
    qint64 cells = 0;
    QVector<QVector<QVariant>> rows;
    const char *tail = sql.constData();
    while (tail && *tail) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK || !stmt)
            break;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    row[i] = qlonglong(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    row[i] = sqlite3_column_double(stmt, i);
                    break;
                case SQLITE_TEXT:
                    row[i] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                               sqlite3_column_bytes(stmt, i));
                    break;
                default:
                    break;
                }
            }
            rows.append(std::move(row));
            cells += n;
        }
        sqlite3_finalize(stmt);
    }
    return cells;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    QString error;
    auto layer = sql::SqlConnection::open(dir.filePath("Layer.db"), &error, true);
    if (!layer) {
        out << error << Qt::endl;
        return 1;
    }
    layer->execute(createTable);
    layer->beginTransaction();
    for (int i = 0; i < Rows; ++i)
        layer->execute(
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Remarks) Values (1, ?, ?, ?, ?, ?)",
            {i, 20260101 + i % 28, i % 97, double(i % 1000) + 0.25, QStringLiteral("visit %1").arg(i)});
    layer->commit();

    sqlite3 *direct = nullptr;
    sqlite3_open_v2(dir.filePath("Layer.db").toUtf8().constData(), &direct, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(direct, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // The direct side compares with BINARY; the layer's text columns carry its collation.
    sqlite3_create_collation(direct, "ARABIC_CI_AI", SQLITE_UTF8, nullptr,
                             [](void *, int n1, const void *a, int n2, const void *b) {
                                 const int c = memcmp(a, b, std::min(n1, n2));
                                 return c ? c : n1 - n2;
                             });

    const QString select = QStringLiteral(
        "Select Bill_id, Bill_date, Cust_id, Total_Cost, Deleted, Remarks From Bills_a Where Bill_type = 1");
    const QString selectSqlite = layer->translated(select);
    const auto [layerSelect, directSelect] =
        bestMs([&] { layer->execute(select); }, [&] { directRun(direct, selectSqlite.toUtf8()); });

    int base = 0;
    const auto [layerInsert, directInsert] = bestMs(
        [&] {
            const QString batch = insertBatch(base += Inserts * 2);
            layer->beginTransaction();
            layer->executeBatch(batch);
            layer->commit();
        },
        [&] {
            // The same text: plain SQLite takes these statements as they are.
            const QString batch = insertBatch(base += Inserts * 2);
            sqlite3_exec(direct, "BEGIN", nullptr, nullptr, nullptr);
            directRun(direct, batch.toUtf8());
            sqlite3_exec(direct, "COMMIT", nullptr, nullptr, nullptr);
        });
    sqlite3_close_v2(direct);

    out << QStringLiteral("select %1 rows: layer %2 ms, direct %3 ms, ratio %4 (target <= 1.20)\n")
               .arg(Rows)
               .arg(layerSelect, 0, 'f', 2)
               .arg(directSelect, 0, 'f', 2)
               .arg(layerSelect / directSelect, 0, 'f', 2);
    const bool met = layerSelect / directSelect <= 1.20 && layerInsert / directInsert <= 1.15;
    out << QStringLiteral("insert batch of %1: layer %2 ms, direct %3 ms, ratio %4 (target <= 1.15)\n")
               .arg(Inserts)
               .arg(layerInsert, 0, 'f', 2)
               .arg(directInsert, 0, 'f', 2)
               .arg(layerInsert / directInsert, 0, 'f', 2);
    return met ? 0 : 1;
}
