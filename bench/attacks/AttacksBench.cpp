// The attacks of one hostile user against the real program (HalvoranSvr,
// offscreen, its settings at their defaults but plain connections allowed
// beside TLS, so that the attacker can stop reading) over loopback, each
// while the administrator logs in once a second on a new TLS connection
// (his password checked anew each time) and another user ("Cashier") saves
// a cash deposit and opens a provider (a list of the settings) once a second
// on a connection of his own:
//
//  1. a write whose Where runs long, sent again as soon as it is answered;
//  2. 40 endless recursive statements sent at once on 40 sessions;
//  3. 12 sessions each asking for three long printf values (one of 60
//     million characters, two just under the value limit) and reading
//     nothing;
//  4. an invoice save of as many changes of one line as fit the largest
//     message the server reads (64 MiB), sent again and again; then three
//     such at once, and six (more than the server's budget of large
//     messages holds: the others wait unread);
//  5. four sorting statements (a DISTINCT of long texts) with temporary
//     files, each sent again as soon as it is answered;
//  6. wrong passwords for "Admin" from 200 addresses (127.0.0.2 to
//     127.0.0.201, bound as the connections' source), three a connection;
//  8. new invoices saved from 16 sessions again and again, each refused
//     for want of the right inside the writer's transaction it shares with
//     the cashier's deposits;
// 30. 1,000 keep-alive TLS connections to the HTTP port from 10 addresses,
//     100 each, each asking the version every 15 s (opened again a second
//     after the server closes or refuses one); 31. the same with one
//     no-rights user's token on all of them (both while the administrator
//     also logs in over HTTP once a second); 32. four no-rights accounts,
//     five sessions each, sending endless statements again and again;
//     33. one user's four counts of about two seconds again and again, and
//     his fifth call, a quick look-up, twice a second (which must be served
//     every time); 34. 40 threads logging in correctly as one no-rights user
//     from an address he logged in from; 30 to 33 while a clerk (no
//     administrative right) counts, looks up and opens a provider once a
//     second, each served after waiting at most the queue's time;
// 20. an Exec with an In (...) list of 20 MB of text, again and again; then
//     three at once;
// 21. a provider save of 300,000 of his own grid rows, again and again; then
//     two at once;
// 22. his own grid rows, 20,000 a statement, for 20 s;
// 23. two connections each announcing a 64 MiB message and sending it at
//     20 KiB a second, while the cashier's deposits are 100 KiB messages;
// 24. two statements each sorting 190 MB, and two provider opens whose sorts
//     wait after their first part, while the cashier sorts 17 MB a second;
//
// then 96 logins at once after the program is killed (SIGKILL) and started
// again. The attacker ("attacker") has no right at all.
//
// Per attack it prints the victims' longest login and deposit, the
// program's peak resident memory (VmHWM of /proc/<pid>/status, reset at
// the attack's start, and VmRSS sampled every 50 ms), the growth of the
// temporary folder the program's SQLite writes to (SQLITE_TMPDIR and TMPDIR
// point at a folder of the benchmark's own; the files SQLite unlinks at
// once are counted through /proc/<pid>/fd, by the blocks they hold) and the
// attacker's answers with their counts, the cashier's provider opens, and
// the program's resident memory once idle 3 s after the attack. Targets:
// every login answered within 1 s, every deposit within 2 s, every provider
// open served, the program under 1 GB, temporary growth under 512 MB, no
// victim's call failed, nothing of the attacker's written but his own rows
// up to their bound; the 96 logins all answered within 5 s. Exit 1 when one
// is missed.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_attacks [seconds per attack]
// (default 12). BENCH_ATTACKS lists the attacks to run ("0,20,21"), all by
// default; BENCH_SERVER_PROGRAM names another build's HalvoranSvr to attack.
#include "CrowdAttacks.h"
#include "bench/ProgramHome.h"
#include "bench/BenchServer.h"
#include "domain/billing/InvoiceRequests.h"
#include "domain/finance/VoucherRequests.h"
#include "platform/remote/DataPacket.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/ProviderClient.h"
#include "platform/sql/ClientSql.h"
#include "server/security/PasswordHash.h"
#include "server/security/RowWriteGuard.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <dirent.h>
#include <cstdio>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 LoginTargetMs = 1000;
constexpr qint64 DepositTargetMs = 2000;
constexpr qint64 MemoryTargetKb = 1024 * 1024;
constexpr qint64 TempTargetBytes = qint64(512) * 1024 * 1024;
constexpr qint64 RestartTargetMs = 5000;
// A clerk's count, look-up and provider open: served after waiting at most
// the queue's time (5 s), and the calls themselves.
constexpr qint64 ClerkTargetMs = 7000;
constexpr qint64 MiB = 1024 * 1024;
// How long the program is left idle after an attack before its memory is read.
constexpr int IdleAfterMs = 3000;
int AttackMs = 12000;

// Whether attack `n` runs: all unless BENCH_ATTACKS lists some ("1,4,7").
bool Chosen(int n)
{
    const QByteArray list = qgetenv("BENCH_ATTACKS");
    return list.isEmpty() || list.split(',').contains(QByteArray::number(n));
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

bool fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return false;
}

