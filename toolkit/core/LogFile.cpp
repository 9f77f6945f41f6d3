// The locked line appender; see LogFile.h.
#include "LogFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <atomic>

namespace {

// Appends to log files under one mutex held from the size check to the write, so no other thread
// can move the file or write in between. appendLine cuts the text, adds the line end and hands the
// bytes to appendBytes, which first moves a full file aside. The file is opened anew at each call.
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

// Atomic because setMaxFileBytes stores it without taking the log mutex.
std::atomic<qint64> maxFileBytes{LogFile::MaxFileBytes};

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

namespace LogFile {

QString cutText(const QString &text)
{
    if (text.size() <= MaxTextChars)
        return text;
    return text.left(HeadChars) + QStringLiteral(" ... [cut: %1 characters in all]").arg(text.size());
}

void setMaxFileBytes(qint64 bytes)
{
    maxFileBytes = bytes;
}

bool appendBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QMutexLocker lock(&logMutex());
    const QFileInfo info(path);
    if (info.exists() && info.size() + bytes.size() > maxFileBytes.load()) {
        const QString aside = path + QStringLiteral(".old");
        // QFile::rename does not overwrite, so the older file has to go first.
        QFile::remove(aside);
        QFile::rename(path, aside);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(error, QStringLiteral("Cannot open the log file %1: %2").arg(path, file.errorString()));
    // The flush brings out a failure of the buffered write while it can still be reported.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(error, QStringLiteral("Cannot write the log file %1: %2").arg(path, file.errorString()));
    return true;
}

bool appendLine(const QString &path, const QString &line, QString *error)
{
    return appendBytes(path, cutText(line).toUtf8() + "\r\n", error);
}

} // namespace LogFile
