#include "server/database/BackupRules.h"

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
    const int year = date / 10000;
    const int month = date / 100 % 100;
    return folder + QStringLiteral("%1%2.bak").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

namespace {

// The names the backup makes: a year and a month, then the pattern's
// extension ("*.bak": 202612.bak), compared without regard to case.
bool isBackupName(const QString &name, const QString &pattern)
{
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3)
        return false;
    const QString extension = pattern.mid(1);
    if (name.size() != 6 + extension.size() || !name.endsWith(extension, Qt::CaseInsensitive))
        return false;
    for (int i = 0; i < 6; ++i)
        if (!name[i].isDigit() || name[i].unicode() > u'9')
            return false;
    const int month = QStringView(name).mid(4, 2).toInt();
    return month >= 1 && month <= 12;
}

} // namespace

bool deleteExtraFiles(int maxCount, const QString &folder, const QString &pattern, QString *error,
                      const QString &newest)
{
    // Only regular files of the backup's own name form: never a folder, a
    // link, a device or another file that happens to match the pattern.
    QDir dir(folder);
    QStringList names;
    for (const QFileInfo &entry : dir.entryInfoList({pattern}, QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
        if (isBackupName(entry.fileName(), pattern) && entry.isFile() && !entry.isSymLink())
            names << entry.fileName();
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    int left = std::max(maxCount, 0);
    if (!newest.isEmpty()) {
        const QString name = QFileInfo(newest).fileName();
        while (!names.isEmpty() && names.last().compare(name, Qt::CaseInsensitive) >= 0)
            names.removeLast();
        left = std::max(left - 1, 0); // the newest, which stays
    }
    while (names.size() > left) {
        const QString path = dir.filePath(names.takeFirst());
        if (!QFile::remove(path)) {
            if (error)
                *error = QStringLiteral("Cannot delete %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
}

} // namespace BackupRules
