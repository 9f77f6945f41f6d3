// The server's start against the size of its database. The real program
// (HalvoranSvr, offscreen, no tray) is started over the seeded database grown
// with bills to a given size; the clock runs from starting the process to
// the first answer of a call over loopback (the client retries connecting
// every two milliseconds, over TLS with the certificate the program finds
// in its home). The program is then stopped as a service manager
// stops it (a terminate signal), so each start follows a clean stop.
//
// Baseline, in the same run: the sqlite3 shell started over the same file
// counting the rows of Bills_a. Best of 3 each, taken in turn. A start after
// an unclean stop (the file's open marker left behind, so the full check
// runs behind the answering server) is timed beside it for information, and
// so is the program alone: started over a home with no settings, it loads
// its libraries, makes its application object, finds no port set and ends,
// which no start of it can go below. Offscreen, the program loads no widget
// library (docs/architecture.md, "The server program and its window part").
//
// Sizes in megabytes are the arguments (default 1 and 50; "1 50 500" for
// the full table; the files are made in a temporary folder at run time).
// Target: the first answer within 3 times the shell's count at every size.
// Exits with 1 when it is missed or a step fails.
#include "platform/remote/RemoteConnection.h"
#include "server/startup/ServerCertificate.h"
#include "server/startup/ServerStartup.h"
#include "tests/support/SeededAppServer.h"
#include "toolkit/core/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr double Target = 3.0;
constexpr int Rounds = 3;

bool fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return false;
}

// Adds bills of about 250 bytes each until the file holds `megabytes`.
bool grow(const QString &file, qint64 megabytes)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return fail(QStringLiteral("open %1").arg(file));
    const qint64 target = megabytes * 1024 * 1024;
    qint64 next = 1000000;
    bool ok = true;
    while (ok && QFileInfo(file).size() < target) {
        const QByteArray sql =
            QStringLiteral(
                "BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                "INSERT INTO Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Clinic_id, MAINSYMPTOM) "
                "SELECT 1, %1 + i, 20260101 + i % 28, i % 1440, i % 7, printf('%.200c', 'x') FROM n; COMMIT;")
                .arg(next)
                .toUtf8();
        char *message = nullptr;
        ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK;
        if (!ok)
            fail(QString::fromUtf8(message));
        sqlite3_free(message);
        next += 20000;
        ok = ok && sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Starts the server and waits for its first answer; seconds, or -1.
