// Opening a client dataset on 100,000 rows and walking them with First,
// Next and typed field reads, against building and walking a std::vector of
// structs holding the same values. The dataset's walk reads the name with
// AsString, as screens do, which hands out the text where the dataset holds
// it, as the vector's walk reads it in place; the same walk keeping a copy
// of each name, as a caller that holds it past the row does, is shown
// beside. Prints the time and the heap kept per row for both, and their
// ratios (targets: at most 1.5 times the time and 2 times the memory;
// exits with 1 when either is missed). The sides take turns and the
// best run of each counts; the thread's processor time is shown beside the
// elapsed time. Freed memory stays with the allocator for both sides, so the
// figures compare the work done and not the kernel handing the same pages
// over again on every run. BENCH_DETAIL=1 prints the opening (building) and
// the walk of each side apart as well.
#include "platform/dataset/ClientDataSet.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <time.h>

namespace {

constexpr int Rows = 100000;
constexpr int Runs = 9;

struct Row
{
    int billType;
    int billId;
    QString name;
    Currency total;
    bool paid;
    int billDate;
};

struct Totals
{
    qint64 keys = 0;
    qint64 chars = 0;
    Currency money;
    int paid = 0;
    qint64 dates = 0;
    bool operator==(const Totals &) const = default;
};

remote::DataPacket makePacket()
{
    remote::DataPacket p;
    auto col = [](const char *name, const char *type, int size = 0) {
        remote::PacketColumn c;
        c.name = QString::fromLatin1(name);
        c.type = QString::fromLatin1(type);
        c.kind = remote::fieldKindOf(c.type);
        c.size = size;
        return c;
    };
    p.columns = {col("Bill_type", "INT"), col("Bill_id", "INT"), col("Name", "VARCHAR", 40),
                 col("Total", "MONEY"),   col("Paid", "BIT"),    col("Bill_date", "INT")};
    p.rows.reserve(Rows);
    for (int i = 0; i < Rows; ++i)
        p.rows.push_back({qlonglong(i % 3), qlonglong(i), QStringLiteral("Patient number %1").arg(i),
                          QVariant::fromValue(Currency::fromRaw(qint64(i) * 12345)), i % 2 == 0,
                          qlonglong(20240101 + i % 28)});
    return p;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// When the last opening (or building) ended, for the detail's split.
std::chrono::steady_clock::time_point openedAt;

Totals walkVector(const remote::DataPacket &packet, std::vector<Row> &rows)
{
    rows.reserve(packet.rows.size());
    for (const auto &r : packet.rows)
        rows.push_back(Row{int(r[0].toLongLong()), int(r[1].toLongLong()), r[2].toString(), r[3].value<Currency>(),
                           r[4].toBool(), int(r[5].toLongLong())});
    openedAt = std::chrono::steady_clock::now();
    Totals t;
    for (const Row &r : rows) {
        t.keys += r.billType + r.billId;
        t.chars += r.name.size();
        t.money += r.total;
        t.paid += r.paid;
        t.dates += r.billDate;
    }
    return t;
}

// The name is read through AsString where the dataset holds it; with
// `CopyTexts`, a copy of it is kept as well, two atomic counts a row.
template <bool CopyTexts>
Totals walkDataSet(const remote::DataPacket &packet, ClientDataSet &ds)
{
    ds.SetData(packet);
    Field &type = ds.FieldByName(QStringLiteral("Bill_type"));
    Field &id = ds.FieldByName(QStringLiteral("Bill_id"));
    Field &name = ds.FieldByName(QStringLiteral("Name"));
    Field &total = ds.FieldByName(QStringLiteral("Total"));
    Field &paid = ds.FieldByName(QStringLiteral("Paid"));
    Field &date = ds.FieldByName(QStringLiteral("Bill_date"));
    openedAt = std::chrono::steady_clock::now();
    Totals t;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        t.keys += type.AsInteger() + id.AsInteger();
        if constexpr (CopyTexts) {
            const QString kept = name.AsString();
            t.chars += kept.size();
        } else {
            t.chars += name.AsString().size();
        }
        t.money += total.AsCurrency();
        t.paid += paid.AsBoolean();
        t.dates += date.AsInteger();
    }
    return t;
}

struct Measure
{
    double bestTime = 1e9;
    double bestCpu = 1e9; // the thread's own processor time, which other programs do not stretch
    double bytesPerRow = 0;
    double bestOpen = 1e9; // apart, each the best of its own
    double bestWalk = 1e9;
    Totals totals;
};

// Times one walk (opening included) and counts the heap the holder keeps
// once the packet it was built from is gone.
template <class Holder, class Walk>
void measureOnce(Walk walk, Measure &m)
{
    Holder holder;
    const size_t before = heapInUse();
    auto packet = std::make_unique<remote::DataPacket>(makePacket());
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    m.totals = walk(*packet, holder);
    const auto end = std::chrono::steady_clock::now();
    m.bestTime = std::min(m.bestTime, seconds(end - start));
    m.bestOpen = std::min(m.bestOpen, seconds(openedAt - start));
    m.bestWalk = std::min(m.bestWalk, seconds(end - openedAt));
    m.bestCpu = std::min(m.bestCpu, threadCpuSeconds() - cpuStart);
    packet.reset();
    m.bytesPerRow = (double(heapInUse()) - double(before)) / Rows;
}

} // namespace

int main()
{
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    std::printf("%d rows of six columns, best of %d runs taking turns\n", Rows, Runs);
    // The two sides take turns, so that a burst of load on this shared
    // machine falls on both alike.
    const bool detail = std::getenv("BENCH_DETAIL") != nullptr;
    Measure vector, dataSet, copied;
    for (int run = 0; run < Runs; ++run) {
        measureOnce<std::vector<Row>>(walkVector, vector);
        measureOnce<ClientDataSet>(walkDataSet<false>, dataSet);
        measureOnce<ClientDataSet>(walkDataSet<true>, copied);
    }
    std::printf("%-12s %8.2f ms (processor %.2f ms)  %8.1f bytes per row\n", "std::vector", vector.bestTime * 1000,
                vector.bestCpu * 1000, vector.bytesPerRow);
    std::printf("%-12s %8.2f ms (processor %.2f ms)  %8.1f bytes per row\n", "dataset", dataSet.bestTime * 1000,
                dataSet.bestCpu * 1000, dataSet.bytesPerRow);
    std::printf("each name kept as a copy: %.2f ms (processor %.2f ms), ratio %.2f\n", copied.bestTime * 1000,
                copied.bestCpu * 1000, copied.bestTime / vector.bestTime);
    if (detail)
        std::printf("apart, best of each: std::vector built %.2f ms, walked %.2f ms; dataset opened %.2f ms, "
                    "walked %.2f ms (keeping a copy of each name %.2f ms)\n",
                    vector.bestOpen * 1000, vector.bestWalk * 1000, dataSet.bestOpen * 1000, dataSet.bestWalk * 1000,
                    copied.bestWalk * 1000);
    if (!(vector.totals == dataSet.totals) || !(vector.totals == copied.totals)) {
        std::printf("the two walks disagree\n");
        return 1;
    }
    const double timeRatio = dataSet.bestTime / vector.bestTime;
    const double memoryRatio = dataSet.bytesPerRow / vector.bytesPerRow;
    std::printf("time ratio   %.2f (target at most 1.5), processor time ratio %.2f\n", timeRatio,
                dataSet.bestCpu / vector.bestCpu);
    std::printf("memory ratio %.2f (target at most 2)\n", memoryRatio);
    return timeRatio <= 1.5 && memoryRatio <= 2 ? 0 : 1;
}
