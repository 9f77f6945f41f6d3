// What the benchmarks that run the real server program share: its home made
// ready to serve TLS on a free loopback port.
#pragma once

#include "bench/BenchServer.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/TlsIdentity.h"
#include "server/startup/ServerCertificate.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/UrlLetters.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace bench {

// Writes the program's settings into `home` (TCP on a free loopback port, no
// HTTP; plain calls beside TLS when `allowPlain`) and makes its certificate;
// sets *port and *fingerprint, or answers false with the reason in *error.
inline bool PrepareProgramHome(const QString &home, bool allowPlain, int *port, QString *fingerprint, QString *error)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    *port = probe.serverPort();
    probe.close();
    const QDir folder(home);
    IniFile ini(folder.filePath(QStringLiteral("HalvoranSvr.ini")));
    if (!ini.writeText(QStringLiteral("Port"), QStringLiteral("TCP"), QString::number(*port))
        || !ini.writeText(QStringLiteral("Port"), QStringLiteral("HTTP"), QStringLiteral("0"))
        || (allowPlain && !ini.writeText(QStringLiteral("TLS"), QStringLiteral("AllowPlain"), QStringLiteral("1")))) {
        *error = QStringLiteral("settings");
        return false;
    }
    const ServerCertificate::Settings tls{folder.filePath(QStringLiteral("server.crt")),
                                          folder.filePath(QStringLiteral("server.key")), allowPlain};
    remote::TlsIdentity identity;
    bool made = false;
    QString why;
    if (!ServerCertificate::Ensure(tls, &identity, &made, &why)) {
        *error = QStringLiteral("certificate: %1").arg(why);
        return false;
    }
    *fingerprint = remote::certificateFingerprint(identity.certificatePem);
    return true;
}

// A connection over `settings` logged in as the home's "Admin"; null, with
// the reason in *error, otherwise.
inline std::shared_ptr<remote::RemoteConnection> LogInToProgram(const remote::ConnectionSettings &settings,
                                                                QString *error)
{
    auto c = std::make_shared<remote::RemoteConnection>(settings);
    QString why;
    if (!c->open(&why)) {
        *error = QStringLiteral("connection: %1").arg(why);
        return nullptr;
    }
    const remote::CallResult r = c->call(QStringLiteral("TUserSecurity.Login_User"),
                                         {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")});
    if (!r.result.toBool()) {
        *error = QStringLiteral("login: %1 %2").arg(r.error, r.result.toString());
        return nullptr;
    }
    return c;
}

// The server program a benchmark runs: `built` (this build's), or another
// build's named by BENCH_SERVER_PROGRAM, to measure a change in turns.
inline QString ServerProgram(const char *built)
{
    return qEnvironmentVariable("BENCH_SERVER_PROGRAM", QString::fromUtf8(built));
}

// The server program (offscreen, no tray) serving a home on loopback, in a
// process of its own as at a site; terminated as a service manager stops
// it when this goes.
class ServerProcess
{
public:
    // Starts `program` over `home` (`extra` added to its environment) and
    // waits up to a minute until a call over `settings` is answered.
    bool start(const QString &program, const QString &home, const remote::ConnectionSettings &settings,
               const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(extra);
        m_process.setProcessEnvironment(env);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program,
                        {QStringLiteral("--home"), home, QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && m_process.state() != QProcess::NotRunning) {
            remote::RemoteConnection c(settings);
            QString error;
            if (c.open(&error) && c.call(QStringLiteral("TMethodAdmin.GetVersion")).ok)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    // Makes `home` ready for `program` (TLS on a free loopback port, no
    // plain calls) and starts it there; sets *port and *fingerprint for the
    // clients, or prints why it cannot serve and answers false.
    bool startOver(const QString &program, const QString &home, int *port, QString *fingerprint)
    {
        QString error;
        if (!PrepareProgramHome(home, false, port, fingerprint, &error)) {
            std::fprintf(stderr, "the program's home: %s\n", qPrintable(error));
            return false;
        }
        remote::ConnectionSettings settings = Loopback(*port);
        settings.trust.fingerprint = *fingerprint;
        if (!start(program, home, settings)) {
            std::fprintf(stderr, "the server program does not serve\n");
            return false;
        }
        return true;
    }
    // Kills the program as a power cut or `kill -9` does.
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(30000);
    }
    qint64 pid() const { return m_process.processId(); }
    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
    }

private:
    QProcess m_process;
};

// A field of /proc/<pid>/status in kB (VmRSS, VmHWM), or a count (Threads);
// 0 when unreadable.
inline qint64 StatusKb(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The processor time the process took so far (user and system, of all its
// threads) in milliseconds; 0 when unreadable.
inline qint64 ProcessorMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis, from the state (3rd) on.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime, stime
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// Sets the process's peak resident size back to its present size.
inline void ResetPeak(qint64 pid)
{
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace bench
