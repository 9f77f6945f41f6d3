// HalvoranSvr: the application server.
#include "platform/base/ProgramHome.h"
#include "server/CreateDatabaseCommand.h"
#include "server/ui/ServerProgram.h"

#include <QApplication>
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

int main(int argc, char *argv[])
{
    // The database, its log, the backups, the documents and the logs the
    // server makes are its owner's alone.
    ::umask(077);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (IsCreateDatabaseCommand(arguments))
        return createDatabase(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HalvoranSvr"));
    ProgramHome::init(QApplication::arguments(), QStringLiteral("HalvoranSvr"));
    return RunServerProgram(app);
}