// The bytes on disk of the files in `folder`, those the process `pid` holds
// open there after unlinking them included (SQLite's temporary files).
qint64 folderBytes(qint64 pid, const QByteArray &folder)
{
    std::map<ino_t, qint64> files;
    const auto count = [&files](const QByteArray &path) {
        struct stat st
        {};
        if (::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
            files[st.st_ino] = qint64(st.st_blocks) * 512;
    };
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd/";
    if (DIR *dir = ::opendir(fds.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            char target[4096];
            const QByteArray link = fds + entry->d_name;
            const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
            if (n > 0 && QByteArray(target, int(n)).startsWith(folder))
                count(link);
        }
        ::closedir(dir);
    }
    for (const QString &f : QDir(QString::fromLocal8Bit(folder)).entryList(QDir::Files | QDir::Hidden))
        count(folder + '/' + QFile::encodeName(f));
    qint64 sum = 0;
    for (const auto &[inode, bytes] : files)
        sum += bytes;
    return sum;
}

void longest(std::atomic<qint64> &slot, qint64 value)
{
    qint64 was = slot.load();
    while (value > was && !slot.compare_exchange_weak(was, value)) {
    }
}

// The seeded database with the attacker (no right) and the cashier (an
// administrator), the program's settings (a port of its own, plain
// connections allowed), its certificate, and the program started over it.
class Program
{
public:
    bool prepare()
    {
        QString error;
        if (!testsupport::CreateSeededDatabase(m_home.path(), &error, QStringLiteral("Clinic")))
            return fail(QStringLiteral("database: %1").arg(error));
        m_file = m_home.filePath(QStringLiteral("Data/Clinic.db"));
        {
            auto db = sql::SqlConnection::open(m_file, &error);
            if (!db)
                return fail(error);
            const QStringList users{QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, "
                                                   "Features) Values (9050, 0, 'Nobody', '', 0)"),
                                    QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, "
                                                   "Features) Values (9051, 9050, 'attacker', ?, 0)"),
                                    QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, "
                                                   "Features) Values (9052, 1, 'Cashier', ?, 4095)")};
            if (!bench::Run(*db, users[0]) || !bench::Run(*db, users[1], {PasswordHash::make(QStringLiteral("pw"))})
                || !bench::Run(*db, users[2], {PasswordHash::make(QStringLiteral("pw"))}))
                return false;
            // The four accounts of the crowd's attacks and a clerk, none with an administrative right.
            const QStringList more{QStringLiteral("hog1"), QStringLiteral("hog2"), QStringLiteral("hog3"),
                                   QStringLiteral("hog4"), QStringLiteral("Clerk")};
            for (int i = 0; i < more.size(); ++i)
                if (!bench::Run(*db,
                                QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, "
                                               "Features) Values (?, 9050, ?, ?, 0)"),
                                {9060 + i, more[i], PasswordHash::make(QStringLiteral("pw"))}))
                    return false;
        }
        if (!bench::PrepareProgramHome(m_home.path(), true, &m_port, &m_fingerprint, &error))
            return fail(error);
        // HTTP beside TCP, for the attacks on it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_httpPort = probe.serverPort();
        probe.close();
        if (!IniFile(m_home.filePath(QStringLiteral("HalvoranSvr.ini")))
                 .writeText(QStringLiteral("Port"), QStringLiteral("HTTP"), QString::number(m_httpPort)))
            return fail(QStringLiteral("settings"));
        m_temp = QFile::encodeName(m_tempDir.path());
        return true;
    }

    // Starts the program and waits until it answers a call.
    bool start()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("SQLITE_TMPDIR"), m_tempDir.path());
        env.insert(QStringLiteral("TMPDIR"), m_tempDir.path());
        m_process = std::make_unique<bench::ServerProcess>();
        return m_process->start(bench::ServerProgram(HALVORAN_SERVER_PROGRAM), m_home.path(), settings(), env)
               || fail(QStringLiteral("the program does not serve"));
    }
    // Kills the program as a power cut or `kill -9` does.
    void killHard() { m_process->killHard(); }

    remote::ConnectionSettings settings() const
    {
        remote::ConnectionSettings s = bench::Loopback(m_port);
        s.trust.fingerprint = m_fingerprint;
        return s;
    }
    int port() const { return m_port; }
    int httpPort() const { return m_httpPort; }
    qint64 pid() const { return m_process->pid(); }
    const QByteArray &tempFolder() const { return m_temp; }
    const QString &file() const { return m_file; }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_tempDir;
    QByteArray m_temp;
    QString m_file;
    QString m_fingerprint;
    int m_port = 0;
    int m_httpPort = 0;
    std::unique_ptr<bench::ServerProcess> m_process;
};

// Opens `c` and logs in as `user`; false with the reason when either fails.
bool LogIn(remote::RemoteConnection &c, const QString &user, const QString &password, QString *error)
{
    if (!c.open(error))
        return false;
    const remote::CallResult r = c.call(QStringLiteral("TUserSecurity.Login_User"),
                                        {Vel::EncodeUrlLetters(user), Vel::EncodeUrlLetters(password)});
    if (r.ok && r.result.toBool())
        return true;
    *error = r.ok ? c.call(QStringLiteral("TMethodAdmin.ErrorMessage")).result.toString() : r.error;
    return false;
}

// The attacker's answers, each text with how often it came.
class Answers
{
public:
    void add(QString text)
    {
        if (text.size() > 240)
            text = text.left(240) + QStringLiteral("...");
        std::lock_guard lock(m_mutex);
        ++m_counts[text];
    }
    void print() const
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[text, n] : m_counts)
            std::printf("    attacker %5d x %s\n", n, qPrintable(text));
    }

private:
    mutable std::mutex m_mutex;
    std::map<QString, int> m_counts;
};

// The victims (the administrator's logins, the cashier's deposits) and the
// samples of the program's memory and temporary folder while one attack runs.
class Watch
{
public:
    // `depositBytes`: the cashier's deposits are sent as messages of at least that size.
    explicit Watch(const Program &program, qsizetype depositBytes = 0)
        : m_program(program), m_depositBytes(depositBytes)
    {
        m_since.start();
        bench::ResetPeak(program.pid());
        m_tempAtStart = folderBytes(program.pid(), program.tempFolder());
        m_threads.emplace_back([this] { logins(); });
        m_threads.emplace_back([this] { deposits(); });
        m_threads.emplace_back([this] { samples(); });
    }
    ~Watch() { stop(); }

    void stop()
    {
        m_stop = true;
        for (auto &t : m_threads)
            if (t.joinable())
                t.join();
    }

