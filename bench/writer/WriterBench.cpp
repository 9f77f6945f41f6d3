// The shared writer's serial path: one thread saves cash invoices (two lines
// priced by the server's tax base and rounding, a first payment, a request
// id each, as a client sends them) through MoneySaves on the file's writer
// (SaveBatches), in-process, so that each save is a transaction of its own
// on the writer and nothing but the save's own work is timed. What one save
// costs here is what every save of sixteen clients costs inside the writer's
// turn, which is one at a time: it sets what one server sustains.
//
// Baseline, in the same run and in turns: the same saves on a connection of
// the thread's own through MoneySaves without the writer. Prints the
// microseconds of a save (best of the rounds) and the thread's processor
// time for both; no target (the figure is for profiles: run it under
// `valgrind --tool=callgrind --toggle-collect='SaveBatches::run*'` to count
// the writer's instructions alone, whatever the machine's load). Every
// invoice and voucher number must be taken once and every ledger equal a
// rebuild afterwards (exit 1 otherwise). The first argument sets the saves
// of a round (default 400), the second the rounds (default 3).
#include "bench/BenchServer.h"
#include "bench/InProcessSaves.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/MoneySaves.h"
#include "server/money/SaveBatches.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <time.h>

namespace {

constexpr int Patients = 40;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Best
{
    double us = 1e18;
    double cpuUs = 1e18;
};

// Saves `count` invoices (round `round`'s) on `conn`, through `batches` when
// given; adds the best time of a save to `best`. False when a save fails.
bool saveRound(sql::SqlConnection &conn, SaveBatches *batches, int round, int count, Best &best)
{
    const remote::SessionUser user = bench::InProcessAdmin();
    MoneySaves saves(conn, user);
    saves.setBatches(batches);
    const std::vector<billing::InvoiceSaveRequest> requests = bench::InvoicesOf(round, count, Patients);
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const billing::InvoiceSaveRequest &r : requests) {
        const billing::InvoiceSaveAnswer a = bench::SaveInvoiceInProcess(saves, user.id, r);
        if (!a.ok()) {
            std::fprintf(stderr, "save: %s\n", qPrintable(a.message));
            return false;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best.us = std::min(best.us, seconds * 1e6 / count);
    best.cpuUs = std::min(best.cpuUs, (threadCpuSeconds() - cpuStart) * 1e6 / count);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    bench::BenchServer served(QStringLiteral("Writer"));
    if (!served.created())
        return 1;
    const QString ownFile = bench::CopyWithInvoiceRows(served, QStringLiteral("Own.db"), Patients);
    if (ownFile.isEmpty())
        return 1;
    auto session = served.open();
    QString error;
    auto own = sql::SqlConnection::open(ownFile, &error);
    if (!session || !own) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return 1;
    }
    std::shared_ptr<SaveBatches> batches = SaveBatches::forConnection(*session, &error);
    if (!batches) {
        std::fprintf(stderr, "writer: %s\n", qPrintable(error));
        return 1;
    }
    Best writer, alone;
    for (int round = 0; round < rounds; ++round) {
        if (!saveRound(*session, batches.get(), round, count, writer) || !saveRound(*own, nullptr, round, count, alone))
            return 1;
    }
    std::printf("%d saves a round, best of %d rounds in turns\n", count, rounds);
    std::printf("on the shared writer    %8.1f us a save (processor %.1f us)\n", writer.us, writer.cpuUs);
    std::printf("on its own connection   %8.1f us a save (processor %.1f us)\n", alone.us, alone.cpuUs);
    std::printf("writer / own connection %.2f; one server's ceiling about %.0f saves/s\n", writer.us / alone.us,
                1e6 / writer.us);
    batches.reset();
    session.reset();
    const int bad = bench::CheckInvoicesAndLedgers(*served.open(), "writer", count * rounds)
                    + bench::CheckInvoicesAndLedgers(*own, "own connection", count * rounds);
    return bad == 0 ? 0 : 1;
}
