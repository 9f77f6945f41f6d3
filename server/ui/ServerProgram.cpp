// HalvoranSvr's start-up sequence with its windows.
#include "ServerProgram.h"

#include "Archive_New.h"
#include "DB_Upgrade_Form.h"
#include "General_Options.h"
#include "ProgressBar_Form.h"
#include "Restore_DataBase.h"
#include "ServerMainForm.h"
#include "SettingPort.h"
#include "common/ProgramLog.h"
#include "common/ui/ProgramIcon.h"
#include "platform/base/ProgramHome.h"
#include "server/startup/HeadlessServer.h"
#include "server/startup/TermSignal.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/data/ui/TvelSystemTray.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>

ServerStartup::Hooks ServerProgramHooks(bool interactive)
{
    ServerStartup::Hooks hooks = HeadlessServerHooks();
    if (interactive) {
        hooks.askPorts = &TSettingPort::Ask;
        hooks.runWizard = [](TvelAdoConnection &conn) {
            TArchiveNew wizard(ProgramHome::path(), conn);
            return wizard.exec() == QDialog::Accepted;
        };
        // In a box, and on the console and in the log as without windows.
        hooks.showError = [](const QString &text) {
            ReportServerProblem(text);
            ShowError(text);
        };
        TDBUpgrade::install();
        TProgressBarForm::install();
    } else {
        TDBUpgradeChain::setWindowFactory(nullptr);
        BackUpRestoreSQLServer::setProgressFactory(nullptr);
    }
    return hooks;
}

int RunServerProgram(QApplication &app)
{
    QApplication::setApplicationDisplayName(QStringLiteral("Halvoran Server"));
    // Before any window or the tray icon is made: they take the application's icon.
    SetProgramIcon(HalvoranProgram::Server);
    ToolkitStart::run();
    const bool interactive = QSystemTrayIcon::isSystemTrayAvailable();

    // A stop asked for at any time from here on ends the program cleanly, even
    // right after it starts listening: one seen before the event loop (in a
    // window's own loop) is remembered, a later one ends the loop.
    bool stopAsked = false;
    TermSignal term([&app, &stopAsked] {
        stopAsked = true;
        app.quit();
    });
    ServerStartup::Hooks hooks = ServerProgramHooks(interactive);
    // The tray's tip says it too, once the tray window is there.
    QPointer<TServerMainForm> shown;
    hooks.announce = [announce = hooks.announce, &shown](const QString &status) {
        if (announce)
            announce(status);
        QMetaObject::invokeMethod(
            qApp,
            [&shown, status] {
                if (shown)
                    shown->ShowStatus(status);
            },
            Qt::QueuedConnection);
    };
    ServerStartup startup(hooks);
    const auto showPortInUse = [interactive](const QString &text) {
        if (interactive)
            ShowMsg(text);
        else
            ReportServerProblem(text);
    };
    if (const std::optional<int> ended =
            StartListening(startup, QApplication::arguments(), interactive, showPortInUse, hooks.showError))
        return *ended;
    // The tray window once the server listens: the first answer does not wait for it.
    TServerMainForm form;
    if (!form.SysTray->IconShown())
        ReportServerProblem(
            QStringLiteral("There is no notification area: the tray icon is not shown and the server runs "
                           "without it"));
    shown = &form;
    startup.DailyBackupAtStart();
    AnnounceBackupStatus(startup);
    form.ShowStatus(startup.FileStatus().isEmpty() ? startup.BackupStatus() : startup.FileStatus());

    form.readVersion = [&startup] { return ServerStartup::ReadVersionSetting(startup.Conn()); };
    form.readFingerprint = [&startup] { return startup.Fingerprint(); };
    form.openBackupOptions = [&startup] {
        TAppSetupDataRec &setup = startup.Setup();
        TBackupOptions options({setup.DoBackup, setup.BackupPath, setup.BackupLastDate, setup.BackupCount},
                               [&startup, &setup](const BackupSettings &chosen) {
                                   setup.DoBackup = chosen.DoBackup;
                                   setup.BackupPath = chosen.BackupPath;
                                   setup.BackupLastDate = chosen.BackupLastDate;
                                   setup.BackupCount = chosen.BackupCount;
                                   startup.SaveBackupSettings();
                               });
        options.exec();
    };
    form.openRestore = [&startup, &app] {
        TRestoreDataBase restore(startup.Conn(), ProgramHome::path(), startup.Setup().BackupPath,
                                 ServerStartup::ReadConnectionSettings().dataSource, [&app] { app.quit(); });
        restore.exec();
    };
    QObject::connect(&form, &TServerMainForm::shutDown, &app, &QApplication::quit);
    AnnounceServing(startup);
    const int status = stopAsked ? 0 : app.exec();
    startup.Stop();
    return status;
}