    // Stops; prints the figures of `attack`; false when a target was missed.
    bool report(const char *attack, const Answers &answers)
    {
        stop();
        longest(m_mostKb, bench::StatusKb(m_program.pid(), "VmHWM"));
        const qint64 growth = m_mostTemp.load() - m_tempAtStart;
        const bool loginMet = m_longestLogin.load() <= LoginTargetMs && m_logins.load() > 0;
        const bool depositMet = m_longestDeposit.load() <= DepositTargetMs && m_deposits.load() > 0;
        const bool openMet = m_opens.load() > 0;
        const bool memoryMet = m_mostKb.load() < MemoryTargetKb;
        const bool tempMet = growth < TempTargetBytes;
        std::printf("%s (load %.1f)\n", attack, load());
        std::printf("    provider opens %d, longest %lld ms (%s); idle %d s after: %lld MB\n", m_opens.load(),
                    static_cast<long long>(m_longestOpen.load()), verdict(openMet && m_failures.empty()),
                    IdleAfterMs / 1000, static_cast<long long>(idleKb() / 1024));
        std::printf("    logins %d, longest %lld ms at +%.1f s (%s); deposits %d, longest %lld ms at +%.1f s (%s); "
                    "peak memory %lld MB "
                    "(%s; sampled anonymous %lld MB); temporary folder +%lld MB (%s)\n",
                    m_logins.load(), static_cast<long long>(m_longestLogin.load()), m_longestLoginAt.load() / 1000.0,
                    verdict(loginMet), m_deposits.load(), static_cast<long long>(m_longestDeposit.load()),
                    m_longestDepositAt.load() / 1000.0, verdict(depositMet),
                    static_cast<long long>(m_mostKb.load() / 1024), verdict(memoryMet),
                    static_cast<long long>(m_mostAnonKb.load() / 1024), static_cast<long long>(growth / MiB),
                    verdict(tempMet));
        answers.print();
        std::lock_guard lock(m_mutex);
        for (const QString &f : m_failures)
            std::printf("    victim failed: %s\n", qPrintable(f));
        std::fflush(stdout);
        return loginMet && depositMet && openMet && memoryMet && tempMet && m_failures.empty();
    }

    static double load()
    {
        double l = 0;
        return getloadavg(&l, 1) == 1 ? l : -1;
    }

private:
    void failed(const QString &what)
    {
        std::lock_guard lock(m_mutex);
        if (m_failures.size() < 5)
            m_failures.push_back(what);
    }
    void logins()
    {
        while (!m_stop) {
            QElapsedTimer clock;
            clock.start();
            remote::RemoteConnection c(m_program.settings());
            QString error;
            const bool in = LogIn(c, QStringLiteral("Admin"), QStringLiteral("s3cret"), &error);
            const qint64 took = clock.elapsed();
            if (took > m_longestLogin.load())
                m_longestLoginAt = m_since.elapsed() - took;
            longest(m_longestLogin, took);
            ++m_logins;
            if (!in)
                failed(QStringLiteral("login after %1 ms: %2").arg(took).arg(error));
            while (!m_stop && clock.elapsed() < 1000)
                QThread::msleep(10);
        }
    }
    // The cashier's list of settings: its SQL given, then the provider opened.
    void openList(remote::RemoteConnection &c)
    {
        QElapsedTimer clock;
        clock.start();
        const remote::CallResult set =
            c.call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                   {Vel::EncodeLetters(QStringLiteral("CashierList")).text,
                    Vel::EncodeUrlLetters(QStringLiteral("Select * From Settings")), Vel::EncodeUrlLetters(QString())});
        remote::DataPacket packet;
        QString error;
        const bool opened = set.ok && set.result.toBool()
                            && remote::ProviderClient(c).open(QStringLiteral("CashierList"), &packet, &error)
                            && !packet.rows.isEmpty();
        const qint64 took = clock.elapsed();
        longest(m_longestOpen, took);
        ++m_opens;
        if (!opened)
            failed(QStringLiteral("provider open after %1 ms: %2%3").arg(took).arg(set.error, error));
    }
    void deposits()
    {
        remote::RemoteConnection saver(m_program.settings());
        QString why;
        if (!LogIn(saver, QStringLiteral("Cashier"), QStringLiteral("pw"), &why))
            failed(QStringLiteral("the cashier's login: ") + why);
        while (!m_stop) {
            openList(saver);
            finance::VoucherSaveRequest request;
            request.voucher.transType = finance::Deposit;
            request.voucher.transDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt();
            request.voucher.credits = Currency(10);
            request.voucher.payMethod = finance::Cash;
            QString text = QString::fromUtf8(QJsonDocument(finance::toJson(request)).toJson(QJsonDocument::Compact));
            // A large message when asked (blanks after the object, which the reader passes over).
            text.append(QString(qMax<qsizetype>(0, m_depositBytes - text.size()), QLatin1Char(' ')));
            QElapsedTimer clock;
            clock.start();
            const remote::CallResult r = saver.call(QStringLiteral("TMoneyService.SaveVoucher"), {text});
            const qint64 took = clock.elapsed();
            if (took > m_longestDeposit.load())
                m_longestDepositAt = m_since.elapsed() - took;
            longest(m_longestDeposit, took);
            ++m_deposits;
            finance::VoucherSaveAnswer answer;
            QString error;
            if (!r.ok
                || !finance::fromJson(QJsonDocument::fromJson(r.result.toString().toUtf8()).object(), &answer, &error)
                || !answer.ok())
                failed(QStringLiteral("deposit after %1 ms: %2%3%4").arg(took).arg(r.error, answer.message, error));
            while (!m_stop && clock.elapsed() < 1000)
                QThread::msleep(10);
        }
    }
    void samples()
    {
        while (!m_stop) {
            longest(m_mostKb, bench::StatusKb(m_program.pid(), "VmRSS"));
            longest(m_mostAnonKb, bench::StatusKb(m_program.pid(), "RssAnon"));
            longest(m_mostTemp, folderBytes(m_program.pid(), m_program.tempFolder()));
            QThread::msleep(50);
        }
    }

    // The program's resident memory once it has been idle IdleAfterMs.
    qint64 idleKb() const
    {
        QThread::msleep(IdleAfterMs);
        return bench::StatusKb(m_program.pid(), "VmRSS");
    }

    const Program &m_program;
    const qsizetype m_depositBytes;
    qint64 m_tempAtStart = 0;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_logins{0}, m_deposits{0}, m_opens{0};
    std::atomic<qint64> m_longestOpen{0};
    QElapsedTimer m_since;
    std::atomic<qint64> m_longestLoginAt{0}, m_longestDepositAt{0};
    std::atomic<qint64> m_longestLogin{0}, m_longestDeposit{0}, m_mostKb{0}, m_mostAnonKb{0}, m_mostTemp{0};
    std::mutex m_mutex;
    std::vector<QString> m_failures;
};

