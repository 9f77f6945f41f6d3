// The database's write-ahead log under load and under a client that stops
// asking, against the real program (HalvoranSvr, offscreen, its settings at
// their defaults) over loopback TLS. The size of the "-wal" file is sampled
// every 50 ms throughout.
//
// 1. Sixteen clients, each logged in on a connection of its own, save
//    invoices (two lines and a first payment each, TMoneyService.SaveInvoice)
//    until they have saved `saves` between them.
// 2. Over a fresh database holding a list of about 13 MB (patients with long
//    remarks), one client opens the list, gets its first part marked "more"
//    and then asks nothing for `hold` seconds, while one other client saves
//    `saves` invoices; then the holding client asks for the next part.
//
// Targets, each printed met or NOT met: the log below 64 MB throughout; back
// below 16 MB within a minute after the saves; in 2 the held rows given up,
// the holding client's fetch answered with "given up"; every invoice and
// voucher number taken once and every ledger equal to a rebuild. Exits with 1
// when one is missed.
//
// Usage: bench_wal [saves] [hold seconds] (defaults 10000 and 180).
#include "bench/ProgramHome.h"
#include "bench/BenchServer.h"
#include "bench/ConcurrentClients.h"
#include "bench/InvoiceSaves.h"
#include "platform/sql/WalKeeper.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int Clients = 16;
constexpr int Patients = 40;
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 Ceiling = 64 * MiB;
constexpr qint64 Settled = 16 * MiB;
constexpr int SettleMs = 60 * 1000;

bool fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return false;
}

