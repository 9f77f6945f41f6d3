/*
 * Decides whether a day's backup is due, names the month's file and thins out old files. Dates are
 * integers of the form yyyymmdd, so comparing them as numbers compares days. The three functions
 * share no state; the caller passes in what it knows of the disk and the last run.
 */
#include "BackupRules.h"

#include <QDir>
#include <QFileInfo>

namespace BackupRules {

Plan decide(int today, int lastBackup, bool monthFileExists)
{
    const BackupType type = monthFileExists ? BackupType::Differential : BackupType::Full;
    if (lastBackup == 0 || today > lastBackup || (today == lastBackup && !monthFileExists))
        return {Decision::Backup, type};
    if (today == lastBackup)
        return {Decision::AlreadyDone, type};
    return {Decision::DateMovedBack, BackupType::Full};
}

QString monthFileName(const QString &folder, int date)
{
    // 20240315 / 10000 gives 2024 and 202403 % 100 gives 3, so the name ends in "202403.bak".
    const int year = date / 10000;
    const int month = date / 100 % 100;
    return folder + QStringLiteral("%1%2.bak").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

bool deleteExtraFiles(int maxCount, const QString &folder, const QString &pattern, QString *error,
                      const QString &newest)
{
    QDir dir(folder);
    QStringList names = dir.entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    // Sorted by name, year-month files stand oldest first, and takeFirst() below takes the oldest.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    int left = std::max(maxCount, 0);
    if (!newest.isEmpty()) {
        const QString name = QFileInfo(newest).fileName();
        // Drops the newest and later names from the deletion list: five files with a limit of 3
        // leave four names, of which two go.
        while (!names.isEmpty() && names.last().compare(name, Qt::CaseInsensitive) >= 0)
            names.removeLast();
        left = std::max(left - 1, 0); // the newest, which stays
    }
    while (names.size() > left) {
        const QString path = dir.filePath(names.takeFirst());
        const QFileInfo info(path);
        const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
        if (!removed) {
            if (error)
                *error = QStringLiteral("Cannot delete %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
}

} // namespace BackupRules
