// BackUpRestoreSQLServer: the server's daily backup into one file per month
// (a full set on the month's first backup day, a differential set on every
// later one), the restore of a chosen set, and the pruning of the backup
// folder. The statements run on the given connection; while they run a
// progress window is shown through the installed progress factory, and the
// questions go through CoreNotice. The unit and class keep the system's
// names; the database they back up is SQLite's (platform/sql/BackupCommands, BackupSet).
#pragma once

#include "platform/sql/SqlTypes.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class TvelAdoConnection;

enum class TBackupType { btFULL, btDIFF };

// What the progress window offers the engine; the server's windows install a
// factory that makes one (no window without it).
class BackupProgress
{
public:
    virtual ~BackupProgress() = default;
    virtual void IncreaseProgressBar(int increment) = 0;
};

using BackupProgressFactory =
    std::function<std::unique_ptr<BackupProgress>(int min, int max, const QString &captionA, const QString &captionE)>;

class BackUpRestoreSQLServer
{
public:
    static void setProgressFactory(BackupProgressFactory factory);

    bool IsSQlFileExist(const QString &FileName, TvelAdoConnection &DBConn);
    QDateTime GetSQLServerDate(TvelAdoConnection &DBConn);
    bool SQLServerDBBackup(const QString &DBName, const QString &BackupFileName, TBackupType BackUpType,
                           TvelAdoConnection &DBConn);
    bool BackUpSQLDataBase(const QString &DDName, const QString &BackupPath, TvelAdoConnection &DBConn,
                           int &LastBackupDate);
    bool RestoreSQLDataBase(const QString &DDName, const QString &BackupFileName, TvelAdoConnection &DBConn,
                            int BackUpType, int BackUpPos);
    // Keeps the `MaxCount` newest entries matching `SearchCri`; false and
    // *error when an entry cannot be deleted (pruning stops there).
    bool DeleteLocalExtraBackupFiles(int MaxCount, const QString &BackupPath, const QString &SearchCri,
                                     QString *error = nullptr);
    void DeleteExtraBackupFiles(int, const QString &, TvelAdoConnection &) {}
    bool DeleteFileOrLink(const QString &path);
    bool SetServerOption(TvelAdoConnection &DBConn, const QString &option, const QString &value);
    // The header list of a backup file ("RESTORE HeaderOnly"): one row per set
    // with Position, BackupType and BackupFinishDate among its columns.
    sql::SqlResult HeaderOnly(const QString &BackupFileName, TvelAdoConnection &DBConn);

    // Whether the backup file lists no complete set (what a backup cut short
    // leaves of a new file); false for a file that is not a backup file.
    bool HoldsNoCompleteSet(const QString &BackupFileName, TvelAdoConnection &DBConn);

    // The last statement's error text, for logs.
    QString lastError() const { return m_lastError; }
    // What the last BackUpSQLDataBase did that the administrator should know
    // (a file cut short replaced, a date moved back), in the interface
    // language; empty when it did what is usual.
    QString report() const { return m_report; }
    // Where today's date comes from (the database server's clock unless set).
    void setServerClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    // The position of the full set that differential set `position` of the
    // file builds on (its DifferentialBaseGUID); 0 and lastError when missing.
    int basePosition(const QString &BackupFileName, TvelAdoConnection &DBConn, int position);
    bool runAdministration(TvelAdoConnection &DBConn, const QString &statement, int *errorCode = nullptr);

    QString m_lastError;
    QString m_report;
    std::function<QDateTime()> m_clock;
};
