/*
 * Makes and restores database backups by running T-SQL administration statements on the caller's
 * connection. BackUpSQLDataBase drives a day's backup: it takes the server's day, names the
 * month's file, lets BackupRules::decide choose what is due and hands the writing to
 * SQLServerDBBackup. RestoreSQLDataBase works from a set's position in the file and, for a
 * differential set, first looks up the full set under it in the header listing. runAdministration
 * leaves the engine's message in m_lastError, while m_report tells the caller of a backup that
 * went other than usual. LastBackupDate is the caller's and moves only after a backup has
 * succeeded.
 */
#include "server/database/BackUp_RestoreSQLServer.h"

#include "server/database/BackupRules.h"
#include "platform/sql/BackupCommands.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/core/CoreNotice.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// A static inside a function is built at its first use, so a factory can be set from other
// start-up code whatever the order of static initialization. It is shared by all objects of the
// process, and empty means no windows.
BackupProgressFactory &progressFactory()
{
    static BackupProgressFactory factory;
    return factory;
}

// Shows the progress window for one statement, when the server has windows.
class ProgressScope
{
public:
    ProgressScope(const QString &captionA, const QString &captionE)
    {
        // The range 0 to 4 matches the callers' steps: 1 before the statement and 3 after it
        // succeeds. Without a factory m_window stays null and step() does nothing.
        if (progressFactory())
            m_window = progressFactory()(0, 4, captionA, captionE);
    }
    void step(int increment)
    {
        if (m_window)
            m_window->IncreaseProgressBar(increment);
    }
    void close() { m_window.reset(); }

private:
    // Owned here, so the window goes away on every return path, failures included.
    std::unique_ptr<BackupProgress> m_window;
};

// A file name as the text of a string literal.
QString literal(const QString &text)
{
    // A quote left single would end the literal early: it's.bak must be written it''s.bak.
    return QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
}

// A database name inside [ ].
QString bracketed(const QString &name)
{
    // Only the closing bracket needs doubling, since it alone ends the name: a]b is written
    // [a]]b].
    return QString(name).replace(QLatin1Char(']'), QLatin1String("]]"));
}

