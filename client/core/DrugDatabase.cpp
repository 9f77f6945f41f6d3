// The drug-reference program's start.
#include "DrugDatabase.h"

#include "toolkit/VelDialogs.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

namespace {

#ifdef Q_OS_WIN
const QString programFile = QStringLiteral("Greenrain.exe");
#else
const QString programFile = QStringLiteral("Greenrain");
#endif

void showNotInstalled()
{
    ShowError(Vel::LangText(
        QStringLiteral("قاعدة بيانات الأدوية (جرين رين ) غير مثبة بشكل صحيح على هذا الجهاز. من فضلك قم بشراء أو "
                       "تثبيت النسخة الصحيحة و أعد المحاولة."),
        QStringLiteral("Greenrain Drug Database is not properly installed on this computer.Please purchase or "
                       "install Greenrain Drug Database and try again.")));
}

} // namespace

QString DrugDatabaseProgram()
{
    const QString folder =
        Vel::IniReadValue(QStringLiteral("Greenrain"), QStringLiteral("App_Path"), QString()).toString().trimmed();
    // Joined to an empty folder the name would be a relative path, looked up in the current
    // directory, so an unset or blank App_Path answers no program at all.
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(programFile);
}

bool RunDrugDatabase()
{
    const QString program = DrugDatabaseProgram();
    const QFileInfo file(program);
    // A directory of that name fails isFile, and a file without execute permission is turned away
    // before a start is tried; both get the same message as an unset folder.
    if (program.isEmpty() || !file.isFile() || !file.isExecutable()) {
        showNotInstalled();
        return false;
    }
    QApplication::processEvents();
    // The path is one argument to the system's process start: no shell sees it.
    if (!QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath())) {
        // Reached when the process could not be started; a program that starts and then fails by
        // itself still counts as started.
        showNotInstalled();
        return false;
    }
    // Null when no window of this application is active; then nothing is raised.
    if (QWidget *window = QApplication::activeWindow()) {
        window->raise();
        window->activateWindow();
    }
    QApplication::processEvents();
    return true;
}
