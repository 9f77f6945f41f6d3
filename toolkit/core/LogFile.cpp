// The locked line appender; see LogFile.h.
#include "LogFile.h"

#include <QFile>
#include <QMutex>

namespace {

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

namespace LogFile {

bool appendLine(const QString &path, const QString &line, QString *error)
{
    const QByteArray bytes = line.toUtf8() + "\r\n";
    QMutexLocker lock(&logMutex());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(error, QStringLiteral("Cannot open the log file %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(error, QStringLiteral("Cannot write the log file %1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace LogFile
