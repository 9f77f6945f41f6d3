/*
 * Backs the shared test helpers with Qt and one POSIX call. The waiting helper runs the event loop
 * in short slices, so timers and queued signals go on while a test waits, whereas the socket
 * helper blocks its thread without running the loop. Paths come from macros set by the build, with
 * a fallback when they are not defined.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFont>
#include <QGlyphRun>
#include <QTest>
#include <QTextLayout>
#include <QThread>
#include <poll.h>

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
        // The condition is asked once more after the deadline, so a result that arrived during the
        // last slice still counts.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

bool peerHungUp(int descriptor, int timeoutMs)
{
    // POLLRDHUP reports the peer's close even while unread bytes wait; POLLHUP and POLLERR arrive
    // without being asked for. A timeout (0) and a failed poll (-1) both give false.
    pollfd p{descriptor, POLLRDHUP, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

QString screenshotFolder()
{
#ifdef HALVORAN_BINARY_DIR
    const QString folder = QStringLiteral(HALVORAN_BINARY_DIR) + QStringLiteral("/screenshots");
#else
    const QString folder = QDir::tempPath() + QStringLiteral("/screenshots");
#endif
    QDir().mkpath(folder);
    return folder;
}

QList<quint32> rightToLeftGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

void pickByKeys(QComboBox &combo, int row)
{
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Space);
    QAbstractItemView *list = combo.view();
    ASSERT_TRUE(list->isVisible());
    // At most count() key presses, so a row the list cannot reach ends the loop too; Enter then
    // takes whichever row is current.
    for (int i = 0; i < combo.count() && list->currentIndex().row() != row; ++i)
        QTest::keyClick(list, list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
}

} // namespace testsupport
