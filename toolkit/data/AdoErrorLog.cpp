// Daily statement-error log of the data layer.
#include "toolkit/data/AdoErrorLog.h"

#include "platform/base/ProgramHome.h"

#include <QFile>
#include <QMutex>

namespace {

QMutex &logMutex()
{
    static QMutex m;
    return m;
}

} // namespace

QString AdoErrorLogFile(const QDate &day)
{
    return ProgramHome::file(ProgramHome::programName() + day.toString(QStringLiteral("yyyyMMdd"))
                             + QStringLiteral(".log"));
}

void WriteAdoErrorLog(const QString &text)
{
    QMutexLocker lock(&logMutex());
    QFile f(AdoErrorLogFile(QDate::currentDate()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    f.write(text.toUtf8());
    f.write("\n");
}