// Packs a date as yyyymmdd, so integers compare in date order: 31 December 2026 gives 20260000 +
// 1200 + 31 = 20261231. An invalid date gives 0.
int intDate(const QDate &d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// An integer date as 2026-12-31.
QString dateText(int date)
{
    // Undoes intDate: 20261231 splits into 2026, 12 and 31. A number that names no real day, such
    // as 0, gives an empty text.
    return QDate(date / 10000, date / 100 % 100, date % 100).toString(Qt::ISODate);
}

QString withSeparator(const QString &folder)
{
    // An empty folder stays empty: adding a slash would turn a relative file name into one at the
    // root.
    return folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

} // namespace

void BackUpRestoreSQLServer::setProgressFactory(BackupProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

bool BackUpRestoreSQLServer::runAdministration(TvelAdoConnection &DBConn, const QString &statement, int *errorCode)
{
    sql::SqlConnection *c = DBConn.Connection();
    if (!c) {
        m_lastError = QStringLiteral("The database connection is closed.");
        if (errorCode)
            *errorCode = SQLITE_MISUSE;
        return false;
    }
    sql::BackupCommandScope scope(*c);
    const sql::SqlResult r = c->execute(statement);
    // Success clears the text, so a message from an earlier failure cannot be taken for this
    // statement's.
    m_lastError = r.ok ? QString() : r.error;
    if (errorCode)
        *errorCode = r.ok ? 0 : r.errorCode;
    return r.ok;
}

bool BackUpRestoreSQLServer::IsSQlFileExist(const QString &FileName, TvelAdoConnection &DBConn)
{
    sql::SqlConnection *c = DBConn.Connection();
    if (!c)
        return false;
    sql::BackupCommandScope scope(*c);
    const sql::SqlResult r = c->execute(QStringLiteral("Exec master.dbo.xp_fileexist '%1'").arg(literal(FileName)));
    if (!r.ok || r.rows.isEmpty() || r.columns.size() < 2)
        return false;
    // The first cell tells that the path exists, the second that it is a folder, and a folder does
    // not count as a backup file. A statement that fails above also answers false, so "not there"
    // may mean "could not be asked".
    return r.rows[0][0].toInt() != 0 && r.rows[0][1].toInt() != 1;
}

// The day comes from m_clock when one is set, then from the database server, and from this
// machine's clock only when the server gives no valid time.
QDateTime BackUpRestoreSQLServer::GetSQLServerDate(TvelAdoConnection &DBConn)
{
    if (m_clock)
        return m_clock();
    QVariantList row(1);
    if (DBConn.DLookup(QStringLiteral("Select getdate()"), row)) {
        const QDateTime t = row[0].toDateTime();
        if (t.isValid())
            return t;
    }
    return QDateTime::currentDateTime();
}

bool BackUpRestoreSQLServer::SQLServerDBBackup(const QString &DBName, const QString &BackupFileName,
                                               TBackupType BackUpType, TvelAdoConnection &DBConn)
{
    // Both names go in through one arg call, which fills the marks in a single pass, so a "%2"
    // inside a database name is not replaced by the file name. The text is kept apart from
    // statement because the retry below needs the full form.
    const QString full =
        QStringLiteral("BACKUP DATABASE [%1] TO DISK = N'%2' ").arg(bracketed(DBName), literal(BackupFileName));
    const QString statement = BackUpType == TBackupType::btDIFF ? full + QStringLiteral(" WITH DIFFERENTIAL ") : full;
    ProgressScope progress(QStringLiteral("من فضلك انتظر حتى تتم عملية النسخ الاحتياطى "),
                           QStringLiteral("Please wait until process of backup complete "));
    progress.step(1);
    int code = 0;
    if (runAdministration(DBConn, statement, &code)) {
        progress.step(3);
        return true;
    }
    // SQLite's extended result codes carry the primary code in their low byte, so the mask catches
    // the variants of a full disk too.
    if ((code & 0xff) == SQLITE_FULL) {
        // In the system's words: what is full, and what to do.
        m_lastError = Vel::LangText(QStringLiteral("قرص مجلد النسخ الاحتياطية %1 ممتلئ (%2): على مسؤول النظام أن "
                                                   "يُفرغ مساحة على هذا القرص."),
                                    QStringLiteral("The disk of the backup folder %1 is full (%2): the administrator "
                                                   "must free space on that disk."))
                          .arg(QFileInfo(BackupFileName).absolutePath(), m_lastError);
        return false;
    }
    // Other failures, such as a busy database or an I/O error, end here: they say nothing against
    // the existing file, so they must not lead to the question about deleting it.
    if (code != SQLITE_ERROR)
        return false;
    // The month's file cannot take this set (it belongs to another database):
    // with the user's consent it is replaced by a new file with a full set.
    const QString question =
        Vel::AppRightToLeft()
            ? QStringLiteral(" يوجد نسخة اخرى بنفس التاريخ تخص قاعدة بيانات اخرىفى نفس المسار سيتم حذفها   ")
            : QStringLiteral(
                "There is another backup file belong to the another database in the same path will be deleted ");
    if (!CoreNotice::ask(question, false, CoreNotice::Style::Vel))
        return false;
    // Comes before the delete, so when the option cannot be set the old file is still in place.
    if (!SetServerOption(DBConn, QStringLiteral("Ole Automation Procedures"), QStringLiteral("1")))
        return false;
    DeleteFileOrLink(BackupFileName);
    // Runs full even when a differential was asked for: with the old file deleted, the new one
    // holds no full set to build on.
    if (!runAdministration(DBConn, full))
        return false;
    progress.step(3);
    return true;
}

bool BackUpRestoreSQLServer::BackUpSQLDataBase(const QString &DDName, const QString &BackupPath,
                                               TvelAdoConnection &DBConn, int &LastBackupDate)
{
    // Cleared first, so the report speaks of this run alone; it stays empty after an ordinary
    // backup.
    m_report.clear();
    const QString folder = withSeparator(BackupPath);
    const int today = intDate(GetSQLServerDate(DBConn).date());
    const QString file = BackupRules::monthFileName(folder, today);
    // A backup cut short (a crash, a full disk) can leave the month's file
    // without a complete set: a differential set has nothing to build on,
    // and a full set replaces what is there.
    const bool exists = IsSQlFileExist(file, DBConn);
    // The header is read only for a file that exists. If it cannot be read, cutShort stays false
    // and the file is treated as usable.
    const bool cutShort = exists && HoldsNoCompleteSet(file, DBConn);
    // A cut-short file is passed as absent, so the plan is made as if the month had no file yet.
    const BackupRules::Plan plan = BackupRules::decide(today, LastBackupDate, exists && !cutShort);
    switch (plan.decision) {
    case BackupRules::Decision::AlreadyDone:
        return true;
    case BackupRules::Decision::Backup: {
        const TBackupType type =
            plan.type == BackupRules::BackupType::Differential ? TBackupType::btDIFF : TBackupType::btFULL;
        if (!SQLServerDBBackup(DDName, file, type, DBConn))
            return false;
        if (cutShort)
            m_report = Vel::LangText(
                QStringLiteral(
                    "ملف النسخ الاحتياطى %1 لم يكن به نسخة كاملة تامة (نسخ توقف قبل تمامه): حلت محله نسخة كاملة جديدة")
                    .arg(file),
                QStringLiteral("The backup file %1 held no complete backup (a backup was cut short): a full backup "
                               "was made in its place")
                    .arg(file));
        // Set only after success: a failed backup leaves the old date, and the next call finds the
        // backup still due.
        LastBackupDate = today;
        return true;
    }
    case BackupRules::Decision::DateMovedBack:
        break;
    }
    // Today is before the last backup's day (the clock was set back, or a
    // machine restored): the backups of later dates stand in the way of a
    // new one. Deleting them is asked; where no one can be asked, none is
    // deleted and the day's full backup goes beside them.
    const QString dates = Vel::LangText(QStringLiteral("تاريخ اليوم (%1) سابق لتاريخ آخر نسخة احتياطية (%2)"),
                                        QStringLiteral("Today's date (%1) is before the last backup's (%2)"))
                              .arg(dateText(today), dateText(LastBackupDate));
    if (!CoreNotice::canAsk()) {
        // Written into today's month file; the file named after LastBackupDate is not deleted on
        // this path.
        if (!SQLServerDBBackup(DDName, file, TBackupType::btFULL, DBConn))
            return false;
        m_report =
            dates
            + Vel::LangText(QStringLiteral(": لم يكن هناك من يُسأل عن حذف النسخ ذات التواريخ اللاحقة فلم يحذف منها "
                                           "شيء، وعملت نسخة كاملة فى %1"),
                            QStringLiteral(": there was no one to ask whether to delete the backups of later dates, "
                                           "so none was deleted, and a full backup was made into %1"))
                  .arg(file);
        // Moves the date backwards, for example from 20261231 to 20261115. Left at the later day,
        // the next call would again find today before the last backup.
        LastBackupDate = today;
        return true;
    }
    const QString question =
        Vel::AppRightToLeft()
            ? QStringLiteral(
                "تم تعديل تاريخ النظام .لعمل نسخة إحتياطية جديدة  سيتم حذف النسخ الاحتياطية فى التواريخ المتقدمة ")
            : QStringLiteral(
                "System date has been changed, To make a new backup every backups with future dates will be deleted");
    // Declining answers false and leaves LastBackupDate alone, so the same question comes up at
    // the next call for as long as the clock stays behind that date.
    if (!CoreNotice::ask(question, false, CoreNotice::Style::Vel)) {
        m_report =
            dates
            + Vel::LangText(QStringLiteral(" ورُفض حذف النسخ ذات التواريخ اللاحقة: لم تعمل نسخة احتياطية اليوم"),
                            QStringLiteral(" and deleting the backups of later dates was declined: no backup was "
                                           "made today"));
        return false;
    }
    // A later month's file that is already gone counts as deleted.
    const QString later = BackupRules::monthFileName(folder, LastBackupDate);
    // Remembered before the delete because the report below must tell whether a file was really
    // removed. When both dates fall in one month, later and file are the same path, and the full
    // backup then makes that file anew.
    const bool laterThere = QFileInfo::exists(later);
    // A file that cannot be deleted stops the run before anything is written, so the later backups
    // and LastBackupDate stay as they were.
    if (laterThere && !DeleteFileOrLink(later)) {
        m_lastError = QStringLiteral("Cannot delete %1").arg(later);
        return false;
    }
    if (!SQLServerDBBackup(DDName, file, TBackupType::btFULL, DBConn))
        return false;
    m_report =
        dates
        + (laterThere ? Vel::LangText(QStringLiteral(": حذف ملف النسخ %1 ذو التاريخ اللاحق بموافقة المستخدم"),
                                      QStringLiteral(": the backup file of later dates %1 was deleted as agreed"))
                            .arg(later)
                      : QString())
        + Vel::LangText(QStringLiteral("، وعملت نسخة كاملة فى %1"),
                        QStringLiteral(", and a full backup was made into %1"))
              .arg(file);
    LastBackupDate = today;
    return true;
}

bool BackUpRestoreSQLServer::RestoreSQLDataBase(const QString &DDName, const QString &BackupFileName,
                                                TvelAdoConnection &DBConn, int BackUpType, int BackUpPos)
{
    const QString d = bracketed(DDName);
    const QString p = literal(BackupFileName);
    QString statement;
    // A file may hold more than one full set (after the date was moved back a
    // new full set is appended): a full set is restored by its own position,
    // a differential set on top of the full set it was taken against.
    if (BackUpType == 1) {
        // SINGLE_USER WITH ROLLBACK IMMEDIATE cuts off the other sessions and undoes their open
        // work, because a restore needs the database to itself; MULTI_USER at the end lets them in
        // again. Each piece fills its own marks before the pieces are joined, so a percent sign in
        // a name or path is not taken for a later mark.
        statement = QStringLiteral(" Alter Database [%1]  SET SINGLE_USER WITH  ROLLBACK IMMEDIATE; ").arg(d)
                    + QStringLiteral(" RESTORE DATABASE [%1] FROM  DISK = N'%2'").arg(d, p)
                    + QStringLiteral(" WITH  FILE = %1,  NOUNLOAD,  REPLACE,  STATS = 10;").arg(BackUpPos)
                    + QStringLiteral(" Alter Database [%1] SET MULTI_USER;").arg(d);
    } else if (BackUpType == 5) {
        // Looked up before any statement is built, so a differential set without its full set
        // fails while the database is still untouched.
        const int base = basePosition(BackupFileName, DBConn, BackUpPos);
        if (base <= 0)
            return false;
        // Two restores in order: NORECOVERY keeps the database waiting after the full set so that
        // the differential can be laid on top, and the second restore, without it, makes the
        // database usable. With the full set at 1 and the differential at 3, FILE is 1 and then 3.
        statement = QStringLiteral(" Alter Database [%1]  SET SINGLE_USER WITH  ROLLBACK IMMEDIATE; ").arg(d)
                    + QStringLiteral(" RESTORE DATABASE [%1] FROM  DISK = N'%2' ").arg(d, p)
                    + QStringLiteral(" WITH  FILE = %1,  NORECOVERY,  NOUNLOAD,  REPLACE;").arg(base)
                    + QStringLiteral(" RESTORE DATABASE [%1] FROM  DISK = N'%2'").arg(d, p)
                    + QStringLiteral(" WITH  FILE =%1,  NOUNLOAD,  REPLACE,  STATS = 10; ").arg(BackUpPos)
                    + QStringLiteral(" Alter Database [%1] SET MULTI_USER;").arg(d);
    }
    // Types other than 1 (full) and 5 (differential) built no statement, so nothing has been run
    // yet.
    if (statement.isEmpty()) {
        m_lastError = QStringLiteral("Unknown backup set type %1.").arg(BackUpType);
        return false;
    }
    ProgressScope progress(QStringLiteral("من فضلك الانتظار حتى تتم عملية استرجاع البيانات  "),
                           QStringLiteral("Please wait until process of restore complete "));
    progress.step(1);
    if (!runAdministration(DBConn, statement))
        return false;
    progress.step(3);
    return true;
}

bool BackUpRestoreSQLServer::DeleteLocalExtraBackupFiles(int MaxCount, const QString &BackupPath,
                                                         const QString &SearchCri, QString *error)
{
    return BackupRules::deleteExtraFiles(MaxCount, BackupPath, SearchCri, error);
}

// Answers false also when nothing is there to remove, so a caller for whom a missing file is no
// error must test for it first.
bool BackUpRestoreSQLServer::DeleteFileOrLink(const QString &path)
{
    // Removing a link (to a file or a folder) removes the link itself.
    return QFile::remove(path);
}

bool BackUpRestoreSQLServer::SetServerOption(TvelAdoConnection &DBConn, const QString &option, const QString &value)
{
    sql::SqlConnection *c = DBConn.Connection();
    if (!c)
        return false;
    sql::BackupCommandScope scope(*c);
    const QString opt = literal(option);
    const QString v = literal(value);
    sql::SqlResult r = c->execute(QStringLiteral("EXECUTE sp_configure '%1' ").arg(opt));
    if (r.ok && !r.rows.isEmpty()) {
        // Cell 3 of an sp_configure row is the configured value; when it already matches, the
        // server's configuration is not touched.
        if (r.rows[0].value(3).toString() == value)
            return true;
        r = c->execute(QStringLiteral("EXECUTE sp_configure '%1', '%2' ; RECONFIGURE WITH OVERRIDE").arg(opt, v));
        if (r.ok)
            return true;
    }
    // sp_configure does not accept an advanced option while "show advanced options" is off, so
    // this error leads to a second try with that switched on first.
    if (r.errorCode == SQLITE_ERROR) {
        // The order matters: "show advanced options" takes effect only at the RECONFIGURE after
        // it, and only then can the option itself be set. The loop stops at the first failure, so
        // r holds that step's error for the message below.
        const QString steps[] = {QStringLiteral("EXECUTE sp_configure 'show advanced options', '1' ;"),
                                 QStringLiteral("RECONFIGURE WITH OVERRIDE;"),
                                 QStringLiteral("EXECUTE sp_configure '%1', '%2' ;").arg(opt, v),
                                 QStringLiteral("RECONFIGURE WITH OVERRIDE")};
        for (const QString &s : steps) {
            r = c->execute(s);
            if (!r.ok)
                break;
        }
        if (r.ok)
            return true;
    }
    m_lastError = r.error;
    CoreNotice::error(
        QStringLiteral("%1 : %2\nUnable to set Configuration %3on \nAsk your database adminstrator to set it on")
            .arg(r.errorCode)
            .arg(r.error, option),
        CoreNotice::Style::Vel);
    return false;
}

// Finds the position of the full set that a differential set was taken against. Positions in a
// backup file start at 1, so 0 is free to mean failure, with the reason in m_lastError.
int BackUpRestoreSQLServer::basePosition(const QString &BackupFileName, TvelAdoConnection &DBConn, int position)
{
    const sql::SqlResult r = HeaderOnly(BackupFileName, DBConn);
    if (!r.ok) {
        m_lastError = r.error;
        return 0;
    }
    // Columns are found by name, so their order in the listing does not matter. A missing one
    // gives -1, for which value() returns an empty cell, and the search then ends in "not in the
    // file" instead of reading out of range.
    const auto col = [&r](const char *name) {
        for (int i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int pos = col("Position"), type = col("BackupType"), guid = col("BackupSetGUID"),
              base = col("DifferentialBaseGUID");
    QString baseGuid;
    // The first pass reads the base GUID of the wanted set, the second finds the full set bearing
    // it. With full sets at 1 and 3 and a differential at 4 based on the one at 3, the answer is
    // 3; taking the first full set would restore the wrong base.
    for (const auto &row : r.rows)
        if (row.value(pos).toInt() == position && row.value(type).toInt() == 5)
            baseGuid = row.value(base).toString();
    // The test for an empty baseGuid keeps a full set with a blank GUID cell from matching when
    // the wanted differential set was not found.
    for (const auto &row : r.rows)
        if (!baseGuid.isEmpty() && row.value(type).toInt() == 1
            && row.value(guid).toString().compare(baseGuid, Qt::CaseInsensitive) == 0)
            return row.value(pos).toInt();
    m_lastError = QStringLiteral("The full backup set under differential set %1 is not in the file.").arg(position);
    return 0;
}

bool BackUpRestoreSQLServer::HoldsNoCompleteSet(const QString &BackupFileName, TvelAdoConnection &DBConn)
{
    const sql::SqlResult sets = HeaderOnly(BackupFileName, DBConn);
    // True only when the listing was read and has no rows. A file whose header cannot be read is
    // not reported as empty, so a passing read error does not make a good file look cut short.
    return sets.ok && sets.rows.isEmpty();
}

// Lists the backup sets of the file, one row for each, without restoring anything. A closed
// connection comes back as a failed result, so callers need to look only at ok.
sql::SqlResult BackUpRestoreSQLServer::HeaderOnly(const QString &BackupFileName, TvelAdoConnection &DBConn)
{
    sql::SqlConnection *c = DBConn.Connection();
    if (!c) {
        sql::SqlResult r;
        r.ok = false;
        r.error = QStringLiteral("The database connection is closed.");
        return r;
    }
    sql::BackupCommandScope scope(*c);
    return c->execute(QStringLiteral("RESTORE HeaderOnly from DISK = N'%1'").arg(literal(BackupFileName)));
}
