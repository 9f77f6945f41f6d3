// The real program (HalvoranSvr, its settings at their defaults) with its home
// on a slow disk, over loopback TLS: sixteen clients, each logged in on a
// connection of its own, save cash invoices (TMoneyService.SaveInvoice) for
// `seconds`, every call timed; the size of the "-wal" file is sampled every
// 50 ms throughout; then the program is stopped (SIGTERM) and the stop timed;
// then the database is opened and every invoice acknowledged looked for.
//
// The disk is what the caller makes it: slow-disk.sh puts the home on a loop
// device and the server's process in a control group whose writes to it are
// limited (1 MB/s, 30 writes a second), and passes that group's process file
// here, where the program's process id is written as soon as it starts.
//
// Targets, each printed met or NOT met: the log never past twice its limit
// (LogLimitMB, 16 MiB); every call answered, kept or refused, within the
// writers' queue time (10 s) and its own transaction's (the save's write
// limit, 10 s): 20 s; no refusal but the slow disk's text; a clean stop
// (exit code 0) within 20 s; every acknowledged invoice in the database and
// the ledgers as a rebuild makes them. Exits with 1 when one is missed.
//
// Usage: bench_slow_disk <folder for the home> [seconds] [control group's process file]
#include "bench/ProgramHome.h"
#include "bench/ConcurrentClients.h"
#include "bench/InvoiceSaves.h"
#include "platform/sql/WalKeeper.h"
#include "platform/sql/WriteQueue.h"
#include "server/startup/ServerStartup.h"
#include "tests/support/SeededAppServer.h"
#include "toolkit/core/UrlLetters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int Clients = 16;
constexpr int Patients = 40;
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 CallLimitMs = 20000;
constexpr qint64 StopLimitMs = 20000;

bool fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return false;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

// The largest size the log reaches, sampled every 50 ms.
class LogWatch
{
public:
    explicit LogWatch(QString file) : m_file(std::move(file))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const qint64 size = sql::WalKeeper::logBytes(m_file);
                qint64 seen = m_largest.load();
                while (size > seen && !m_largest.compare_exchange_weak(seen, size)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~LogWatch() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 largest() const { return m_largest.load(); }

private:
    QString m_file;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_largest{0};
    std::thread m_thread;
};

// What the clients saw.
struct Calls
{
    std::mutex mutex;
    std::set<int> kept; // bill ids acknowledged
    int slowDisk = 0; // refused with the slow disk's text
    int otherwise = 0; // refused or failed otherwise
    std::vector<qint64> ms; // every call's time
    qint64 loadMs = 0;
};

class Program
{
public:
    explicit Program(const QString &folder) : m_home(folder + QStringLiteral("/home-XXXXXX")) {}