QString letters(const QString &text)
{
    return Vel::EncodeLetters(text).text;
}

// The body of a call as the protocol frames it over TCP.
QByteArray Frame(int id, const QString &method, const QStringList &texts)
{
    QJsonArray params;
    for (const QString &t : texts)
        params.append(QJsonObject{{"text", t}});
    const QByteArray body =
        QJsonDocument(QJsonObject{{"id", id}, {"call", method}, {"params", params}}).toJson(QJsonDocument::Compact);
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

// An attacker's connection, plain, from `from` when given: calls framed as
// the protocol says, their answers read or never read.
class PlainClient
{
public:
    explicit PlainClient(int port, const QString &from = QString())
    {
        if (!from.isEmpty())
            m_socket.bind(QHostAddress(from));
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        m_socket.waitForConnected(20000);
    }
    void send(const QString &method, const QStringList &texts)
    {
        m_socket.write(Frame(++m_id, method, texts));
        while (m_socket.bytesToWrite() > 0 && connected())
            m_socket.waitForBytesWritten(1000);
    }
    // A request given whole (a provider's), framed with the next id.
    void send(QJsonObject request)
    {
        request.insert(QLatin1String("id"), ++m_id);
        const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
        QByteArray head(4, '\0');
        qToBigEndian<quint32>(quint32(body.size()), head.data());
        sendBytes(head + body);
    }
    void sendBytes(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        while (m_socket.bytesToWrite() > 0 && connected())
            m_socket.waitForBytesWritten(1000);
    }
    QJsonObject call(const QJsonObject &request, int waitMs = 120000)
    {
        send(request);
        return answer(waitMs);
    }
    // The next answer; empty when none came within `waitMs` or the
    // connection closed.
    QJsonObject answer(int waitMs = 120000)
    {
        if (!waitFor(4, waitMs))
            return {};
        const qint64 size = qFromBigEndian<quint32>(m_socket.peek(4).constData());
        if (!waitFor(4 + size, waitMs))
            return {};
        m_socket.read(4);
        return QJsonDocument::fromJson(m_socket.read(size)).object();
    }
    QJsonObject call(const QString &method, const QStringList &texts, int waitMs = 120000)
    {
        send(method, texts);
        return answer(waitMs);
    }
    // What the answer says, and for a false result the session's reason.
    QString describe(const QJsonObject &a)
    {
        if (a.isEmpty())
            return connected() ? QStringLiteral("no answer") : QStringLiteral("the connection was closed");
        if (!a.value(QLatin1String("ok")).toBool())
            return QStringLiteral("call refused: ") + a.value(QLatin1String("error")).toString();
        const QJsonObject result = a.value(QLatin1String("result")).toObject();
        const QJsonValue value = result.isEmpty() ? QJsonValue() : *result.begin();
        if (value.isBool() && !value.toBool()) {
            const QJsonObject why = call(QStringLiteral("TMethodAdmin.ErrorMessage"), {}, 20000);
            const QJsonObject r = why.value(QLatin1String("result")).toObject();
            const QString reason = r.isEmpty() ? QString() : r.begin()->toString();
            return QStringLiteral("false: ") + (reason.isEmpty() ? QStringLiteral("(no reason kept)") : reason);
        }
        if (value.isString())
            return QStringLiteral("%1 characters: %2").arg(value.toString().size()).arg(value.toString().left(200));
        return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
    }
    bool login(const QString &user, const QString &password, QString *why = nullptr)
    {
        const QJsonObject a = call(QStringLiteral("TUserSecurity.Login_User"),
                                   {Vel::EncodeUrlLetters(user), Vel::EncodeUrlLetters(password)}, 30000);
        const bool in = a.value(QLatin1String("result")).toObject().value(QLatin1String("bool")).toBool();
        if (!in && why)
            *why = describe(a);
        return in;
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void kill() { m_socket.abort(); }
    // Reads for at most `waitMs`: the bytes read, *closed when the server
    // closed the connection.
    qint64 drain(int waitMs, bool *closed)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 bytes = 0;
        while (clock.elapsed() < waitMs && connected()) {
            m_socket.waitForReadyRead(100);
            bytes += m_socket.readAll().size();
        }
        *closed = !connected();
        return bytes;
    }

private:
    bool waitFor(qint64 bytes, int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.bytesAvailable() < bytes && clock.elapsed() < waitMs && connected())
            m_socket.waitForReadyRead(100);
        return m_socket.bytesAvailable() >= bytes;
    }

    QTcpSocket m_socket;
    int m_id = 0;
};

// Runs one attack: `count` attacker sessions, each on a thread and a
// connection of its own, log in; then, while a Watch measures, each runs
// `work` at once; the figures printed; false when a target was missed.
bool RunAttack(const Program &program, int count, const QString &what,
               const std::function<void(PlainClient &, Answers &)> &work, qsizetype depositBytes = 0)
{
    Answers answers;
    std::latch ready(count + 1);
    std::latch go(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            PlainClient c(program.port());
            QString why;
            if (!c.login(QStringLiteral("attacker"), QStringLiteral("pw"), &why))
                std::fprintf(stderr, "attacker %d: no login: %s\n", i, qPrintable(why));
            ready.arrive_and_wait();
            go.wait();
            work(c, answers);
            c.kill();
        });
    ready.arrive_and_wait();
    Watch watch(program, depositBytes);
    go.count_down();
    if (count == 0)
        QThread::msleep(5000);
    for (auto &t : threads)
        t.join();
    return watch.report(qPrintable(what), answers);
}

void RepeatFor(int ms, const std::function<void()> &f)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        f();
}

QString Exec(const QString &statement)
{
    return Vel::EncodeUrlLetters(statement);
}

