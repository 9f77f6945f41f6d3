// The date rules of the daily backup and the pruning of the backup folder,
// apart from the engine that writes the backup sets. One file per month holds
// a full set made on the month's first backup day and a differential set for
// every later backup day.
#pragma once

#include <QString>

namespace BackupRules {

enum class BackupType { Full, Differential };

enum class Decision {
    Backup, // make a backup of `type` into the month's file
    AlreadyDone, // today's backup exists: nothing to write, success
    DateMovedBack, // today is before the last backup: ask before deleting the later file
};

struct Plan
{
    Decision decision = Decision::Backup;
    BackupType type = BackupType::Full;
};

// Integer dates are YYYYMMDD; `lastBackup` 0 means none yet. `monthFileExists`:
// the month's file is there to go on from (a file that a backup cut short
// left without a complete set counts as missing: a full set replaces it).
Plan decide(int today, int lastBackup, bool monthFileExists);

// "<folder>YYYYMM.bak" for the month of `date` (the folder ends with a separator).
QString monthFileName(const QString &folder, int date);

// Deletes the folder's backup files of `pattern` ("*.bak", "*.zip": regular
// files named by year and month, 202612.bak; never a folder, a link or a file
// of another name) (names compared as text without regard to case, oldest
// first) until at most `maxCount` remain; 0 or less
// deletes every match. When `newest` names the file the day's backup went
// into, it always stays, and the entries sorting after it are left alone and
// not counted: files of later dates, left when the date was moved back, may
// hold the newest backups. Returns false with `error` set when an entry cannot
// be deleted; pruning stops there.
bool deleteExtraFiles(int maxCount, const QString &folder, const QString &pattern, QString *error = nullptr,
                      const QString &newest = QString());

} // namespace BackupRules
