// The program's log lines and its Temp folder.
#include "ProgramLog.h"

#include "platform/base/LogUser.h"
#include "platform/base/ProgramHome.h"
#include "toolkit/core/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

// Writes log lines and clears the Temp folder, both at paths that ProgramHome supplies. AppendLog
// passes a line on as it came, except in the server program, where the time and user go in front.
bool AppendLog(const QString &line, QString *error)
{
    if (ProgramHome::programName() != QLatin1String("HalvoranSvr"))
        return LogFile::appendLine(ProgramHome::logFile(), line, error);
    const QString user = CurrentLogUser();
    // One arg call fills the three places together, so a %1 inside the line itself stays as text.
    return LogFile::appendLine(ProgramHome::logFile(),
                               QStringLiteral("[%1] [%2] %3")
                                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                        user.isEmpty() ? QStringLiteral("-") : user, line),
                               error);
}

void ClearTempFolder()
{
    QDir temp(ProgramHome::tempFolder());
    if (!temp.exists() && !QDir().mkpath(temp.path()))
        return;
    const QFileInfoList entries =
        temp.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isFile follows a link to its target, so a link to a folder is caught only by isSymLink.
        if (entry.isSymLink() || entry.isFile())
            QFile::remove(entry.filePath());
    }
}
