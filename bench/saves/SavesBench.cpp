// Cash invoices saved by many clients at once over TLS, and the ledgers'
// rebuild, against the size of the database. For each size given (invoices;
// default 10000, "10000 1000000" for the table) the seeded database is grown
// to that many cash invoices of a tenth as many patients over ten years,
// each paid by a cash collection, and its ledgers are rebuilt (timed
// in-process). The real server then serves it over TLS on a loopback port
// and 1, 4, 16 and 64 clients, each on its own connection and logged in before
// the clock starts, save 1,600 invoices between them (two lines priced by
// the server and a first payment each, under a request id of its own, as
// the client sends them), each save timed from its call to its answer.
// Last, a client asks for the rebuild over the wire and another saves an
// invoice a second after: the save's answer must come within 5 s, saved or
// refused with the rebuild's message.
//
// Prints saves per second and the 50th and 99th percentile and worst time
// of a save at each count of clients. Targets: 16 clients at least 2.5
// times the saves per second of one, 64 clients more than 16, the 99th
// percentile of 16 under 100 ms; the rebuild under 60 s at a million
// invoices. Exits with 1 when a save or a check fails or a target is
// missed.
#include "bench/BenchServer.h"
#include "bench/ConcurrentClients.h"
#include "bench/InvoiceSaves.h"
#include "domain/billing/InvoiceRequests.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int Saves = 1600;
constexpr int ClientCounts[] = {1, 4, 16, 64};
constexpr double SpeedUpTarget = 2.5;
constexpr double P99TargetMs = 100.0;
constexpr qint64 RebuildTargetMs = 60000;
constexpr qint64 SaveDuringRebuildMs = 5000;

// Saves `r` over `c`; empty when saved, else why not.
QString save(remote::RemoteConnection &c, const billing::InvoiceSaveRequest &r)
{
    QString error;
    if (bench::SaveInvoiceOverWire(c, r, &error))
        return QString();
    return error.isEmpty() ? QStringLiteral("refused") : error;
}

// The services, the tax settings and `invoices` cash invoices of a tenth as
// many patients over ten years, each paid by a collection of 50, in SQLite's
// own SQL (the rows a clinic's years leave, made in seconds).
bool grow(sql::SqlConnection &db, int invoices)
{
    const int patients = std::max(40, invoices / 10);
    const QString numbers =
        QStringLiteral("With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < %1) ");
    const QString day = QStringLiteral("(2015 + i % 10) * 10000 + (1 + (i / 10) % 12) * 100 + 1 + i % 28");
    if (!bench::PrepareServicesAndTax(db))
        return false;
    const QStringList native{
        numbers.arg(patients)
            + QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Select i, 1, i From n"),
        numbers.arg(invoices)
            + QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, "
                             "Clinic_id, Total_Cost, Co_disc, Pat_disc, Amount, Deleted) Select 1, i, %1, 900, "
                             "1 + i % %2, 1, 1, 100 + i % 900, 0, 0, 0, 0 From n")
                  .arg(day)
                  .arg(patients),
        numbers.arg(invoices)
            + QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Cust_id, Bill_type, "
                             "Bill_id, Debits, Credits, Pay_method, Doctor_id, Clinic_id, Deleted) Select 0, i, %1, "
                             "905, 1 + i % %2, 1, i, 0, 50, 0, 1, 1, 0 From n")
                  .arg(day)
                  .arg(patients)};
    for (const QString &s : native) {
        const sql::SqlResult r = db.executeNative(s);
        if (!r.ok) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(s), qPrintable(r.error));
            return false;
        }
    }
    return true;
}

struct Run
{
    int clients = 0;
    double perSecond = 0, p50 = 0, p99 = 0, worst = 0;
    int failed = 0;
};

Run saveTogether(int port, int clients, int patients)
{
    Run run;
    run.clients = clients;
    std::mutex lock;
    std::vector<double> times;
    std::atomic<int> failed = 0;
    const qint64 ms = bench::RunConcurrently(clients, [&](int client) -> bench::Work {
        auto c = std::make_shared<remote::RemoteConnection>(bench::Loopback(port));
        QString error;
        if (!bench::LogInAdmin(*c, &error)) {
            std::fprintf(stderr, "client %d cannot log in: %s\n", client, qPrintable(error));
            failed += Saves / clients;
            return [] {};
        }
        auto invoices = std::make_shared<std::vector<billing::InvoiceSaveRequest>>(
            bench::InvoicesOf(client + 100 * clients, Saves / clients, patients));
        return [&, c, client, invoices] {
            std::vector<double> mine;
            for (const billing::InvoiceSaveRequest &r : *invoices) {
                QElapsedTimer clock;
                clock.start();
                const QString why = save(*c, r);
                mine.push_back(double(clock.nsecsElapsed()) / 1e6);
                if (!why.isEmpty()) {
                    std::fprintf(stderr, "client %d: %s\n", client, qPrintable(why));
                    ++failed;
                }
            }
            std::lock_guard g(lock);
            times.insert(times.end(), mine.begin(), mine.end());
        };
    });
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times.empty() ? 0.0 : times[std::size_t(q * double(times.size() - 1))]; };
    run.perSecond = ms > 0 ? double(times.size()) * 1000.0 / double(ms) : 0.0;
    run.p50 = at(0.5);
    run.p99 = at(0.99);
    run.worst = times.empty() ? 0.0 : times.back();
    run.failed = failed;
    return run;
}

