/*
 * Saves what an open connection reads to a fresh file, in stages ordered so that the final name
 * appears only on a finished copy. The working file is cleared, filled through SQLite's backup,
 * synced, narrowed in permissions and only then renamed, and the folder is synced last. A failure
 * before or at the rename comes back as text in the result, whose path then stays empty.
 */
#include "HeldDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace sql {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Removes `path` when it is a plain file (never a folder or a link's target).
void removePlainFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        QFile::remove(path);
}

// Side files left by an earlier attempt could be taken by SQLite for the new copy's own, so they
// go together with the main file.
void removeCopy(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        removePlainFile(path + QLatin1String(suffix));
}

// The copy's bytes reach the disk before it takes a name a start would open.
bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// `held`'s database into the new file `copy`; "" or why not.
QString copyHeld(sqlite3 *held, const QString &copy)
{
    sqlite3 *dest = nullptr;
    QString error;
    if (sqlite3_open_v2(copy.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        error = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : "out of memory");
    } else {
        sqlite3_backup *b = sqlite3_backup_init(dest, "main", held, "main");
        // A page count of -1 copies everything in one call, so success here is SQLITE_DONE, not
        // SQLITE_OK.
        const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
        const int finished = b ? sqlite3_backup_finish(b) : SQLITE_ERROR;
        if (rc != SQLITE_DONE || finished != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(dest));
    }
    // Needed after a failed open too, since SQLite can hand out a handle along with the error.
    // Closing first lets the sync below cover all that SQLite wrote.
    sqlite3_close_v2(dest);
    if (error.isEmpty() && !syncPath(copy, O_RDONLY))
        error = systemError(errno);
    return error;
}

} // namespace

QString keptBesideName(const QString &file)
{
    return file + QStringLiteral(".kept-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

WrittenBack writeBackHeldDatabase(sqlite3 *held, const QString &file)
{
    WrittenBack w;
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        w.error = QStringLiteral("its folder %1 is gone: removed or renamed").arg(folder);
        return w;
    }
    const QString making = file + QStringLiteral(".keeping");
    removeCopy(making);
    w.error = copyHeld(held, making);
    if (!w.error.isEmpty()) {
        removeCopy(making);
        return w;
    }
    QFile::setPermissions(making, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray from = QFile::encodeName(making);
    // The name only when no file has it: another one put there meanwhile is
    // never replaced.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(file).constData(), RENAME_NOREPLACE) == 0) {
        w.path = file;
        w.inPlace = true;
    } else {
        // Reached on whatever failure the rename above met, not just a taken name.
        const QString beside = keptBesideName(file);
        if (::rename(from.constData(), QFile::encodeName(beside).constData()) != 0) {
            w.error = systemError(errno);
            removeCopy(making);
            return w;
        }
        w.path = beside;
    }
    // The rename is a change to the folder, so it is sure to outlast a crash only once the folder
    // itself is synced.
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    return w;
}

} // namespace sql
