// Groups of clients, one after another, against one run of the real program
// (HalvoranSvr, offscreen, its settings at their defaults but for the caps of
// a user's and an address's connections and of statements at once, lifted:
// the clients are all "Admin" on one address) over TLS on loopback: the memory a group leaves behind. Each of the 96 clients of a
// group connects, logs in as "Admin" (its password checked as at a site;
// a login the server asks to try again is tried again a second later), and
// for the group's time saves cash invoices and, after each save, reads back
// a count and a name of a random patient (texts of its own each time:
// translated and prepared anew), then disconnects. Every group is the same.
//
// After each group it waits (40 s by default) and reads the program's
// resident memory (VmRSS of /proc/<pid>/status), its threads and its open
// descriptors; the peak during the group too (VmHWM, reset at the group's
// start). Target: the resident memory after the last group within 10 % of
// that after the first (memory a group leaves is given back: caches bounded,
// the allocator's free pages returned). Exits with 1 when it is missed or a
// client's call fails.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_groups [groups (10)] [seconds a
// group (45)] [seconds after (40)] [clients (96)]
#include "bench/BenchServer.h"
#include "bench/InvoiceSaves.h"
#include "bench/ProgramHome.h"
#include "toolkit/core/VelLetters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr double GrowthTarget = 0.10;
constexpr int Patients = 400;

struct Figures
{
    qint64 peakKb = 0, afterKb = 0, threads = 0, descriptors = 0;
    int saves = 0, failed = 0;
};

int argument(int i, int fallback)
{
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const int value = args.value(i).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

qint64 descriptors(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// One client's group: logged in, then saves and reads until `until`.
void client(const remote::ConnectionSettings &settings, int id, const QElapsedTimer &clock, qint64 untilMs,
            std::atomic<int> &saves, std::atomic<int> &failed)
{
    std::shared_ptr<remote::RemoteConnection> c;
    QString error;
    while (!c && clock.elapsed() < untilMs) {
        c = bench::LogInToProgram(settings, &error);
        if (!c)
            QThread::msleep(1000);
    }
    if (!c) {
        std::fprintf(stderr, "client %d: %s\n", id, qPrintable(error));
        ++failed;
        return;
    }
    std::mt19937 random{unsigned(id)};
    const std::vector<billing::InvoiceSaveRequest> invoices = bench::InvoicesOf(id, 200, Patients);
    for (size_t i = 0; clock.elapsed() < untilMs; ++i) {
        if (!bench::SaveInvoiceOverWire(*c, invoices[i % invoices.size()], &error)) {
            std::fprintf(stderr, "client %d: save: %s\n", id, qPrintable(error));
            ++failed;
            return;
        }
        ++saves;
        const int patient = int(random() % Patients) + 1;
        const QString where = Vel::EncodeUrlLetters(QStringLiteral("Cust_id = %1").arg(patient));
        const remote::CallResult count =
            c->call(QStringLiteral("TMethodAdmin.DCount"), {Vel::EncodeLetters(QStringLiteral("Bills_a")).text, where});
        const remote::CallResult name = c->call(QStringLiteral("TMethodAdmin.DLookup"),
                                                {Vel::EncodeLetters(QStringLiteral("Customers")).text,
                                                 Vel::EncodeLetters(QStringLiteral("File_id")).text, where});
        if (!count.ok || !name.ok) {
            std::fprintf(stderr, "client %d: read: %s\n", id, qPrintable(count.ok ? name.error : count.error));
            ++failed;
            return;
        }
    }
}

Figures runGroup(const remote::ConnectionSettings &settings, qint64 pid, int clients, int groupMs, int afterMs,
                 int group)
{
    Figures f;
    bench::ResetPeak(pid);
    std::atomic<int> saves = 0, failed = 0;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] { client(settings, group * 1000 + i, clock, groupMs, saves, failed); });
    for (auto &t : threads)
        t.join();
    f.peakKb = bench::StatusKb(pid, "VmHWM");
    QThread::msleep(afterMs);
    f.afterKb = bench::StatusKb(pid, "VmRSS");
    f.threads = bench::StatusKb(pid, "Threads");
    f.descriptors = descriptors(pid);
    f.saves = saves;
    f.failed = failed;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int groups = argument(1, 10);
    const int groupMs = argument(2, 45) * 1000;
    const int afterMs = argument(3, 40) * 1000;
    const int clients = argument(4, 96);

    QTemporaryDir home;
    QString error;
    int port = 0;
    QString fingerprint;
    if (!testsupport::CreateSeededDatabase(home.path(), &error, QStringLiteral("Clinic"))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The clients are of one user on one address: the caps of a user's
    // connections and statements at once, the server's, and an address's
    // connections are lifted (a site's 96 clients are many users).
    IniFile ini(QDir(home.path()).filePath(QStringLiteral("HalvoranSvr.ini")));
    for (const char *cap :
         {"MaxStatementsPerUser", "MaxStatements", "MaxConnectionsPerUser", "MaxConnectionsPerAddress"})
        if (!ini.writeText(QStringLiteral("Port"), QString::fromLatin1(cap), QStringLiteral("0"))) {
            std::fprintf(stderr, "settings\n");
            return 1;
        }
    {
        auto db = sql::SqlConnection::open(QDir(home.path()).filePath(QStringLiteral("Data/Clinic.db")), &error);
        if (!db || !bench::PrepareInvoiceRows(*db, Patients)) {
            std::fprintf(stderr, "database: %s\n", qPrintable(error));
            return 1;
        }
    }
    bench::ServerProcess program;
    if (!program.startOver(QStringLiteral(HALVORAN_SERVER_PROGRAM), home.path(), &port, &fingerprint))
        return 1;
    remote::ConnectionSettings settings = bench::Loopback(port);
    settings.trust.fingerprint = fingerprint;
    const qint64 pid = program.pid();
    QThread::msleep(afterMs);
    std::printf("%d groups of %d clients, %d s each, read %d s after; started: %lld MiB resident, %lld threads, "
                "%lld descriptors\n",
                groups, clients, groupMs / 1000, afterMs / 1000, bench::StatusKb(pid, "VmRSS") / 1024,
                bench::StatusKb(pid, "Threads"), descriptors(pid));
    std::printf("group  saves  failed  peak MiB  after MiB  threads  descriptors\n");
    std::vector<Figures> all;
    int failed = 0;
    for (int g = 0; g < groups; ++g) {
        const Figures f = runGroup(settings, pid, clients, groupMs, afterMs, g);
        all.push_back(f);
        failed += f.failed;
        std::printf("%5d  %5d  %6d  %8lld  %9lld  %7lld  %11lld\n", g + 1, f.saves, f.failed, f.peakKb / 1024,
                    f.afterKb / 1024, f.threads, f.descriptors);
        std::fflush(stdout);
    }
    const double growth = double(all.back().afterKb - all.front().afterKb) / double(all.front().afterKb);
    const bool met = growth <= GrowthTarget && failed == 0;
    std::printf("after the last group %+.1f %% of after the first (target at most %+.0f %%): %s; %d calls failed\n",
                growth * 100, GrowthTarget * 100, met ? "met" : "NOT met", failed);
    return met ? 0 : 1;
}
