#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace testsupport {

TempHome::TempHome() : m_dir(QDir::tempPath() + QStringLiteral("/halvoran-test-XXXXXX")) {}

QString sourcePath(const QString &relative)
{
#ifdef HALVORAN_SOURCE_DIR
    return QDir(QStringLiteral(HALVORAN_SOURCE_DIR)).filePath(relative);
#else
    return relative;
#endif
}

bool waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace testsupport
