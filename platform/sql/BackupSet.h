// Backup files of the embedded engine. One backup file holds numbered backup
// sets, appended one after the other: a full set is a copy of every page of the
// database; a differential set holds only the pages that differ from the last
// full set before it in the same file, so that set plus that full set give the
// database as it was. Copies are taken from a consistent snapshot while other
// connections keep writing. A restore builds the database image beside the
// database file, checks it, and puts it in place in one transaction, so a
// failure never leaves a half-written database behind.
//
// Layout of a file: an 16-byte file mark, then per set a 32-byte start record
// (mark, data length, header length, checksum of the data; the mark tells the
// checksum's kind), the set's data (a full set: every page in order; a
// differential set: page number + page per changed page) and the set's header
// as JSON. The start record is completed last, so a
// set cut short by a crash is recognised and dropped by the next backup.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

namespace sql {

struct BackupSetHeader
{
    enum Type { Full = 1, Differential = 5 };
    // How a set's checksum is made: one chain over the data's 8-byte words
    // (sets written before), or eight chains side by side.
    enum ChecksumKind { Words = 1, Lanes = 2 };

    int position = 0; // 1-based number of the set in its file
    int backupType = Full;
    QString backupName;
    QString databaseName;
    QString machineName;
    QDateTime startDate;
    QDateTime finishDate;
    int pageSize = 0;
    qint64 pageCount = 0; // pages of the database when the set was taken
    qint64 storedPages = 0; // pages held by the set
    QString setGuid;
    QString baseGuid; // differential: the full set it builds on
    qint64 dataOffset = 0; // where the set's data starts in the file
    qint64 dataBytes = 0;
    quint64 checksum = 0;
    ChecksumKind checksumKind = Lanes;

    qint64 backupSize() const { return dataBytes; }
};

// Error kinds a caller can tell apart: a refused command (wrong file, other
// database, set not found) or a failure to read or write a file.
enum class BackupError { None, Refused, Io };

struct BackupOutcome
{
    bool ok = true;
    BackupError kind = BackupError::None;
    QString error;
    bool diskFull = false; // the backup's disk took nothing more (no space, the quota, the file size limit)

    static BackupOutcome refused(const QString &text) { return {false, BackupError::Refused, text}; }
    static BackupOutcome io(const QString &text) { return {false, BackupError::Io, text}; }
};

class BackupSetFile
{
public:
    // The complete sets of `file`, in order. A file that is not a backup file is refused.
    static BackupOutcome readHeaders(const QString &file, QVector<BackupSetHeader> *sets);

    // Appends a set of the database file `databaseFile` (named `databaseName`)
    // to `backupFile`, creating it when missing. A differential set needs a
    // full set of the same database in the file.
    static BackupOutcome backup(const QString &databaseFile, const QString &databaseName, const QString &backupFile,
                                bool differential, BackupSetHeader *written = nullptr);

    // Writes the database image of set `position` into `imageFile` (a full set;
    // or for a differential set, applied on top of the image already there,
    // which must come from the set's base full set).
    static BackupOutcome writeImage(const QString &backupFile, int position, const QString &imageFile,
                                    const QString &baseGuidOfImage = QString(), BackupSetHeader *applied = nullptr);

    // Checks `imageFile` and replaces the contents of `databaseFile` with it in
    // one transaction (or moves it into place when there is no database yet).
    // The image is removed afterwards.
    static BackupOutcome putInPlace(const QString &imageFile, const QString &databaseFile);
};

} // namespace sql