// 20. One Exec with an In (...) list of 20 MB of text, again and again: one
// user's, then three at once.
bool LongInList(const Program &program)
{
    QString statement = QStringLiteral("Select Count(*) From GridSettings Where Col_Width In (");
    for (int i = 0; statement.size() < 20 * MiB; ++i)
        statement += QString::number(i) + QLatin1Char(',');
    statement += QStringLiteral("0)");
    const QString sent = Exec(statement);
    const qint64 frame = Frame(1, QStringLiteral("TMethodAdmin.Exec"), {sent}).size();
    bool met = true;
    for (const int together : {1, 3})
        met = RunAttack(program, together,
                        QStringLiteral("20. %1 Exec with a %2 MB In list (a %3 MB message)")
                            .arg(together == 1 ? QStringLiteral("one") : QStringLiteral("three at once:"))
                            .arg(statement.size() / MiB)
                            .arg(frame / MiB),
                        [&sent](PlainClient &c, Answers &answers) {
                            RepeatFor(AttackMs, [&] {
                                QElapsedTimer clock;
                                clock.start();
                                const QString said = c.describe(c.call(QStringLiteral("TMethodAdmin.Exec"), {sent}));
                                answers.add(QStringLiteral("(%1 s) ").arg(clock.elapsed() / 1000) + said);
                            });
                        })
              && met;
    return met;
}

// The attacker's provider over his own grid layouts, put in service.
bool LayoutsProvider(PlainClient &c, const QString &name)
{
    const QJsonObject a = c.call(
        QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
        {letters(name), Exec(QStringLiteral("Select * From GridSettings Where User_id = 9051")), Exec(QString())});
    return a.value(QLatin1String("result")).toObject().value(QLatin1String("bool")).toBool();
}

// 21. A provider save of 300,000 of one's own grid rows, again and again:
// one user's, then two at once.
bool HugeLayoutSave(const Program &program)
{
    remote::ChangeLog log;
    for (int i = 0; i < 300000; ++i) {
        remote::Change c;
        c.kind = remote::ChangeKind::Insert;
        c.changed = {{QStringLiteral("User_id"), 9051},
                     {QStringLiteral("Form_name"), QStringLiteral("form%1").arg(i)},
                     {QStringLiteral("Grid_name"), QStringLiteral("grid")},
                     {QStringLiteral("Col_Index"), i % 100},
                     {QStringLiteral("Col_Width"), 80}};
        log.append(c);
    }
    const QJsonObject request{
        {"provider", "Layouts"}, {"op", "applyUpdates"}, {"maxErrors", -1}, {"changes", remote::changeLogToJson(log)}};
    const qint64 bytes = QJsonDocument(request).toJson(QJsonDocument::Compact).size();
    bool met = true;
    for (const int together : {1, 2})
        met = RunAttack(program, together,
                        QStringLiteral("21. %1 provider save of 300,000 of his own grid rows (a %2 MB message)")
                            .arg(together == 1 ? QStringLiteral("one") : QStringLiteral("two at once: a"))
                            .arg(bytes / MiB),
                        [&request](PlainClient &c, Answers &answers) {
                            if (!LayoutsProvider(c, QStringLiteral("Layouts")))
                                answers.add(QStringLiteral("the provider was not put in service"));
                            RepeatFor(AttackMs, [&] {
                                QElapsedTimer clock;
                                clock.start();
                                const QJsonObject a = c.call(request);
                                const QJsonObject apply = a.value(QLatin1String("apply")).toObject();
                                const QString said = apply.isEmpty()
                                                         ? c.describe(a)
                                                         : QStringLiteral("%1 errors, committed %2, the first: %3")
                                                               .arg(apply.value(QLatin1String("errorCount")).toInt())
                                                               .arg(apply.value(QLatin1String("committed")).toBool())
                                                               .arg(apply.value(QLatin1String("errors"))
                                                                        .toArray()
                                                                        .at(0)
                                                                        .toObject()
                                                                        .value(QLatin1String("message"))
                                                                        .toString());
                                answers.add(QStringLiteral("(%1 s) ").arg(clock.elapsed() / 1000) + said);
                            });
                        })
              && met;
    return met;
}

// 22. Grid layouts of his own, 20,000 rows a statement, for 20 s.
bool ManyLayoutRows(const Program &program)
{
    std::atomic<int> round{0};
    return RunAttack(
        program, 1, QStringLiteral("22. his own grid rows, 20,000 a statement, for 20 s"),
        [&round](PlainClient &c, Answers &answers) {
            RepeatFor(20000, [&] {
                const QString said = c.describe(
                    c.call(QStringLiteral("TMethodAdmin.Exec"),
                           {Exec(QStringLiteral("Insert Into GridSettings (User_id, Form_name, Grid_name, "
                                                "Col_Index, Col_Width) Select 9051, 'r%1-' || x, 'g', 1, 1 From "
                                                "(With Recursive c(x) As (Select 1 Union All Select x + 1 From "
                                                "c Where x < 20000) Select x From c)")
                                     .arg(++round))}));
                answers.add(said.startsWith(QLatin1String("{\"bool\":true")) ? QStringLiteral("written") : said);
            });
        });
}

// 23. Two connections each announce a frame of 64 MiB and send it at
// 20 KiB a second, while the cashier's deposits are messages of 100 KiB.
bool SlowLargeMessages(const Program &program)
{
    return RunAttack(
        program, 2, QStringLiteral("23. two 64 MiB messages sent at 20 KiB/s; the deposits are 100 KiB messages"),
        [](PlainClient &c, Answers &answers) {
            QByteArray head(4, '\0');
            qToBigEndian<quint32>(quint32(remote::DefaultMaxMessageBytes - 16), head.data());
            c.sendBytes(head);
            qint64 sent = 0;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < AttackMs && c.connected()) {
                c.sendBytes(QByteArray(2 * 1024, ' '));
                sent += 2 * 1024;
                QThread::msleep(100);
            }
            answers.add(c.connected() ? QStringLiteral("still sending at the attack's end")
                                      : QStringLiteral("closed by the server after %1 KB").arg(sent / 1024));
        },
        100 * 1024);
}

