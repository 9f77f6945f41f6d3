// Time of a full backup set of a large database against a plain copy of the
// database file (read and write in large blocks, then flushed to disk), both
// measured in the same run on the same file; then the size and time of a
// differential set after one changed row. Target: the backup at most 1.1 times
// the copy. Usage: bench_backup [megabytes] [folder]
// (default 1024 MB in a temporary folder).
#include "platform/sql/BackupSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr double Target = 1.1;

// Processor time of this thread, in seconds: what the work itself costs,
// whatever else the machine and its disk are doing.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool makeDatabase(const QString &file, int megabytes)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const int rows = megabytes * 1024 / 4; // about 4 KB a row
    const QByteArray sql =
        QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"
                       "CREATE TABLE Docs (Id INTEGER PRIMARY KEY, Name TEXT, Body BLOB);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                       "INSERT INTO Docs SELECT x, 'Document ' || x, randomblob(3900) FROM c;"
                       "PRAGMA wal_checkpoint(TRUNCATE);")
            .arg(rows)
            .toUtf8();
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool changeOneRow(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    const bool ok =
        sqlite3_exec(db, "UPDATE Docs SET Name = 'changed' WHERE Id = 1000", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

qint64 copyFile(const QString &from, const QString &to)
{
    QElapsedTimer t;
    t.start();
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    QByteArray buf(4 << 20, Qt::Uninitialized);
    for (qint64 n; (n = in.read(buf.data(), buf.size())) > 0;)
        if (out.write(buf.constData(), n) != n)
            return -1;
    out.flush();
    ::fsync(out.handle());
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1024;
    QTemporaryDir tmp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench-XXXXXX") : QString());
    const QString db = tmp.filePath(QStringLiteral("Big.db"));
    const QString bak = tmp.filePath(QStringLiteral("202612.bak"));
    std::printf("making a database of about %d MB ...\n", megabytes);
    if (megabytes <= 0 || !makeDatabase(db, megabytes)) {
        std::fprintf(stderr, "cannot make the database\n");
        return 1;
    }
    const double size = QFileInfo(db).size() / 1048576.0;

    double copyBest = 1e99, backupBest = 1e99, copyCpuBest = 1e99, backupCpuBest = 1e99;
    // The two take turns going first, so neither always finds the other's writes still being flushed.
    for (int turn = 0; turn < 4; ++turn) {
        qint64 copyNs = 0, backupNs = 0;
        double copyCpu = 0, backupCpu = 0;
        sql::BackupOutcome o;
        auto runCopy = [&] {
            const double cpu = threadSeconds();
            copyNs = copyFile(db, tmp.filePath(QStringLiteral("copy.db")));
            copyCpu = threadSeconds() - cpu;
            QFile::remove(tmp.filePath(QStringLiteral("copy.db")));
        };
        auto runBackup = [&] {
            QFile::remove(bak);
            QElapsedTimer t;
            t.start();
            const double cpu = threadSeconds();
            o = sql::BackupSetFile::backup(db, QStringLiteral("Big"), bak, false);
            backupCpu = threadSeconds() - cpu;
            backupNs = t.nsecsElapsed();
        };
        if (turn % 2 == 0) {
            runCopy();
            runBackup();
        } else {
            runBackup();
            runCopy();
        }
        if (copyNs < 0 || !o.ok) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(o.error));
            return 1;
        }
        copyBest = std::min(copyBest, copyNs / 1e9);
        backupBest = std::min(backupBest, backupNs / 1e9);
        copyCpuBest = std::min(copyCpuBest, copyCpu);
        backupCpuBest = std::min(backupCpuBest, backupCpu);
    }
    changeOneRow(db);
    QElapsedTimer t;
    t.start();
    sql::BackupSetHeader diff;
    const sql::BackupOutcome o = sql::BackupSetFile::backup(db, QStringLiteral("Big"), bak, true, &diff);
    const double diffSeconds = t.nsecsElapsed() / 1e9;
    if (!o.ok) {
        std::fprintf(stderr, "differential failed: %s\n", qPrintable(o.error));
        return 1;
    }
    std::printf("database        %10.1f MB\n", size);
    std::printf("file copy       %10.3f s  (best of 4)\n", copyBest);
    std::printf("full backup set %10.3f s  (best of 4)\n", backupBest);
    std::printf("ratio backup/copy %8.2f  (target at most %.2f)\n", backupBest / copyBest, Target);
    std::printf("processor time  %10.3f s backup, %.3f s copy (best of 4), ratio %.2f\n", backupCpuBest, copyCpuBest,
                backupCpuBest / copyCpuBest);
    std::printf("differential set %9.3f s, %lld pages, %.1f KB\n", diffSeconds, qlonglong(diff.storedPages),
                diff.dataBytes / 1024.0);
    return backupBest / copyBest <= Target ? 0 : 1;
}
