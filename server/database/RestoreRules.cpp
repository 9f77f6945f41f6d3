/*
 * Turns a typed month and year into the path of one backup file, and holds the texts that tell the
 * user how the choice went. backupFile checks the month, then the year, then the disk, and stops
 * at the first failure, so a wrong month hides a wrong year. The number it returns is the key that
 * message() looks up.
 */
#include "server/database/RestoreRules.h"

#include <QDir>
#include <QFileInfo>

namespace RestoreRules {

Choice backupFile(const QString &backupPath, const QString &programFolder, const QString &monthText,
                  const QString &yearText)
{
    bool monthOk = false;
    const int month = monthText.trimmed().toInt(&monthOk);
    if (!monthOk || month < 1 || month > 12)
        return {3, {}};
    const QString year = yearText.trimmed();
    if (!year.isEmpty()) {
        bool yearOk = false;
        const int y = year.toInt(&yearOk);
        if (!yearOk || y < 1420 || y > 2099)
            return {4, {}};
    }
    // An empty year passes the check above and leaves the name with the month alone.
    const QString folder =
        backupPath.isEmpty() ? QDir(programFolder).filePath(QStringLiteral("BackUp")) + u'/' : backupPath;
    // Year 2024 and month 3 give "202403.bak"; without a year the name is "03.bak". The folder is
    // put in front as it stands.
    const QString file = folder + year + QStringLiteral("%1.bak").arg(month, 2, 10, QChar(u'0'));
    if (!QFileInfo(file).isFile())
        return {5, file};
    return {0, file};
}

// A number outside the table, 0 included, gives an empty string.
QString message(int number, bool arabic)
{
    struct Text
    {
        int number;
        const char *arabic;
        const char *english;
    };
    static const Text texts[] = {
        {1, "سيتم اغلاق الاتصال الحالى لاسترجاع البيانات", "Current connection will be closed to restore database"},
        {2, "ستقوم باستبدال النسخة الحالية بهذه النسخة", "You will restore the current DB with this DB."},
        {3, "رقم الشهر غير صحيح .", "Invalid month number."},
        {4, "رقم السنة غير صحيح.", "Invalide Year Number."},
        {5, "لا يوجد نسخة فى هذا التاريخ .", "No backup files at this date."},
        {6, "فشل فى عملية الاسترجاع", "Restore Failed"},
    };
    for (const Text &t : texts)
        if (t.number == number)
            return QString::fromUtf8(arabic ? t.arabic : t.english);
    return {};
}

} // namespace RestoreRules