// The largest size the log reaches while it runs, and when it was last seen
// at or above a size, sampled every 50 ms.
class LogWatch
{
public:
    LogWatch(QString file, qint64 settled) : m_file(std::move(file)), m_settled(settled)
    {
        m_clock.start();
        m_thread = std::thread([this] {
            while (!m_stop) {
                const qint64 size = sql::WalKeeper::logBytes(m_file);
                qint64 seen = m_largest.load();
                while (size > seen && !m_largest.compare_exchange_weak(seen, size)) {
                }
                if (size >= m_settled)
                    m_lastAboveMs = m_clock.elapsed();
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
    qint64 now() const { return m_clock.elapsed(); }

    // Milliseconds after `sinceMs` (of this watch's clock) until the log was
    // last seen below the size; -1 when it is not within `withinMs` of it.
    qint64 settledAfter(qint64 sinceMs, int withinMs) const
    {
        for (;;) {
            const qint64 last = m_lastAboveMs.load();
            if (now() - last > 200) // below for the last few samples
                return last - sinceMs <= withinMs ? qMax<qint64>(0, last - sinceMs) : -1;
            if (now() > sinceMs + withinMs)
                return -1;
            QThread::msleep(50);
        }
    }

private:
    QString m_file;
    qint64 m_settled;
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_largest{0};
    std::atomic<qint64> m_lastAboveMs{-1};
    std::thread m_thread;
};

// A home with the seeded database, the rows the saves need, `remarks` patients
// with 4,000 characters of remarks each, the settings of a port of its own
// and a certificate; the program started over it, serving.
class Program
{
public:
    bool start(int remarks)
    {
        QString error;
        if (!testsupport::CreateSeededDatabase(m_home.path(), &error, QStringLiteral("Clinic")))
            return fail(QStringLiteral("database: %1").arg(error));
        m_file = m_home.filePath(QStringLiteral("Data/Clinic.db"));
        {
            auto db = sql::SqlConnection::open(m_file, &error);
            if (!db || !bench::PrepareInvoiceRows(*db, Patients))
                return fail(QStringLiteral("rows: %1").arg(error));
            const sql::SqlResult r = db->executeNative(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO Customers (Cust_id, File_type, File_id, Cust_name, Remarks) "
                               "SELECT 1000 + i, 1, 1000 + i, 'Patient ' || i, printf('%.4000c', 'r') FROM n")
                    .arg(remarks));
            if (remarks > 0 && !r.ok)
                return fail(QStringLiteral("list: %1").arg(r.error));
        }
        if (!bench::PrepareProgramHome(m_home.path(), false, &m_port, &m_fingerprint, &error))
            return fail(error);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(
            QStringLiteral(HALVORAN_SERVER_PROGRAM),
            {QStringLiteral("--home"), m_home.path(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && m_process.state() != QProcess::NotRunning) {
            remote::RemoteConnection c(settings());
            if (c.open(&error) && c.call(QStringLiteral("TMethodAdmin.GetVersion")).ok)
                return true;
            QThread::msleep(20);
        }
        return fail(QStringLiteral("the program does not serve"));
    }
    ~Program()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
    }

    remote::ConnectionSettings settings() const
    {
        remote::ConnectionSettings s = bench::Loopback(m_port);
        s.trust.fingerprint = m_fingerprint;
        return s;
    }
    // A connection logged in as "Admin"; null, with the reason printed, otherwise.
    std::shared_ptr<remote::RemoteConnection> logIn() const
    {
        QString error;
        auto c = bench::LogInToProgram(settings(), &error);
        if (!c)
            fail(error);
        return c;
    }
    const QString &file() const { return m_file; }

private:
    QTemporaryDir m_home;
    QString m_file;
    QString m_fingerprint;
    int m_port = 0;
    QProcess m_process;
};

// Saves invoices 0 to `count` - 1 of client `client`; the number that failed.
int save(remote::RemoteConnection &c, int client, int count)
{
    int failed = 0;
    for (const billing::InvoiceSaveRequest &r : bench::InvoicesOf(client, count, Patients)) {
        QString error;
        if (!bench::SaveInvoiceOverWire(c, r, &error)) {
            if (failed++ < 5)
                fail(QStringLiteral("client %1: %2").arg(client).arg(error));
        }
    }
    return failed;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

// The figures of the log common to both runs; whether they are met.
bool report(const LogWatch &watch, qint64 settleMs)
{
    const bool below = watch.largest() < Ceiling;
    const bool settled = settleMs >= 0;
    std::printf("  largest -wal: %.1f MB (below 64 MB: %s)\n", watch.largest() / double(MiB), verdict(below));
    if (settled)
        std::printf("  back below 16 MB %lld ms after the last save (within a minute: met)\n", settleMs);
    else
        std::printf("  NOT back below 16 MB within a minute after the last save (NOT met)\n");
    return below && settled;
}

bool manyClients(int saves)
{
    Program program;
    if (!program.start(0))
        return false;
    std::printf("1. %d clients saving %d invoices between them\n", Clients, saves);
    LogWatch watch(program.file(), Settled);
    std::atomic<int> failed = 0;
    const qint64 ms = bench::RunConcurrently(Clients, [&](int client) -> bench::Work {
        auto c = program.logIn();
        if (!c) {
            failed += saves / Clients;
            return [] {};
        }
        return [c, client, saves, &failed] { failed += save(*c, client, saves / Clients); };
    });
    const qint64 settle = watch.settledAfter(watch.now(), SettleMs);
    watch.stop();
    std::printf("  %lld ms, %.0f saves/s, failed %d\n", ms, ms > 0 ? saves * 1000.0 / double(ms) : 0.0, failed.load());
    const bool logMet = report(watch, settle);
    QString error;
    auto db = sql::SqlConnection::open(program.file(), &error);
    const int bad = db ? bench::CheckInvoicesAndLedgers(*db, "many clients", saves / Clients * Clients) : 1;
    std::printf("  numbers and ledgers as a rebuild makes them: %s\n", verdict(bad == 0));
    return logMet && failed == 0 && bad == 0;
}

bool heldList(int saves, int holdSeconds)
{
    Program program;
    if (!program.start(3300))
        return false;
    std::printf("2. a client holding part of a %.1f MB list for %d s while another saves %d invoices\n",
                3300 * 4000 / double(MiB), holdSeconds, saves);
    auto holder = program.logIn();
    if (!holder)
        return false;
    if (!holder
             ->call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                    {Vel::EncodeLetters(u"Cust_List").text,
                     Vel::EncodeUrlLetters(u"Select Cust_id, Cust_name, Remarks From Customers Order By Cust_id"),
                     QString()})
             .result.toBool())
        return fail(QStringLiteral("SetProviderSQLEncr"));
    QJsonObject answer;
    QString error;
    if (!holder->request(QJsonObject{{"provider", "Cust_List"}, {"op", "open"}}, &answer, &error)
        || !answer.value(QLatin1String("more")).toBool())
        return fail(QStringLiteral("the list did not come in parts: %1").arg(error));
    LogWatch watch(program.file(), Settled);
    std::atomic<int> failed = 0;
    std::atomic<qint64> savedAtMs = -1;
    // The clerk's connection is made and used on its own thread.
    std::thread saving([&] {
        const auto clerk = program.logIn();
        failed = clerk ? save(*clerk, 0, saves) : saves;
        savedAtMs = watch.now();
    });
    QThread::msleep(ulong(holdSeconds) * 1000);
    const bool fetched = holder->request(QJsonObject{{"provider", "Cust_List"}, {"op", "fetch"}}, &answer, &error);
    saving.join();
    const qint64 settle = watch.settledAfter(savedAtMs, SettleMs);
    watch.stop();
    std::printf("  saves: %lld ms, %.0f saves/s, failed %d\n", savedAtMs.load(),
                savedAtMs > 0 ? saves * 1000.0 / double(savedAtMs) : 0.0, failed.load());
    const bool logMet = report(watch, settle);
    const bool givenUp = !fetched && error.contains(QLatin1String("given up"));
    std::printf("  the holder's fetch after %d s: %s (%s)\n", holdSeconds,
                fetched ? "answered with rows" : qPrintable(error), verdict(givenUp));
    auto db = sql::SqlConnection::open(program.file(), &error);
    const int bad = db ? bench::CheckInvoicesAndLedgers(*db, "held list", saves) : 1;
    std::printf("  numbers and ledgers as a rebuild makes them: %s\n", verdict(bad == 0));
    return logMet && givenUp && failed == 0 && bad == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int saves = args.size() > 1 ? args[1].toInt() : 10000;
    const int hold = args.size() > 2 ? args[2].toInt() : 180;
    if (saves < Clients || hold < 0)
        return fail(QStringLiteral("usage: bench_wal [saves] [hold seconds]")) ? 0 : 1;
    const bool first = manyClients(saves);
    const bool second = heldList(saves, hold);
    std::printf("targets: %s\n", verdict(first && second));
    return first && second ? 0 : 1;
}