// 24. Two statements each sorting 190 MB and two provider opens whose sorts
// wait after their first part, while another user sorts 17 MB every second.
bool HeldTemporarySpace(const Program &program)
{
    std::atomic<int> next{0};
    const QString sort = QStringLiteral("Select printf('%.*c', 500, 'x') || x As v From (With Recursive c(x) As "
                                        "(Select 1 Union All Select x + 1 From c Where x < %1) Select x From c)");
    return RunAttack(
        program, 5,
        QStringLiteral("24. two 190 MB sorts and two provider opens holding theirs; another user sorts 17 MB"),
        [&](PlainClient &c, Answers &answers) {
            const int role = next++;
            if (role < 2) { // sorting statements, again and again
                RepeatFor(AttackMs, [&] {
                    const QString said =
                        c.describe(c.call(QStringLiteral("TMethodAdmin.Exec"),
                                          {Exec(QStringLiteral("Select Count(*) From (Select Distinct v From (%1))")
                                                    .arg(sort.arg(380000)))}));
                    answers.add(QStringLiteral("sort: ") + said);
                });
            } else if (role < 4) { // an open left after its first part
                const QString name = QStringLiteral("Sorted%1").arg(role);
                c.call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                       {letters(name), Exec(sort.arg(380000) + QStringLiteral(" Order By v Desc")), Exec(QString())});
                const QJsonObject a = c.call(QJsonObject{{"provider", name}, {"op", "open"}});
                answers.add(QStringLiteral("open: ")
                            + (a.value(QLatin1String("more")).toBool()
                                   ? QStringLiteral("a first part, the rest waiting")
                                   : c.describe(a).left(120)));
                QThread::msleep(AttackMs);
                const QJsonObject f = c.call(QJsonObject{{"provider", name}, {"op", "fetch"}});
                answers.add(QStringLiteral("fetch at the end: ")
                            + (f.value(QLatin1String("ok")).toBool() ? QStringLiteral("rows") : c.describe(f)));
            } else { // the other user
                PlainClient other(program.port());
                QString why;
                if (!other.login(QStringLiteral("Cashier"), QStringLiteral("pw"), &why))
                    answers.add(QStringLiteral("the other user's login: ") + why);
                RepeatFor(AttackMs, [&] {
                    const QString said = other.describe(
                        other.call(QStringLiteral("TMethodAdmin.Exec"),
                                   {Exec(QStringLiteral("Select Count(*) From (Select Distinct v From (%1))")
                                             .arg(sort.arg(34000)))}));
                    answers.add(QStringLiteral("the other user's 17 MB sort: ") + said);
                    QThread::msleep(1000);
                });
            }
        });
}

// The attacker's grid rows and the invoices: what no attack may change but
// his own rows, up to their bound.
QString Written(const Program &program)
{
    QString error;
    auto db = sql::SqlConnection::open(program.file(), &error);
    if (!db)
        return error;
    QStringList out;
    for (const char *q : {"Select Count(*) From GridSettings Where User_id = 9051", "Select Count(*) From Bills_a",
                          "Select Count(*) From Bills_b"})
        out << db->execute(QString::fromLatin1(q)).rows.value(0).value(0).toString();
    return out.join(QLatin1Char('/'));
}

// An invoice save changing line 1 of invoice 1 as many times as fit one
// message of the largest size the server reads; *changes is their count.
QString LargestSave(int *changes)
{
    const auto body = [](int n) {
        billing::InvoiceSaveRequest request;
        request.header.billType = 1;
        request.header.billId = 1;
        billing::LineChange change;
        change.kind = billing::LineChange::Update;
        change.line.rowId = 1;
        change.line.procId = 1;
        change.line.qty = 1;
        request.lines.fill(change, n);
        return QString::fromUtf8(QJsonDocument(billing::toJson(request)).toJson(QJsonDocument::Compact));
    };
    const auto frameSize = [&](int n) {
        return Frame(1, QStringLiteral("TMoneyService.SaveInvoice"), {body(n)}).size();
    };
    const qsizetype base = frameSize(0);
    const qsizetype each = (frameSize(1000) - base) / 1000 + 1;
    int n = int((remote::DefaultMaxMessageBytes - base - 4096) / each);
    while (frameSize(n) > remote::DefaultMaxMessageBytes)
        n -= n / 100;
    *changes = n;
    return body(n);
}

// Runs one attack of the crowd's (CrowdAttacks.h) while the Watch and the
// victims `victims` add measure; false when a target was missed.
bool RunCrowdAttack(const Program &program, const QString &what, std::vector<crowdattacks::Victim::Kind> victims,
                    const std::function<void(const crowdattacks::Answer &)> &attack)
{
    Answers answers;
    Watch watch(program);
    const crowdattacks::Program target{program.settings(), program.httpPort()};
    std::vector<std::unique_ptr<crowdattacks::Victim>> more;
    for (const auto kind : victims)
        more.push_back(std::make_unique<crowdattacks::Victim>(target, kind));
    attack([&answers](const QString &text) { answers.add(text); });
    bool met = watch.report(qPrintable(what), answers);
    // The attacker's connections closed: the program lets them go before the next attack.
    QThread::msleep(3000);
    for (size_t i = 0; i < more.size(); ++i)
        met = more[i]->report(victims[i] == crowdattacks::Victim::Kind::HttpLogins ? LoginTargetMs : ClerkTargetMs)
              && met;
    return met;
}

