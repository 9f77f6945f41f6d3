// HalvoranSvr: the application server. The program itself holds no window:
// without a display it serves on its own (HeadlessServer.h); on a desktop it
// loads its window part from its folder (ServerWindowModule.h), which runs the
// windowed start, and serves without windows when that part cannot be loaded.
#include "server/startup/ServerWindowModule.h"
#include "platform/base/ProgramHome.h"
#include "server/startup/CreateDatabaseCommand.h"
#include "server/startup/FingerprintCommand.h"
#include "server/startup/HelpCommand.h"
#include "server/startup/HeadlessServer.h"

#include <QCoreApplication>
#include <QTextStream>
#include <sys/stat.h>

// The headless database creation needs no display: it runs before any window exists.
static int createDatabase(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("HalvoranSvr"));
    ProgramHome::init(QCoreApplication::arguments(), QStringLiteral("HalvoranSvr"));
    QTextStream input(stdin);
    QTextStream errors(stderr);
    return RunCreateDatabaseCommand(QCoreApplication::arguments(), ProgramHome::path(), input, errors);
}

// The fingerprint of the server's certificate, for a workstation to compare.
static int printFingerprint(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("HalvoranSvr"));
    ProgramHome::init(QCoreApplication::arguments(), QStringLiteral("HalvoranSvr"));
    QTextStream output(stdout);
    QTextStream errors(stderr);
    return RunFingerprintCommand(output, errors);
}

int main(int argc, char *argv[])
{
    // The database, its log, the backups, the documents and the logs the
    // server makes are its owner's alone.
    ::umask(077);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The options are printed before anything is read or made.
    if (IsHelpCommand(arguments)) {
        QTextStream output(stdout);
        return RunHelpCommand(output);
    }
    if (IsCreateDatabaseCommand(arguments))
        return createDatabase(argc, argv);
    if (IsFingerprintCommand(arguments))
        return printFingerprint(argc, argv);

    QString moduleError;
    if (ServerHasDisplay(arguments, [](const char *name) { return qEnvironmentVariable(name); })) {
        const QString module = WindowModuleFile();
        if (const WindowedStart start = LoadWindowModule(module, &moduleError))
            return start(&argc, argv);
        moduleError = QStringLiteral("The windows cannot be loaded from %1 (%2): the server runs without them")
                          .arg(module, moduleError);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("HalvoranSvr"));
    ProgramHome::init(QCoreApplication::arguments(), QStringLiteral("HalvoranSvr"));
    if (!moduleError.isEmpty())
        ReportServerProblem(moduleError);
    return RunHeadlessServer(app);
}
