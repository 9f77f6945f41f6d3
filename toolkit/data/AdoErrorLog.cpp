// Daily statement-error log of the data layer.
#include "toolkit/data/AdoErrorLog.h"

#include "platform/base/ProgramHome.h"
#include "toolkit/core/LogFile.h"

// Appends error texts as UTF-8 to a file chosen by the current date at each call.
QString AdoErrorLogFile(const QDate &day)
{
    return ProgramHome::file(ProgramHome::programName() + day.toString(QStringLiteral("yyyyMMdd"))
                             + QStringLiteral(".log"));
}

void WriteAdoErrorLog(const QString &text)
{
    // The line break is added after the cut, so shortening cannot remove it.
    LogFile::appendBytes(AdoErrorLogFile(QDate::currentDate()), LogFile::cutText(text).toUtf8() + "\n");
}