bool measure(int invoices)
{
    bench::BenchServer served(QStringLiteral("Saves"));
    if (!served.created())
        return false;
    const int patients = std::max(40, invoices / 10);
    qint64 growMs = 0, rebuildMs = 0;
    {
        auto db = served.open();
        QElapsedTimer clock;
        clock.start();
        if (!db || !grow(*db, invoices))
            return false;
        growMs = clock.restart();
        Ledgers ledgers(*db);
        if (!ledgers.RecalcCustLedger(0)) {
            std::fprintf(stderr, "rebuild: %s\n", qPrintable(ledgers.error()));
            return false;
        }
        rebuildMs = clock.elapsed();
    }
    std::printf("%d invoices, %d patients: grown in %lld ms; rebuild in-process %lld ms (target under %lld ms at "
                "a million)\n",
                invoices, patients, growMs, rebuildMs, RebuildTargetMs);

    remote::ServerOptions options;
    options.http = false;
    options.threads = 16;
    if (!served.start(options))
        return false;
    bool ok = true;
    std::vector<Run> runs;
    for (int clients : ClientCounts) {
        runs.push_back(saveTogether(served.port(), clients, patients));
        const Run &r = runs.back();
        std::printf("  %2d clients over TLS: %6.0f saves/s, p50 %6.1f ms, p99 %6.1f ms, worst %7.1f ms, failed %d\n",
                    r.clients, r.perSecond, r.p50, r.p99, r.worst, r.failed);
        ok = ok && r.failed == 0;
    }
    const Run &one = runs[0], &sixteen = runs[2], &sixtyFour = runs[3];
    const double speedUp = one.perSecond > 0 ? sixteen.perSecond / one.perSecond : 0.0;
    const double beyond = sixteen.perSecond > 0 ? sixtyFour.perSecond / sixteen.perSecond : 0.0;
    std::printf("  16 clients / 1 client: %.2f (target at least %.1f); 64 / 16: %.2f (target above 1); p99 of 16 %s "
                "%.0f ms\n",
                speedUp, SpeedUpTarget, beyond, sixteen.p99 < P99TargetMs ? "under" : "NOT under", P99TargetMs);
    ok = ok && speedUp >= SpeedUpTarget && beyond > 1.0 && sixteen.p99 < P99TargetMs;

    // The rebuild over the wire with a save a second into it.
    remote::RemoteConnection clerk(bench::Loopback(served.port()));
    QString error;
    if (!bench::LogInAdmin(clerk, &error)) {
        std::fprintf(stderr, "login: %s\n", qPrintable(error));
        return false;
    }
    const int port = served.port();
    QElapsedTimer clock;
    clock.start();
    auto rebuilt = std::async(std::launch::async, [port] {
        remote::RemoteConnection admin(bench::Loopback(port));
        QString why;
        if (!bench::LogInAdmin(admin, &why))
            return remote::CallResult{};
        return admin.call(QStringLiteral("TMethodAdmin.RecalcCustLedger"),
                          {QVariant::fromValue(Currency()), QVariant()});
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const billing::InvoiceSaveRequest duringRebuild = bench::InvoicesOf(7, 1, patients).front();
    QElapsedTimer saveClock;
    saveClock.start();
    const QString why = save(clerk, duringRebuild);
    const qint64 saveMs = saveClock.elapsed();
    const remote::CallResult rebuild = rebuilt.get();
    const qint64 wireRebuildMs = clock.elapsed();
    const bool rebuildOk = rebuild.ok && rebuild.result.toBool();
    const bool saveAnswered = saveMs < SaveDuringRebuildMs && (why.isEmpty() || why == Ledgers::RebuildRunning());
    std::printf("  rebuild over the wire: %lld ms, %s; a save 1 s into it answered in %lld ms: %s\n", wireRebuildMs,
                rebuildOk ? "done" : qPrintable(QStringLiteral("failed ") + rebuild.error), saveMs,
                why.isEmpty() ? "saved" : qPrintable(why));
    ok = ok && rebuildOk && saveAnswered && (invoices < 1000000 || rebuildMs < RebuildTargetMs);
    served.server().stop();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes << 10000;
    bool ok = true;
    for (int size : sizes)
        ok = measure(size) && ok;
    return ok ? 0 : 1;
}
