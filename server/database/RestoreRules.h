// The restore window's choice of a backup file: the month and year typed by
// the user name one month's file of the backup folder. A month that is empty
// or not a number from 1 to 12 is refused with message 3, a year that is given
// and lies outside 1420 to 2099 with message 4, a file that does not exist
// with message 5.
#pragma once

#include <QString>

namespace RestoreRules {

struct Choice
{
    int message = 0; // 0: `file` names an existing backup file
    QString file;
};

// `backupPath` ends with a separator ("" means the program's "BackUp/" folder).
Choice backupFile(const QString &backupPath, const QString &programFolder, const QString &monthText,
                  const QString &yearText);

// The restore window's numbered messages in Arabic or English.
QString message(int number, bool arabic);

} // namespace RestoreRules