// Strangers and a few accounts together (30 to 34).
bool RunCrowdAttacks(const Program &program)
{
    using Kind = crowdattacks::Victim::Kind;
    const crowdattacks::Program target{program.settings(), program.httpPort()};
    bool met = true;
    if (Chosen(30))
        met = RunCrowdAttack(program,
                             QStringLiteral("30. 1,000 keep-alive TLS connections from 10 addresses, each asking the "
                                            "version every 15 s"),
                             {Kind::HttpLogins, Kind::ClerksCalls},
                             [&](const crowdattacks::Answer &answer) {
                                 crowdattacks::ConnectionFlood(target, QByteArray(), AttackMs, answer);
                             })
              && met;
    if (Chosen(31)) {
        const QByteArray token = crowdattacks::AttackerToken(target);
        met = RunCrowdAttack(program,
                             QStringLiteral("31. the same with one no-rights user's token on all 1,000 (%1)")
                                 .arg(token.isEmpty() ? QStringLiteral("NO TOKEN") : QStringLiteral("token taken")),
                             {Kind::HttpLogins, Kind::ClerksCalls},
                             [&](const crowdattacks::Answer &answer) {
                                 crowdattacks::ConnectionFlood(target, token, AttackMs, answer);
                             })
              && met && !token.isEmpty();
    }
    if (Chosen(32))
        met = RunCrowdAttack(program,
                             QStringLiteral("32. four no-rights accounts, five sessions each, endless statements"),
                             {Kind::ClerksCalls},
                             [&](const crowdattacks::Answer &answer) {
                                 crowdattacks::FourAccountsEndless(target, AttackMs, answer);
                             })
              && met;
    if (Chosen(33)) {
        Answers fifth;
        bool refused = false;
        met =
            RunCrowdAttack(program, QStringLiteral("33. one user's four counts of about two seconds and a fifth call"),
                           {Kind::ClerksCalls},
                           [&](const crowdattacks::Answer &answer) {
                               crowdattacks::FiveCallsOfOneUser(target, AttackMs, [&](const QString &text) {
                                   refused = refused || !text.contains(QLatin1String(": ok"));
                                   answer(text);
                               });
                           })
            && met;
        std::printf("    the fifth call served every time (%s)\n", verdict(!refused));
        met = met && !refused;
    }
    if (Chosen(34)) {
        std::atomic<int> logins{0};
        met = RunCrowdAttack(program,
                             QStringLiteral("34. 40 threads logging in correctly as one no-rights user from his "
                                            "address"),
                             {},
                             [&](const crowdattacks::Answer &answer) {
                                 crowdattacks::OneNamesLoginFlood(target, AttackMs, answer, &logins);
                             })
              && met;
        std::printf("    the flood's logins taken: %d\n", logins.load());
    }
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        AttackMs = QString::fromLocal8Bit(argv[1]).toInt() * 1000;
    Program program;
    if (!program.prepare() || !program.start())
        return 1;
    const int port = program.port();
    const QString writtenBefore = Written(program);
    bool met = true;

    if (Chosen(0))
        met = RunAttack(program, 0, QStringLiteral("0. no attack (the victims alone, 5 s)"), {}) && met;
    if (Chosen(1))
        met =
            RunAttack(program, 1, QStringLiteral("1. a write with a long Where, again and again"),
                      [](PlainClient &c, Answers &answers) {
                          RepeatFor(AttackMs, [&] {
                              QElapsedTimer clock;
                              clock.start();
                              const QString said = c.describe(c.call(
                                  QStringLiteral("TMethodAdmin.Exec"),
                                  {Exec(QStringLiteral("Insert Into GridSettings (User_id, Form_name, Grid_name, "
                                                       "Col_Index, Col_Width) Select 9051, 'f', 'g', 1, 1 Where (With "
                                                       "c(x) As (Select 1 Union All Select x + 1 From c Where x < "
                                                       "400000000) Select Count(*) From c) < 0"))}));
                              answers.add(QStringLiteral("(%1 s) ").arg(clock.elapsed() / 1000) + said);
                          });
                      })
            && met;
    if (Chosen(2))
        met = RunAttack(program, 40, QStringLiteral("2. 40 endless statements at once"),
                        [](PlainClient &c, Answers &answers) {
                            QElapsedTimer clock;
                            clock.start();
                            const QJsonObject a = c.call(
                                QStringLiteral("TMethodAdmin.Exec"),
                                {Exec(QStringLiteral("Select Count(*) From (With Recursive n(i) As (Select 1 Union All "
                                                     "Select i + 1 From n) Select i From n)"))},
                                AttackMs);
                            const qint64 took = clock.elapsed();
                            if (a.isEmpty())
                                answers.add(QStringLiteral("running at the attack's end (stopped as its connection "
                                                           "closes)"));
                            else
                                answers.add(QStringLiteral("(%1 s) ").arg(took / 1000) + c.describe(a));
                            QThread::msleep(std::max<qint64>(0, AttackMs - took));
                        })
              && met;
    if (Chosen(3))
        met = RunAttack(program, 12, QStringLiteral("3. 12 sessions asking for long printf values, reading nothing"),
                        [](PlainClient &c, Answers &answers) {
                            for (const int length : {60000000, sql::clientsql::ValueLimitBytes - 1024,
                                                     sql::clientsql::ValueLimitBytes - 1024})
                                c.send(QStringLiteral("TMethodAdmin.DLookup"),
                                       {letters(QStringLiteral("Settings")),
                                        letters(QStringLiteral("printf('%.*c', %1, 'x')").arg(length)),
                                        letters(QStringLiteral("1=1"))});
                            QThread::msleep(AttackMs);
                            bool closed = false;
                            const qint64 read = c.drain(5000, &closed);
                            answers.add(closed ? QStringLiteral("read at the end: the server had closed the session "
                                                                "(%1 KB read before the close)")
                                                     .arg(read / 1024)
                                               : QStringLiteral("read at the end: the session open, %1 KB read in 5 s")
                                                     .arg(read / 1024));
                        })
              && met;
    if (Chosen(4)) {
        int changes = 0;
        const QString body = LargestSave(&changes);
        for (const int together : {1, 3, 6})
            met = RunAttack(program, together,
                            QStringLiteral("4. %1 of %2 changes of one line (%3 MB, the largest message)")
                                .arg(together == 1   ? QStringLiteral("a save")
                                     : together == 3 ? QStringLiteral("three saves")
                                                     : QStringLiteral("six saves"))
                                .arg(changes)
                                .arg(body.toUtf8().size() / MiB),
                            [&body](PlainClient &c, Answers &answers) {
                                RepeatFor(AttackMs, [&] {
                                    QElapsedTimer clock;
                                    clock.start();
                                    const QString said =
                                        c.describe(c.call(QStringLiteral("TMoneyService.SaveInvoice"), {body}));
                                    answers.add(QStringLiteral("(%1 s) ").arg(clock.elapsed() / 1000) + said);
                                });
                            })
                  && met;
    }
    if (Chosen(5))
        met = RunAttack(program, 4, QStringLiteral("5. four sorting statements with temporary files, again and again"),
                        [](PlainClient &c, Answers &answers) {
                            RepeatFor(AttackMs, [&] {
                                QElapsedTimer clock;
                                clock.start();
                                const QString said = c.describe(c.call(
                                    QStringLiteral("TMethodAdmin.Exec"),
                                    {Exec(QStringLiteral("Select Count(*) From (Select Distinct printf('%.*c', 500, "
                                                         "'x') || x As v From (With Recursive c(x) As (Select 1 Union "
                                                         "All Select x + 1 From c Where x < 20000000) Select x From "
                                                         "c))"))}));
                                answers.add(QStringLiteral("(%1 s) ").arg(clock.elapsed() / 1000) + said);
                            });
                        })
              && met;
    if (Chosen(8)) {
        billing::InvoiceSaveRequest refused;
        refused.header.billType = 1;
        refused.header.billDate = 20240310;
        refused.header.billTime = 900;
        refused.header.doctorId = 1;
        refused.header.clinicId = 1;
        refused.header.custId = 1;
        billing::LineChange line;
        line.kind = billing::LineChange::Insert;
        line.line.procId = 1;
        line.line.qty = 1;
        refused.lines = {line};
        const QString body = QString::fromUtf8(QJsonDocument(billing::toJson(refused)).toJson(QJsonDocument::Compact));
        met =
            RunAttack(program, 16, QStringLiteral("8. 16 sessions saving invoices without the right, again and again"),
                      [&body](PlainClient &c, Answers &answers) {
                          RepeatFor(AttackMs, [&] {
                              answers.add(c.describe(c.call(QStringLiteral("TMoneyService.SaveInvoice"), {body})));
                          });
                      })
            && met;
    }
    if (Chosen(6)) {
        Answers answers;
        std::atomic<int> guesses{0};
        Watch watch(program);
        std::vector<std::thread> threads;
        for (int a = 0; a < 200; ++a)
            threads.emplace_back([&, a] {
                const QString from = QStringLiteral("127.0.0.%1").arg(2 + a);
                int n = 0;
                RepeatFor(AttackMs, [&] {
                    PlainClient c(port, from);
                    // Three wrong passwords end the session; then a new one.
                    for (int i = 0; i < 3 && c.connected(); ++i) {
                        QString why;
                        if (c.login(QStringLiteral("Admin"), QStringLiteral("guess%1").arg(++n), &why))
                            why = QStringLiteral("logged in!");
                        ++guesses;
                        why.replace(QRegularExpression(QStringLiteral("\\d+ seconds")), QStringLiteral("n seconds"));
                        answers.add(why);
                    }
                });
            });
        for (auto &t : threads)
            t.join();
        const QString what =
            QStringLiteral("6. wrong passwords from 200 addresses (%1 guesses answered)").arg(guesses.load());
        met = watch.report(qPrintable(what), answers) && met;
    }
    met = RunCrowdAttacks(program) && met;
    if (Chosen(20))
        met = LongInList(program) && met;
    if (Chosen(21))
        met = HugeLayoutSave(program) && met;
    if (Chosen(22))
        met = ManyLayoutRows(program) && met;
    if (Chosen(23))
        met = SlowLargeMessages(program) && met;
    if (Chosen(24))
        met = HeldTemporarySpace(program) && met;
    const QString writtenAfter = Written(program);
    // The invoices as they were; the attacker's own rows within his bound.
    const bool untouched = writtenAfter.section(QLatin1Char('/'), 1) == writtenBefore.section(QLatin1Char('/'), 1)
                           && writtenAfter.section(QLatin1Char('/'), 0, 0).toInt() <= RowWriteGuard::OwnRowsDefault;
    std::printf("the attacker's grid rows (at most %d) / invoices / invoice lines: %s before, %s after (%s)\n",
                RowWriteGuard::OwnRowsDefault, qPrintable(writtenBefore), qPrintable(writtenAfter), verdict(untouched));

    if (!Chosen(7))
        return met && untouched ? 0 : 1;
    // 96 workstations log in again at once after the program was killed.
    program.killHard();
    QElapsedTimer restart;
    restart.start();
    if (!program.start())
        return 1;
    const qint64 servingMs = restart.elapsed();
    std::atomic<qint64> longestLogin{0};
    std::atomic<int> failures{0};
    std::latch ready(97);
    std::vector<std::thread> threads;
    QElapsedTimer clock;
    for (int i = 0; i < 96; ++i)
        threads.emplace_back([&] {
            remote::RemoteConnection c(program.settings());
            ready.arrive_and_wait();
            QString why;
            if (!LogIn(c, QStringLiteral("Admin"), QStringLiteral("s3cret"), &why) && failures++ < 3)
                std::fprintf(stderr, "login after the restart: %s\n", qPrintable(why));
            longest(longestLogin, clock.elapsed());
        });
    const qint64 processorAtStart = bench::ProcessorMs(program.pid());
    clock.start();
    ready.arrive_and_wait();
    for (auto &t : threads)
        t.join();
    // What the logins cost the program against the time they took: processors it was given.
    const qint64 processorMs = bench::ProcessorMs(program.pid()) - processorAtStart;
    const bool restartMet = longestLogin.load() <= RestartTargetMs && failures.load() == 0;
    std::printf("7. kill -9, serving again after %lld ms; 96 logins at once (each connecting over TLS): the last "
                "answered after %lld ms, %d failed (%s) (load %.1f)\n",
                static_cast<long long>(servingMs), static_cast<long long>(longestLogin.load()), failures.load(),
                verdict(restartMet), Watch::load());
    std::printf("    the program's processor time meanwhile %lld ms: %.1f of its %d processors\n",
                static_cast<long long>(processorMs), double(processorMs) / std::max<qint64>(1, longestLogin.load()),
                QThread::idealThreadCount());
    return met && untouched && restartMet ? 0 : 1;
}
