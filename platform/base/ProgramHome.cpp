/*
 * Settles one home folder and program name for the process and builds the settings, log and Temp
 * paths from them. init chooses the folder and passes it to set, which stores both values under a
 * mutex; the path functions read them back through path and programName. Before anything is set,
 * these two fall back to the current directory and Qt's application name.
 */
#include "ProgramHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

struct HomeState
{
    QMutex mutex;
    QString folder;
    QString program;
};

HomeState &state()
{
    static HomeState s;
    return s;
}

QString executableFolder(const QStringList &arguments)
{
    // applicationDirPath needs an application object; before one exists, the first argument stands
    // in, resolved against the current directory when relative.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    if (!arguments.isEmpty())
        return QFileInfo(arguments.front()).absolutePath();
    return QDir::currentPath();
}

} // namespace

namespace ProgramHome {

QString optionValue(const QStringList &arguments, const QString &option)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // An option in last place has no value here and is passed over, while "--home=" yields an
        // empty text, so init goes on to the environment variable.
        if (a == option && i + 1 < arguments.size())
            return arguments[i + 1];
        if (a.startsWith(option + u'='))
            return a.mid(option.size() + 1);
    }
    return {};
}

void init(const QStringList &arguments, const QString &programName)
{
    QString folder = optionValue(arguments, QStringLiteral("--home"));
    if (folder.isEmpty())
        folder = qEnvironmentVariable("HALVORAN_HOME");
    if (folder.isEmpty())
        folder = executableFolder(arguments);
    set(folder, programName);
}

void set(const QString &folder, const QString &programName)
{
    QDir().mkpath(folder);
    QMutexLocker lock(&state().mutex);
    // Made absolute at once, so that a later change of the working directory does not move the
    // home.
    state().folder = QDir(folder).absolutePath();
    state().program = programName;
}

QString path()
{
    QMutexLocker lock(&state().mutex);
    return state().folder.isEmpty() ? QDir::currentPath() : state().folder;
}

QString programName()
{
    QMutexLocker lock(&state().mutex);
    return state().program.isEmpty() ? QCoreApplication::applicationName() : state().program;
}

QString file(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QString iniFile()
{
    return file(programName() + QStringLiteral(".ini"));
}

QString logFile()
{
    return file(programName() + QStringLiteral(".LOG"));
}

QString tempFolder()
{
    const QString folder = file(QStringLiteral("Temp"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace ProgramHome
