// HalvoranSvr's start where no window can be shown.
#include "server/startup/HeadlessServer.h"

#include "server/startup/ServerEngines.h"
#include "server/startup/TermSignal.h"
#include "common/ProgramLog.h"
#include "platform/base/ProgramHome.h"
#include "toolkit/core/VelLanguage.h"

#include <QCoreApplication>
#include <QTextStream>

// Runs the server in a process without windows and holds the start sequence a windowed start
// shares. RunHeadlessServer builds the hooks, lets StartListening take the ports, open the
// database and begin serving, then does the daily backup and enters the event loop. Problems go to
// standard error and the log, plain announcements to standard error alone. The order matters: the
// ports are bound before the database is opened, so a start that cannot have its ports ends before
// it touches the file.
void ReportServerProblem(const QString &text)
{
    QTextStream(stderr) << "HalvoranSvr: " << text << Qt::endl;
    AppendLog(QStringLiteral("HalvoranSvr:") + text);
}

QString PortInUseMessage()
{
    return Vel::LangText(QStringLiteral("المنفذ الخاص بالخادم مستخدم بالفعل"),
                         QStringLiteral("Could not bind socket. Address and port are already in use"));
}

void AnnounceServing(ServerStartup &startup)
{
    QTextStream(stderr) << "HalvoranSvr: serving TCP port " << startup.Server()->tcpPort() << " and HTTP port "
                        << startup.Server()->httpPort() << " over TLS, certificate fingerprint (SHA-256) "
                        << startup.Fingerprint() << Qt::endl;
}

void AnnounceBackupStatus(const ServerStartup &startup)
{
    if (!startup.BackupStatus().isEmpty())
        QTextStream(stderr) << "HalvoranSvr: " << startup.BackupStatus() << Qt::endl;
}

ServerStartup::Hooks HeadlessServerHooks()
{
    ServerStartup::Hooks hooks = ServerEngineHooks();
    // The askPorts and runWizard hooks stay unset, so a missing port or database ends the start
    // with an error instead of a question.
    hooks.showError = &ReportServerProblem;
    hooks.announce = [](const QString &status) { QTextStream(stderr) << "HalvoranSvr: " << status << Qt::endl; };
    return hooks;
}

bool ServerHasDisplay(const QStringList &arguments, const std::function<QString(const char *name)> &environment)
{
    QString platform = ProgramHome::optionValue(arguments, QStringLiteral("-platform"));
    if (platform.isEmpty())
        platform = ProgramHome::optionValue(arguments, QStringLiteral("--platform"));
    if (platform.isEmpty())
        platform = environment("QT_QPA_PLATFORM");
    // "offscreen:fontengine=freetype" names the offscreen platform with an option.
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
    // An offscreen or minimal platform wins over DISPLAY: "-platform offscreen" on a desktop still
    // gives false. A name such as "xcb" gives true even with DISPLAY unset.
    if (name == QLatin1String("offscreen") || name == QLatin1String("minimal"))
        return false;
    return !name.isEmpty() || !environment("DISPLAY").isEmpty() || !environment("WAYLAND_DISPLAY").isEmpty();
}

std::optional<int> StartListening(ServerStartup &startup, const QStringList &arguments, bool interactive,
                                  const std::function<void(const QString &message)> &showPortInUse,
                                  const std::function<void(const QString &message)> &showError)
{
    const QString address = ProgramHome::optionValue(arguments, QStringLiteral("--listen"));
    if (!address.isEmpty())
        startup.SetListenAddress(address);

    if (!startup.ReadPortSettings()) {
        if (interactive)
            return 0;
        ReportServerProblem(QStringLiteral("No TCP port is set: key TCP of section Port in ") + ProgramHome::iniFile());
        return 1;
    }
    QString error;
    if (!startup.ReservePorts(&error)) {
        showPortInUse(PortInUseMessage());
        showError(error);
        return 1;
    }
    // Reads an existing certificate on another thread while the database opens; StartServer
    // collects the result.
    startup.PrepareTls();
    if (!startup.ConnectDatabase())
        return 1;
    if (!startup.StartServer(&error)) {
        showPortInUse(PortInUseMessage());
        showError(error);
        return 1;
    }
    return std::nullopt;
}

int RunHeadlessServer(QCoreApplication &app)
{
    ReportServerProblem(QStringLiteral("There is no notification area: the tray icon is not shown and the server "
                                       "runs without it"));
    // The tray's window empties Temp when it opens; without it, here.
    ClearTempFolder();
    // A quit() before exec() has begun has no effect, so the flag carries a stop asked for during
    // the start, and the event loop is then not entered.
    bool stopAsked = false;
    TermSignal term([&app, &stopAsked] {
        stopAsked = true;
        app.quit();
    });
    ServerStartup startup(HeadlessServerHooks());
    // On this early return the destructor of startup calls Stop, which closes the ports and
    // releases the database file.
    if (const std::optional<int> ended =
            StartListening(startup, QCoreApplication::arguments(), false, &ReportServerProblem, &ReportServerProblem))
        return *ended;
    startup.DailyBackupAtStart();
    AnnounceBackupStatus(startup);
    AnnounceServing(startup);
    const int status = stopAsked ? 0 : app.exec();
    startup.Stop();
    return status;
}