double timeServerStart(const QString &home, int port, const QString &fingerprint)
{
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(env);
    server.setStandardErrorFile(QProcess::nullDevice());
    remote::ConnectionSettings c;
    c.kind = remote::ConnectionKind::Network;
    c.host = QStringLiteral("127.0.0.1");
    c.tcpPort = port;
    c.timeoutMs = 60000;
    c.trust.fingerprint = fingerprint;
    QElapsedTimer clock;
    clock.start();
    server.start(QStringLiteral(HALVORAN_SERVER_PROGRAM),
                 {QStringLiteral("--home"), home, QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
    double seconds = -1;
    while (clock.elapsed() < 60000 && server.state() != QProcess::NotRunning) {
        remote::RemoteConnection client(c);
        QString error;
        if (client.open(&error) && client.call(QStringLiteral("TMethodAdmin.GetVersion")).ok) {
            seconds = clock.nsecsElapsed() / 1e9;
            break;
        }
        QThread::msleep(2);
    }
    server.terminate();
    if (!server.waitForFinished(120000))
        server.kill();
    if (seconds < 0)
        fail(QStringLiteral("the server gave no answer (exit %1)").arg(server.exitCode()));
    return seconds;
}

// Starts the server over a home without settings and waits for it to end; seconds, or -1.
double timeProgramAlone()
{
    QTemporaryDir empty;
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(env);
    server.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    server.start(QStringLiteral(HALVORAN_SERVER_PROGRAM), {QStringLiteral("--home"), empty.path()});
    if (!server.waitForFinished(60000) || server.exitCode() != 1) {
        fail(QStringLiteral("the server without settings did not end as expected"));
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

double timeShellCount(const QString &file)
{
    QProcess shell;
    QElapsedTimer clock;
    clock.start();
    shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral("Select Count(*) From Bills_a")});
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0 || shell.readAllStandardOutput().trimmed().isEmpty()) {
        fail(QStringLiteral("sqlite3: %1").arg(QString::fromUtf8(shell.readAllStandardError())));
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<qint64> sizes;
    for (const QString &a : app.arguments().mid(1))
        sizes << a.toLongLong();
    if (sizes.isEmpty())
        sizes = {1, 50};
    bool met = true;
    std::printf("%8s %10s %10s %8s %14s %14s\n", "MB", "start s", "sqlite3 s", "ratio", "unclean stop s",
                "program alone");
    for (const qint64 mb : sizes) {
        QTemporaryDir home;
        QString error;
        if (mb <= 0 || !testsupport::CreateSeededDatabase(home.path(), &error, QStringLiteral("Clinic"))) {
            fail(QStringLiteral("database: %1").arg(error));
            return 1;
        }
        const QString file = home.filePath(QStringLiteral("Data/Clinic.db"));
        const int port = freePort();
        IniFile ini(home.filePath(QStringLiteral("HalvoranSvr.ini")));
        if (!grow(file, mb) || !ini.writeText(QStringLiteral("Port"), QStringLiteral("TCP"), QString::number(port))
            || !ini.writeText(QStringLiteral("Port"), QStringLiteral("HTTP"), QStringLiteral("0"))
            || !ini.writeText(QStringLiteral("Connection"), QStringLiteral("Host"), QStringLiteral("(local)"))
            || !ini.writeText(QStringLiteral("Connection"), QStringLiteral("Data source"), QStringLiteral("Clinic"))) {
            fail(QStringLiteral("cannot prepare %1 MB").arg(mb));
            return 1;
        }
        // The certificate a first start makes, made here so that every timed start reads it.
        const ServerCertificate::Settings tls{home.filePath(QStringLiteral("server.crt")),
                                              home.filePath(QStringLiteral("server.key")), false};
        remote::TlsIdentity identity;
        bool made = false;
        if (!ServerCertificate::Ensure(tls, &identity, &made, &error)) {
            fail(QStringLiteral("certificate: %1").arg(error));
            return 1;
        }
        QFile certificate(tls.certificateFile);
        if (!certificate.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read %1").arg(tls.certificateFile));
            return 1;
        }
        const QString fingerprint = remote::certificateFingerprint(certificate.readAll());
        double start = 1e9, shell = 1e9, unclean = 1e9, alone = 1e9;
        for (int round = 0; round < Rounds; ++round) {
            const double s = timeServerStart(home.path(), port, fingerprint);
            const double q = timeShellCount(file);
            QFile marker(ServerStartup::OpenMarker(file));
            marker.open(QIODevice::WriteOnly);
            marker.close();
            const double u = timeServerStart(home.path(), port, fingerprint);
            QFile::remove(marker.fileName());
            const double a = timeProgramAlone();
            if (s < 0 || q < 0 || u < 0 || a < 0)
                return 1;
            alone = std::min(alone, a);
            start = std::min(start, s);
            shell = std::min(shell, q);
            unclean = std::min(unclean, u);
        }
        const double ratio = start / shell;
        const double size = (QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size()) / 1048576.0;
        std::printf("%8.1f %10.4f %10.4f %8.2f %14.4f %14.4f  %s\n", size, start, shell, ratio, unclean, alone,
                    ratio <= Target ? "met" : "NOT met");
        met = met && ratio <= Target;
    }
    std::printf("target: first answer <= %.0fx the sqlite3 shell's count at every size: %s\n", Target,
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