    bool start(const QString &cgroupProcs)
    {
        if (!m_home.isValid())
            return fail(QStringLiteral("cannot make a home in the folder given"));
        QString error;
        if (!testsupport::CreateSeededDatabase(m_home.path(), &error, QStringLiteral("Clinic")))
            return fail(QStringLiteral("database: %1").arg(error));
        m_file = m_home.filePath(QStringLiteral("Data/Clinic.db"));
        {
            auto db = sql::SqlConnection::open(m_file, &error);
            if (!db || !bench::PrepareInvoiceRows(*db, Patients))
                return fail(QStringLiteral("rows: %1").arg(error));
        }
        if (!bench::PrepareProgramHome(m_home.path(), false, &m_port, &m_fingerprint, &error))
            return fail(error);
        ::sync(); // the seeding's writes are not the server's

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("stderr.txt")));
        m_process.start(
            QStringLiteral(HALVORAN_SERVER_PROGRAM),
            {QStringLiteral("--home"), m_home.path(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
        if (!m_process.waitForStarted(30000))
            return fail(QStringLiteral("the program does not start"));
        if (!cgroupProcs.isEmpty()) {
            QFile procs(cgroupProcs);
            if (!procs.open(QIODevice::WriteOnly | QIODevice::Append)
                || procs.write(QByteArray::number(m_process.processId()) + '\n') <= 0)
                return fail(QStringLiteral("cannot put the program in %1").arg(cgroupProcs));
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000 && m_process.state() != QProcess::NotRunning) {
            remote::RemoteConnection c(settings());
            if (c.open(&error) && c.call(QStringLiteral("TMethodAdmin.GetVersion")).ok)
                return true;
            QThread::msleep(50);
        }
        return fail(QStringLiteral("the program does not serve"));
    }

    // Stops the program as a clean stop does; its time in ms, -1 when it did
    // not end within two minutes or ended otherwise.
    qint64 stop()
    {
        QElapsedTimer took;
        took.start();
        m_process.terminate();
        const bool ended = m_process.waitForFinished(120000);
        const qint64 ms = took.elapsed();
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished(10000);
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 ? ms : -1;
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    remote::ConnectionSettings settings() const
    {
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = m_port;
        s.timeoutMs = 120000; // a call's time is measured, not cut short
        s.trust.fingerprint = m_fingerprint;
        return s;
    }
    std::shared_ptr<remote::RemoteConnection> logIn() const
    {
        QString error;
        auto c = bench::LogInToProgram(settings(), &error);
        if (!c)
            fail(error);
        return c;
    }
    const QString &file() const { return m_file; }
    QString home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QString m_file;
    QString m_fingerprint;
    int m_port = 0;
    QProcess m_process;
};

// Client `client` saves invoices for `ms`.
void saveUntil(remote::RemoteConnection &c, int client, qint64 ms, Calls &calls)
{
    QElapsedTimer clock;
    clock.start();
    const std::vector<billing::InvoiceSaveRequest> invoices = bench::InvoicesOf(client, 100000, Patients);
    for (size_t i = 0; i < invoices.size() && clock.elapsed() < ms; ++i) {
        QJsonObject request = billing::toJson(invoices[i]);
        request.insert(QLatin1String(SaveRequests::IdField), QUuid::createUuid().toString(QUuid::WithoutBraces));
        QElapsedTimer took;
        took.start();
        const remote::CallResult call =
            c.call(QStringLiteral("TMoneyService.SaveInvoice"),
                   {QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))});
        const qint64 ms = took.elapsed();
        billing::InvoiceSaveAnswer a;
        QString error = call.error;
        const bool read =
            call.ok && billing::fromJson(QJsonDocument::fromJson(call.result.toString().toUtf8()).object(), &a, &error);
        std::lock_guard lock(calls.mutex);
        calls.ms.push_back(ms);
        if (read && a.ok()) {
            calls.kept.insert(a.billId);
        } else {
            const QString why = read ? a.message : error;
            if (why.contains(QStringLiteral("The disk of the database is too slow"))) {
                ++calls.slowDisk;
            } else if (calls.otherwise++ < 5) {
                fail(QStringLiteral("client %1: %2").arg(client).arg(why));
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return fail(QStringLiteral("usage: bench_slow_disk <folder for the home> [seconds] [control group's process "
                                   "file]"))
                   ? 0
                   : 1;
    const int seconds = args.size() > 2 ? args[2].toInt() : 40;
    const QString procs = args.size() > 3 ? args[3] : QString();
    Program program(args[1]);
    if (!program.start(procs))
        return 1;
    const qint64 limit = sql::WalKeeper::Limits().limitBytes;
    std::printf("%d clients saving invoices for %d s, home %s\n", Clients, seconds, qPrintable(program.home()));
    LogWatch watch(program.file());
    Calls calls;
    // Each client's connection is made and used on its own thread, all
    // logged in before the clock starts.
    std::atomic<int> notLoggedIn{0};
    const qint64 loadMs = bench::RunConcurrently(Clients, [&](int client) -> bench::Work {
        auto c = program.logIn();
        if (!c) {
            ++notLoggedIn;
            return [] {};
        }
        return [c, client, &calls, seconds] { saveUntil(*c, client, seconds * 1000LL, calls); };
    });
    const qint64 stopMs = program.stop();
    watch.stop();
    if (notLoggedIn > 0)
        return fail(QStringLiteral("%1 clients could not log in").arg(notLoggedIn.load())) ? 0 : 1;

    std::sort(calls.ms.begin(), calls.ms.end());
    const qint64 longest = calls.ms.empty() ? 0 : calls.ms.back();
    const qint64 median = calls.ms.empty() ? 0 : calls.ms[calls.ms.size() / 2];
    const bool logMet = watch.largest() <= 2 * limit;
    const bool callsMet = longest <= CallLimitMs;
    const bool refusalsMet = calls.otherwise == 0;
    const bool stopMet = stopMs >= 0 && stopMs <= StopLimitMs;
    std::printf("  %lld ms of load: %zu calls, %zu kept, %d refused as the slow disk, %d otherwise\n", loadMs,
                calls.ms.size(), calls.kept.size(), calls.slowDisk, calls.otherwise);
    std::printf("  largest -wal: %.1f MiB (at most twice its limit, %.0f MiB: %s)\n", watch.largest() / double(MiB),
                2 * limit / double(MiB), verdict(logMet));
    std::printf("  calls: median %lld ms, longest %lld ms (within %lld ms: %s)\n", median, longest, CallLimitMs,
                verdict(callsMet));
    std::printf("  no refusal but the slow disk's: %s\n", verdict(refusalsMet));
    if (stopMs >= 0)
        std::printf("  clean stop in %lld ms (within %lld ms: %s)\n", stopMs, StopLimitMs, verdict(stopMet));
    else
        std::printf("  NO clean stop within two minutes (NOT met)\n");

    QString error;
    auto db = sql::SqlConnection::open(program.file(), &error);
    int missing = 0;
    int bad = 1;
    if (db) {
        std::set<int> present;
        for (const auto &row : db->execute(QStringLiteral("Select Bill_id From Bills_a")).rows)
            present.insert(row.value(0).toInt());
        for (int id : calls.kept)
            missing += present.count(id) ? 0 : 1;
        bad = bench::CheckInvoicesAndLedgers(*db, "slow disk", int(present.size()));
        std::printf("  %zu invoices in the database; acknowledged and missing: %d (%s)\n", present.size(), missing,
                    verdict(missing == 0));
    } else {
        fail(QStringLiteral("cannot open the database: %1").arg(error));
    }
    std::printf("  numbers and ledgers as a rebuild makes them: %s\n", verdict(bad == 0));
    const bool met = logMet && callsMet && refusalsMet && stopMet && missing == 0 && bad == 0 && db;
    std::printf("targets: %s\n", verdict(met));
    return met ? 0 : 1;
}
