// Concurrent money saves over the wire. The real server classes listen on a
// loopback port over a database made by the creation batch; sixteen clients,
// each on its own TCP connection and logged in before the clock starts, save
// 1,600 cash invoices between them, each with two lines priced by the
// server's tax base and rounding and a first payment, through
// TMoneyService.SaveInvoice: one transaction a save, each under a request id
// of its own that the server records with its answer, as the client sends it.
//
// Baseline, measured in the same run: the same saves made in-process by
// sixteen threads, each with a session's connection of its own to a copy of
// the same database, through MoneySaves with the same record of the request
// ids and on the same shared writer the server's saves run on (SaveBatches:
// one writer connection for the file, saves that wait together sharing a
// transaction), so that the ratio measures what the wire adds and nothing
// else. Afterwards, in both databases, every invoice number and voucher
// number must be taken once, and every patient's ledger, the patients'
// totals and the cash ledger must equal what a rebuild makes of the invoices
// and vouchers. Prints both throughputs and their ratio, and the processor
// time of the whole process a save in each (what the wire adds to the work,
// whatever the machine's load does to the clock); exits with 1 when a check
// fails or the wire keeps less than 0.6 of the in-process throughput.
#include "bench/BenchServer.h"
#include "bench/ConcurrentClients.h"
#include "bench/InProcessSaves.h"
#include "domain/billing/InvoiceLines.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/MoneySaves.h"
#include "server/money/SaveBatches.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int Clients = 16;
constexpr int Invoices = 1600;
constexpr int Patients = 40;
constexpr double Target = 0.6;

using bench::Work;

Work wireClient(int port, int client, std::atomic<int> &failures)
{
    auto c = std::make_shared<remote::RemoteConnection>(bench::Loopback(port));
    QString error;
    if (!bench::LogInAdmin(*c, &error)) {
        std::fprintf(stderr, "client %d cannot log in: %s\n", client, qPrintable(error));
        failures += Invoices / Clients;
        return [] {};
    }
    return [c, client, &failures] {
        for (const billing::InvoiceSaveRequest &r : bench::InvoicesOf(client, Invoices / Clients, Patients)) {
            QString error;
            if (!bench::SaveInvoiceOverWire(*c, r, &error)) {
                std::fprintf(stderr, "client %d: %s\n", client, qPrintable(error));
                ++failures;
            }
        }
    };
}

Work engineClient(const QString &file, int client, std::atomic<int> &failures)
{
    QString error;
    std::shared_ptr<sql::SqlConnection> conn = sql::SqlConnection::open(file, &error);
    if (!conn) {
        std::fprintf(stderr, "engine client %d: %s\n", client, qPrintable(error));
        failures += Invoices / Clients;
        return [] {};
    }
    // The writer of the file, shared by every thread as the server's sessions
    // share it: the same object for each connection to the file.
    std::shared_ptr<SaveBatches> batches = SaveBatches::forConnection(*conn, &error);
    if (!batches) {
        std::fprintf(stderr, "engine client %d: %s\n", client, qPrintable(error));
        failures += Invoices / Clients;
        return [] {};
    }
    return [conn, batches, client, &failures] {
        const remote::SessionUser user = bench::InProcessAdmin();
        MoneySaves saves(*conn, user);
        saves.setBatches(batches.get());
        for (const billing::InvoiceSaveRequest &r : bench::InvoicesOf(client, Invoices / Clients, Patients)) {
            const billing::InvoiceSaveAnswer a = bench::SaveInvoiceInProcess(saves, user.id, r);
            if (!a.ok()) {
                std::fprintf(stderr, "engine client %d: %s\n", client, qPrintable(a.message));
                ++failures;
            }
        }
    };
}

qint64 runClients(const std::function<bench::Work(int)> &prepare, double *cpuSeconds)
{
    return bench::RunConcurrently(Clients, prepare, cpuSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchServer served(QStringLiteral("Money"));
    if (!served.created())
        return 1;
    const QString engineFile = bench::CopyWithInvoiceRows(served, QStringLiteral("Engine.db"), Patients);
    if (engineFile.isEmpty())
        return 1;

    remote::ServerOptions options;
    options.http = false;
    options.threads = Clients;
    if (!served.start(options))
        return 1;
    std::atomic<int> failures = 0;
    double wireCpu = 0, engineCpu = 0;
    const qint64 wireMs = runClients([&](int c) { return wireClient(served.port(), c, failures); }, &wireCpu);
    served.server().stop();

    std::atomic<int> engineFailures = 0;
    const qint64 engineMs = runClients([&](int c) { return engineClient(engineFile, c, engineFailures); }, &engineCpu);

    QString error;
    auto db = served.open();
    auto engineDb = sql::SqlConnection::open(engineFile, &error);
    const int bad = db ? bench::CheckInvoicesAndLedgers(*db, "wire", Invoices) : 1;
    const int engineBad = engineDb ? bench::CheckInvoicesAndLedgers(*engineDb, "in-process", Invoices) : 1;

    const auto perSecond = [](qint64 ms) { return ms > 0 ? Invoices * 1000.0 / double(ms) : 0.0; };
    const double ratio = wireMs > 0 ? double(engineMs) / double(wireMs) : 0.0;
    std::printf("clients %d, invoices %d (two lines and a first payment each), patients %d\n", Clients, Invoices,
                Patients);
    std::printf("over loopback TCP: %lld ms, %.0f saves/s, failed %d\n", wireMs, perSecond(wireMs), failures.load());
    std::printf("in-process baseline: %lld ms, %.0f saves/s, failed %d\n", engineMs, perSecond(engineMs),
                engineFailures.load());
    std::printf("processor time a save (the whole process, clients and server): wire %.0f us, in-process %.0f us\n",
                wireCpu * 1e6 / Invoices, engineCpu * 1e6 / Invoices);
    std::printf("throughput wire/in-process: %.2f (target at least %.1f)\n", ratio, Target);
    std::printf("numbers and ledgers as a rebuild makes them: %s (wire %d, in-process %d failed checks)\n",
                bad + engineBad == 0 ? "yes" : "no", bad, engineBad);
    return failures == 0 && engineFailures == 0 && bad == 0 && engineBad == 0 && ratio >= Target ? 0 : 1;
}
