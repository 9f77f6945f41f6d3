/*
 * Stores backups of SQLite databases as sets in one file and turns them back into databases. The
 * file is a 16-byte mark followed by sets, each a start record, page data and a JSON header.
 * backup reads the pages through a Snapshot and appends them through a SetWriter, either whole or
 * as the pages that differ from the last full set. writeImage rebuilds an image from a full set
 * and, in a later call, lays a differential set over it; putInPlace checks the image and makes it
 * the database. The start record is completed last, which is how scan tells a finished set.
 */
#include "BackupSet.h"
#include "WriteGate.h"

#include "SqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <array>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace sql {

namespace {

constexpr char FileMark[16] = {'H', 'A', 'L', 'V', 'B', 'A', 'K', '1', 0, 0, 0, 0, 0, 0, 0, 0};
// The start record's mark tells how the set's checksum is made: sets written
// before hold one chain over the data's 8-byte words, sets now eight chains
// side by side (see Checksum).
constexpr char SetMarkWords[8] = {'H', 'B', 'S', 'E', 'T', '1', 0, 0};
// The mark written for new sets. It has to agree with the kind SetWriter sums with, since a reader
// picks its checksum by it.
constexpr char SetMarkLanes[8] = {'H', 'B', 'S', 'E', 'T', '2', 0, 0};
// Four 8-byte fields: the mark, the length of the data, the length of the JSON header and the
// checksum of the data. For a first set with 8192 bytes of data and a 300-byte header, the record
// starts at 16, the data at 48, the JSON at 8240 and a next set at 8540.
constexpr qint64 StartRecordSize = 32;
// Pages read and written at a time: few enough that a chunk read is still in
// the processor's cache when it is summed and written.
constexpr qint64 ChunkPages = 64;

// A fast 64-bit checksum over whole 8-byte words (pages and page numbers
// are). Each word is mixed into its chain by a multiply and a shift; the
// Lanes kind deals the words to eight chains in turn, so that the processor
// mixes eight at once instead of waiting on one chain's multiplies, and folds
// the chains together at the end.
class Checksum
{
public:
    explicit Checksum(BackupSetHeader::ChecksumKind kind) : m_kind(kind) { m_h.fill(Seed); }

    // The sum does not depend on how the data is split into calls, as long as each call brings
    // whole words: m_next remembers the chain whose turn it is. This is needed because a
    // differential record is written in two calls, while the restore sums up to 64 records in one.
    void update(const char *data, qint64 size)
    {
        qint64 i = 0;
        if (m_kind == BackupSetHeader::Words) {
            for (; i + 8 <= size; i += 8)
                mix(m_h[0], word(data + i));
        } else {
            // Brings the turn back to chain 0, where the block loop has to start. After an 8-byte
            // page number m_next is 1, so the first seven words of a 4096-byte page go to chains 1
            // to 7; 63 blocks of eight follow, and the one word left goes to chain 0.
            for (; i + 8 <= size && m_next != 0; i += 8)
                mixNext(word(data + i));
            for (; i + 8 * Lanes <= size; i += 8 * Lanes)
                for (int k = 0; k < Lanes; ++k)
                    mix(m_h[k], word(data + i + 8 * k));
            for (; i + 8 <= size; i += 8)
                mixNext(word(data + i));
        }
        for (; i < size; ++i)
            m_h[m_next] = (m_h[m_next] ^ quint8(data[i])) * 0x100000001B3ULL;
    }
    quint64 value() const
    {
        if (m_kind == BackupSetHeader::Words)
            return m_h[0];
        // Folds into a local value in chain order and leaves the chains as they are, so the sum
        // can be asked for more than once, as backup does.
        quint64 v = Seed;
        for (const quint64 h : m_h)
            mix(v, h);
        return v;
    }

private:
    static constexpr int Lanes = 8;
    static constexpr quint64 Seed = 0xCBF29CE484222325ULL;

    static quint64 word(const char *p)
    {
        // Copied because the address need not be aligned to eight bytes.
        quint64 w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static void mix(quint64 &h, quint64 w)
    {
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    void mixNext(quint64 w)
    {
        mix(m_h[m_next], w);
        m_next = (m_next + 1) % Lanes;
    }

    BackupSetHeader::ChecksumKind m_kind;
    std::array<quint64, Lanes> m_h;
    int m_next = 0;
};

// Numbers go into the file in the machine's own byte order, and getU64 reads them back the same
// way.
void putU64(char *p, quint64 v)
{
    std::memcpy(p, &v, 8);
}
quint64 getU64(const char *p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}

// A write of the backup file failed with the system's `error` (errno right
// after the write).
BackupOutcome writeFailed(int error)
{
    BackupOutcome o = BackupOutcome::io(
        QStringLiteral("Cannot write the backup file: %1.").arg(QString::fromLocal8Bit(std::strerror(error))));
    // A quota or a file size limit counts as a full disk too.
    o.diskFull = error == ENOSPC || error == EDQUOT || error == EFBIG;
    return o;
}

bool syncFile(QFile &f)
{
    // flush hands Qt's buffer to the system and fsync has the system write it to the disk; without
    // the first, fsync would miss the bytes still in the buffer.
    return f.flush() && ::fsync(f.handle()) == 0;
}

QString sqliteMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool execSimple(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

qint64 pragmaValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// The log and journal have to go with the database: one left behind could be replayed into a later
// database of the same name.
void removeDatabaseFiles(const QString &file)
{
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(file + QStringLiteral("-journal"));
    QFile::remove(file);
}

QJsonObject headerJson(const BackupSetHeader &h)
{
    QJsonObject o;
    o[QStringLiteral("BackupType")] = h.backupType;
    o[QStringLiteral("BackupName")] = h.backupName;
    o[QStringLiteral("DatabaseName")] = h.databaseName;
    o[QStringLiteral("MachineName")] = h.machineName;
    o[QStringLiteral("BackupStartDate")] = h.startDate.toString(Qt::ISODateWithMs);
    o[QStringLiteral("BackupFinishDate")] = h.finishDate.toString(Qt::ISODateWithMs);
    o[QStringLiteral("PageSize")] = h.pageSize;
    o[QStringLiteral("PageCount")] = double(h.pageCount);
    o[QStringLiteral("StoredPages")] = double(h.storedPages);
    o[QStringLiteral("BackupSetGUID")] = h.setGuid;
    o[QStringLiteral("DifferentialBaseGUID")] = h.baseGuid;
    return o;
}

bool headerFromJson(const QByteArray &json, BackupSetHeader *h)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    h->backupType = o.value(QStringLiteral("BackupType")).toInt();
    h->backupName = o.value(QStringLiteral("BackupName")).toString();
    h->databaseName = o.value(QStringLiteral("DatabaseName")).toString();
    h->machineName = o.value(QStringLiteral("MachineName")).toString();
    h->startDate = QDateTime::fromString(o.value(QStringLiteral("BackupStartDate")).toString(), Qt::ISODateWithMs);
    h->finishDate = QDateTime::fromString(o.value(QStringLiteral("BackupFinishDate")).toString(), Qt::ISODateWithMs);
    h->pageSize = o.value(QStringLiteral("PageSize")).toInt();
    h->pageCount = qint64(o.value(QStringLiteral("PageCount")).toDouble());
    h->storedPages = qint64(o.value(QStringLiteral("StoredPages")).toDouble());
    h->setGuid = o.value(QStringLiteral("BackupSetGUID")).toString();
    h->baseGuid = o.value(QStringLiteral("DifferentialBaseGUID")).toString();
    // A missing key reads as 0 or as empty text, so a header without a page size or a set GUID is
    // turned down here. The position, data offset, data length and checksum are not in the JSON;
    // scan fills them in.
    const bool typeOk = h->backupType == BackupSetHeader::Full || h->backupType == BackupSetHeader::Differential;
    return typeOk && h->pageSize >= 512 && h->pageCount >= 0 && !h->setGuid.isEmpty();
}

// Reads the complete sets of an open backup file; `validEnd` is where the last
// complete set ends (a set cut short after it is not listed).
BackupOutcome scan(QFile &f, QVector<BackupSetHeader> *sets, qint64 *validEnd)
{
    // A set's end is known only from the lengths in its start record, so the walk goes set by set
    // and stops at the first that is not complete. That is no error: the sets before it stay
    // usable, and *validEnd tells the next backup where to write.
    sets->clear();
    f.seek(0);
    char mark[16];
    if (f.read(mark, 16) != 16 || std::memcmp(mark, FileMark, 16) != 0)
        return BackupOutcome::refused(QStringLiteral("The file '%1' is not a backup file of this server.")
                                          .arg(QDir::toNativeSeparators(f.fileName())));
    const qint64 size = f.size();
    qint64 pos = 16;
    while (pos + StartRecordSize <= size) {
        char rec[StartRecordSize];
        f.seek(pos);
        if (f.read(rec, StartRecordSize) != StartRecordSize)
            break;
        BackupSetHeader h;
        if (std::memcmp(rec, SetMarkLanes, 8) == 0)
            h.checksumKind = BackupSetHeader::Lanes;
        else if (std::memcmp(rec, SetMarkWords, 8) == 0)
            h.checksumKind = BackupSetHeader::Words;
        else
            break;
        const qint64 dataBytes = qint64(getU64(rec + 8));
        const qint64 headerBytes = qint64(getU64(rec + 16));
        // A header length of 0 is what a backup that stopped before its last write leaves, since
        // the record first goes out with its lengths at zero.
        if (headerBytes <= 0 || dataBytes < 0 || pos + StartRecordSize + dataBytes + headerBytes > size)
            break;
        f.seek(pos + StartRecordSize + dataBytes);
        if (!headerFromJson(f.read(headerBytes), &h))
            break;
        h.position = sets->size() + 1;
        h.dataOffset = pos + StartRecordSize;
        h.dataBytes = dataBytes;
        h.checksum = getU64(rec + 24);
        sets->append(h);
        pos += StartRecordSize + dataBytes + headerBytes;
    }
    *validEnd = pos;
    return {};
}

// A consistent view of a database file's pages. The database is checkpointed
// and a read transaction is held while the file is empty of pending log
// frames: the file itself then cannot change until the transaction ends.
// When writers keep the log busy, the engine's online backup makes a private
// copy to read instead.
class Snapshot
{
public:
    ~Snapshot() { close(); }

    // Success leaves a read transaction open until close. file() then names either the database or
    // its private copy, so the pages have to be read from there and not from the path passed in.
    BackupOutcome open(const QString &databaseFile, const QString &scratchFolder)
    {
        if (!QFileInfo(databaseFile).isFile())
            return BackupOutcome::refused(
                QStringLiteral("The database file '%1' does not exist.").arg(QDir::toNativeSeparators(databaseFile)));
        if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return BackupOutcome::io(QStringLiteral("Cannot open the database: %1").arg(sqliteMessage(m_db)));
        // A long reader keeps the checkpoint from finishing: wait briefly, then copy instead.
        sqlite3_busy_timeout(m_db, 300);
        m_file = databaseFile;
        for (int attempt = 0; attempt < 4; ++attempt) {
            execSimple(m_db, "PRAGMA wal_checkpoint(TRUNCATE)");
            // BEGIN alone takes no lock in SQLite; the first read fixes what the transaction sees,
            // so a query follows it. The log is tested only after that, as a writer may have added
            // frames between the checkpoint and the read.
            if (!execSimple(m_db, "BEGIN") || !execSimple(m_db, "SELECT count(*) FROM sqlite_master")) {
                execSimple(m_db, "ROLLBACK");
                continue;
            }
            if (logIsEmpty())
                return readSizes();
            execSimple(m_db, "COMMIT");
            QThread::msleep(20);
        }
        return privateCopy(scratchFolder);
    }

    QString file() const { return m_file; }
    int pageSize() const { return m_pageSize; }
    qint64 pageCount() const { return m_pageCount; }

    // Runs from backup once the pages are copied and again from the destructor, so a second call
    // must find nothing to do. The handle is closed before the copy's files are removed.
    void close()
    {
        if (m_db) {
            execSimple(m_db, "COMMIT");
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        if (!m_copy.isEmpty())
            removeDatabaseFiles(m_copy);
        m_copy.clear();
    }

private:
    bool logIsEmpty() const
    {
        const QFileInfo wal(m_file + QStringLiteral("-wal"));
        return !wal.exists() || wal.size() == 0;
    }

    BackupOutcome readSizes()
    {
        m_pageSize = int(pragmaValue(m_db, "PRAGMA page_size"));
        m_pageCount = pragmaValue(m_db, "PRAGMA page_count");
        if (m_pageSize < 512 || m_pageCount < 0)
            return BackupOutcome::io(QStringLiteral("Cannot read the database: %1").arg(sqliteMessage(m_db)));
        // The pages are read straight from the file, so it has to hold at least as many as SQLite
        // counts.
        if (QFileInfo(m_file).size() < m_pageCount * m_pageSize)
            return BackupOutcome::io(QStringLiteral("The database file is shorter than its page count."));
        return {};
    }

    // The online backup reads through SQLite and so takes in the frames still in the log. m_copy
    // is set before anything is created, so that close also removes a copy that failed half way.
    BackupOutcome privateCopy(const QString &scratchFolder)
    {
        m_copy = QDir(scratchFolder)
                     .filePath(QStringLiteral("snapshot-%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128)));
        sqlite3 *dest = nullptr;
        if (sqlite3_open_v2(m_copy.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            const QString msg = sqliteMessage(dest);
            sqlite3_close_v2(dest);
            return BackupOutcome::io(QStringLiteral("Cannot make the snapshot copy: %1").arg(msg));
        }
        sqlite3_backup *b = sqlite3_backup_init(dest, "main", m_db, "main");
        int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
        if (b)
            sqlite3_backup_finish(b);
        const QString msg = sqliteMessage(dest);
        // The copy of a database in WAL mode carries that mode in its header; leaving it keeps all
        // the pages in the one file that is read.
        execSimple(dest, "PRAGMA journal_mode=DELETE");
        sqlite3_close_v2(dest);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        if (rc != SQLITE_DONE) {
            BackupOutcome o = BackupOutcome::io(QStringLiteral("Cannot make the snapshot copy: %1").arg(msg));
            // The low byte holds SQLite's primary code, so an extended code for a full disk is
            // recognised as well.
            o.diskFull = (rc & 0xff) == SQLITE_FULL;
            return o;
        }
        m_file = m_copy;
        if (sqlite3_open_v2(m_file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return BackupOutcome::io(QStringLiteral("Cannot read the snapshot copy: %1").arg(sqliteMessage(m_db)));
        execSimple(m_db, "BEGIN");
        execSimple(m_db, "SELECT count(*) FROM sqlite_master");
        return readSizes();
    }

    sqlite3 *m_db = nullptr;
    QString m_file;
    QString m_copy;
    int m_pageSize = 0;
    qint64 m_pageCount = 0;
};

// Writes one set's data; returns the bytes written through *dataBytes.
class SetWriter
{
public:
    explicit SetWriter(QFile &out) : m_out(out) {}

    bool write(const char *data, qint64 size)
    {
        m_sum.update(data, size);
        m_bytes += size;
        return m_out.write(data, size) == size;
    }
    qint64 bytes() const { return m_bytes; }
    quint64 checksum() const { return m_sum.value(); }

private:
    QFile &m_out;
    Checksum m_sum{BackupSetHeader::Lanes};
    qint64 m_bytes = 0;
};

// Stores the pages in order and without numbers: page n lies at (n - 1) * page size in the data,
// which copyChangedPages relies on to find a page of the base.
BackupOutcome copyFullSet(QFile &db, const Snapshot &snap, SetWriter &w, qint64 *stored)
{
    const qint64 chunkBytes = ChunkPages * snap.pageSize();
    QByteArray buf(chunkBytes, Qt::Uninitialized);
    qint64 left = snap.pageCount() * snap.pageSize();
    while (left > 0) {
        const qint64 n = std::min(left, chunkBytes);
        if (db.read(buf.data(), n) != n)
            return BackupOutcome::io(QStringLiteral("Cannot read the database file: %1").arg(db.errorString()));
        if (!w.write(buf.constData(), n))
            return writeFailed(errno);
        left -= n;
    }
    *stored = snap.pageCount();
    return {};
}

// Compares the database with its base chunk by chunk and stores each changed or new page as an
// 8-byte page number and the page. Pages dropped since the base are not recorded; the page count
// in the header tells the restore where to cut.
BackupOutcome copyChangedPages(QFile &db, QFile &bak, const BackupSetHeader &base, const Snapshot &snap, SetWriter &w,
                               qint64 *stored)
{
    const int ps = snap.pageSize();
    const qint64 chunkBytes = ChunkPages * ps;
    QByteArray cur(chunkBytes, Qt::Uninitialized);
    QByteArray old(chunkBytes, Qt::Uninitialized);
    QByteArray pageNo(8, '\0');
    QList<QByteArray> pending;
    *stored = 0;
    for (qint64 first = 1; first <= snap.pageCount(); first += ChunkPages) {
        const qint64 pages = std::min<qint64>(ChunkPages, snap.pageCount() - first + 1);
        if (db.read(cur.data(), pages * ps) != pages * ps)
            return BackupOutcome::io(QStringLiteral("Cannot read the database file: %1").arg(db.errorString()));
        // How many pages of this chunk the base has. With a base of 100 pages and a database of
        // 150, the chunk from page 65 has 64 pages, of which 36 are compared and 28 stored as new;
        // for the chunk from page 129 the difference is -28 and is clamped to 0.
        const qint64 basePages = std::clamp<qint64>(base.pageCount - first + 1, 0, pages);
        if (basePages > 0) {
            bak.seek(base.dataOffset + (first - 1) * ps);
            if (bak.read(old.data(), basePages * ps) != basePages * ps)
                return BackupOutcome::io(QStringLiteral("Cannot read the full backup set."));
        }
        // The base is read and the new set written through one file object with one position, so
        // it goes back to the end before the chunk's first write.
        bak.seek(bak.size());
        for (qint64 i = 0; i < pages; ++i) {
            const char *page = cur.constData() + i * ps;
            if (i < basePages && std::memcmp(page, old.constData() + i * ps, ps) == 0)
                continue;
            putU64(pageNo.data(), quint64(first + i));
            if (!w.write(pageNo.constData(), 8) || !w.write(page, ps))
                return writeFailed(errno);
            ++*stored;
        }
    }
    return {};
}

// The last full set of the file, the base of a new differential set.
const BackupSetHeader *lastFullSet(const QVector<BackupSetHeader> &sets)
{
    // A differential set builds on a full set and never on another differential, so a restore
    // needs two sets at most. The result points into `sets`, which must not change while it is
    // used.
    for (auto it = sets.crbegin(); it != sets.crend(); ++it)
        if (it->backupType == BackupSetHeader::Full)
            return &*it;
    return nullptr;
}

BackupOutcome openBackupForAppend(QFile &bak, QVector<BackupSetHeader> *sets, qint64 *validEnd)
{
    const bool exists = QFileInfo::exists(bak.fileName());
    if (!bak.open(QIODevice::ReadWrite))
        return BackupOutcome::io(QStringLiteral("Cannot open the backup file '%1': %2")
                                     .arg(QDir::toNativeSeparators(bak.fileName()), bak.errorString()));
    if (!exists || bak.size() == 0) {
        if (bak.write(FileMark, 16) != 16)
            return writeFailed(errno);
        sets->clear();
        *validEnd = 16;
        return {};
    }
    return scan(bak, sets, validEnd);
}

} // namespace

BackupOutcome BackupSetFile::readHeaders(const QString &file, QVector<BackupSetHeader> *sets)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return BackupOutcome::io(
            QStringLiteral("Cannot open backup device '%1'. %2").arg(QDir::toNativeSeparators(file), f.errorString()));
    qint64 end = 0;
    return scan(f, sets, &end);
}

BackupOutcome BackupSetFile::backup(const QString &databaseFile, const QString &databaseName, const QString &backupFile,
                                    bool differential, BackupSetHeader *written)
{
    BackupSetHeader h;
    h.backupType = differential ? BackupSetHeader::Differential : BackupSetHeader::Full;
    h.databaseName = databaseName;
    h.backupName = databaseName + (differential ? QStringLiteral("-Differential") : QStringLiteral("-Full"));
    h.machineName = QSysInfo::machineHostName();
    h.startDate = QDateTime::currentDateTime();
    h.setGuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    QFile bak(backupFile);
    QVector<BackupSetHeader> sets;
    qint64 validEnd = 0;
    if (!QFileInfo::exists(backupFile) && differential)
        return BackupOutcome::refused(
            QStringLiteral("Cannot perform a differential backup: the file '%1' holds no full backup.")
                .arg(QDir::toNativeSeparators(backupFile)));
    // Has to be known before openBackupForAppend creates the file, as undo deletes the file only
    // if this call made it.
    const bool created = !QFileInfo::exists(backupFile);
    // A failed backup leaves the file as it was (and no new file behind).
    auto undo = [&](const BackupOutcome &failure) {
        // A positive validEnd means the file was recognised, and cutting it there keeps its
        // complete sets.
        bak.close();
        if (created)
            QFile::remove(backupFile);
        else if (validEnd > 0)
            QFile::resize(backupFile, validEnd);
        return failure;
    };
    BackupOutcome r = openBackupForAppend(bak, &sets, &validEnd);
    // An existing file that cannot be opened or recognised as a backup file is left alone, without
    // the cut in undo.
    if (!r.ok)
        return created ? undo(r) : r;
    const BackupSetHeader *base = differential ? lastFullSet(sets) : nullptr;
    if (differential && (!base || base->databaseName.compare(databaseName, Qt::CaseInsensitive) != 0))
        return BackupOutcome::refused(QStringLiteral("Cannot perform a differential backup for database '%1': "
                                                     "the backup file holds no full backup of it.")
                                          .arg(databaseName));

    Snapshot snap;
    r = snap.open(databaseFile, QFileInfo(backupFile).absolutePath());
    if (!r.ok)
        return undo(r);
    if (base && base->pageSize != snap.pageSize())
        return BackupOutcome::refused(
            QStringLiteral("Cannot perform a differential backup: the page size changed since the full backup."));
    QFile db(snap.file());
    if (!db.open(QIODevice::ReadOnly))
        return undo(BackupOutcome::io(QStringLiteral("Cannot read the database file: %1").arg(db.errorString())));

    // Cuts off an unfinished set left at the end; its remains could otherwise follow a shorter new
    // set.
    bak.resize(validEnd);
    bak.seek(validEnd);
    char rec[StartRecordSize] = {};
    std::memcpy(rec, SetMarkLanes, 8);
    SetWriter w(bak);
    qint64 stored = 0;
    if (bak.write(rec, StartRecordSize) != StartRecordSize)
        r = writeFailed(errno);
    else if (base)
        r = copyChangedPages(db, bak, *base, snap, w, &stored);
    else
        r = copyFullSet(db, snap, w, &stored);
    h.pageSize = snap.pageSize();
    h.pageCount = snap.pageCount();
    // The pages are copied by now, so the read transaction ends before the slow syncs and holds up
    // checkpoints no longer than needed.
    snap.close();
    if (r.ok) {
        h.storedPages = stored;
        h.baseGuid = base ? base->setGuid : QString();
        h.finishDate = QDateTime::currentDateTime();
        const QByteArray json = QJsonDocument(headerJson(h)).toJson(QJsonDocument::Compact);
        putU64(rec + 8, quint64(w.bytes()));
        putU64(rec + 16, quint64(json.size()));
        putU64(rec + 24, w.checksum());
        // The order is what makes a set count only when it is whole: data and header reach the
        // disk first, then the record with the real lengths is written over the zeros and synced.
        // A stop before that second write leaves a header length of 0, at which scan ends its
        // list.
        const bool ok = bak.write(json) == json.size() && syncFile(bak) && bak.seek(validEnd)
                        && bak.write(rec, StartRecordSize) == StartRecordSize && syncFile(bak);
        if (!ok)
            r = writeFailed(errno);
    }
    if (!r.ok)
        return undo(r);
    h.position = sets.size() + 1;
    h.dataOffset = validEnd + StartRecordSize;
    h.dataBytes = w.bytes();
    h.checksum = w.checksum();
    h.checksumKind = BackupSetHeader::Lanes;
    if (written)
        *written = h;
    return {};
}

namespace {

BackupOutcome damaged()
{
    return BackupOutcome::refused(QStringLiteral("The backup set is damaged (its checksum does not match)."));
}

// The checksum is known only after the last chunk, so the image is already written when damage is
// found; on a failure the caller has to discard it.
BackupOutcome writeFullImage(QFile &bak, const BackupSetHeader &h, QFile &img)
{
    const qint64 chunkBytes = ChunkPages * h.pageSize;
    QByteArray buf(chunkBytes, Qt::Uninitialized);
    Checksum sum(h.checksumKind);
    bak.seek(h.dataOffset);
    for (qint64 left = h.dataBytes; left > 0;) {
        const qint64 n = std::min(left, chunkBytes);
        if (bak.read(buf.data(), n) != n)
            return BackupOutcome::io(QStringLiteral("Cannot read the backup file."));
        sum.update(buf.constData(), n);
        if (img.write(buf.constData(), n) != n)
            return BackupOutcome::io(QStringLiteral("Cannot write the database image: %1").arg(img.errorString()));
        left -= n;
    }
    return sum.value() == h.checksum ? BackupOutcome() : damaged();
}

// Lays the records over the image of the base. With 4096-byte pages a record takes 4104 bytes, and
// page 3 is written at (3 - 1) * 4096 = 8192.
BackupOutcome applyChangedPages(QFile &bak, const BackupSetHeader &h, QFile &img)
{
    const qint64 recordBytes = 8 + h.pageSize;
    if (h.dataBytes % recordBytes != 0)
        return damaged();
    const qint64 perChunk = ChunkPages;
    QByteArray buf(perChunk * recordBytes, Qt::Uninitialized);
    Checksum sum(h.checksumKind);
    bak.seek(h.dataOffset);
    for (qint64 left = h.dataBytes; left > 0;) {
        const qint64 n = std::min(left, perChunk * recordBytes);
        if (bak.read(buf.data(), n) != n)
            return BackupOutcome::io(QStringLiteral("Cannot read the backup file."));
        sum.update(buf.constData(), n);
        for (qint64 off = 0; off < n; off += recordBytes) {
            const qint64 pageNo = qint64(getU64(buf.constData() + off));
            // Tested before the write, as the checksum comes too late to stop a wrong number from
            // sending the page outside the image.
            if (pageNo < 1 || pageNo > h.pageCount)
                return damaged();
            if (!img.seek((pageNo - 1) * h.pageSize) || img.write(buf.constData() + off + 8, h.pageSize) != h.pageSize)
                return BackupOutcome::io(QStringLiteral("Cannot write the database image: %1").arg(img.errorString()));
        }
        left -= n;
    }
    if (sum.value() != h.checksum)
        return damaged();
    // The database may have shrunk since the base: if it went from 100 pages to 80, the last 20
    // are cut off here.
    return img.resize(h.pageCount * h.pageSize) ? BackupOutcome()
                                                : BackupOutcome::io(QStringLiteral("Cannot size the database image."));
}

} // namespace

BackupOutcome BackupSetFile::writeImage(const QString &backupFile, int position, const QString &imageFile,
                                        const QString &baseGuidOfImage, BackupSetHeader *applied)
{
    QFile bak(backupFile);
    if (!bak.open(QIODevice::ReadOnly))
        return BackupOutcome::io(QStringLiteral("Cannot open backup device '%1'. %2")
                                     .arg(QDir::toNativeSeparators(backupFile), bak.errorString()));
    QVector<BackupSetHeader> sets;
    qint64 end = 0;
    BackupOutcome r = scan(bak, &sets, &end);
    if (!r.ok)
        return r;
    if (position < 1 || position > sets.size())
        return BackupOutcome::refused(QStringLiteral("The backup file holds no backup set number %1.").arg(position));
    const BackupSetHeader &h = sets[position - 1];
    const bool diff = h.backupType == BackupSetHeader::Differential;
    // The pages of a differential set make sense only over the full set they were compared with,
    // so the GUIDs have to be equal; an empty one means that no base has been restored.
    if (diff && (baseGuidOfImage.isEmpty() || baseGuidOfImage != h.baseGuid))
        return BackupOutcome::refused(QStringLiteral("This differential backup cannot be restored because the database "
                                                     "has not been restored to the correct earlier state."));
    QFile img(imageFile);
    // A differential set needs the present contents of the image, so only a full one truncates it.
    if (!img.open(diff ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Truncate))
        return BackupOutcome::io(QStringLiteral("Cannot write the database image: %1").arg(img.errorString()));
    r = diff ? applyChangedPages(bak, h, img) : writeFullImage(bak, h, img);
    if (r.ok && !syncFile(img))
        r = BackupOutcome::io(QStringLiteral("Cannot write the database image: %1").arg(img.errorString()));
    if (r.ok && applied)
        *applied = h;
    return r;
}

// Takes over the image: on each way out it has been renamed into place or its removal has been
// tried, so the caller must not use it again.
BackupOutcome BackupSetFile::putInPlace(const QString &imageFile, const QString &databaseFile)
{
    sqlite3 *src = nullptr;
    if (sqlite3_open_v2(imageFile.toUtf8().constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString msg = sqliteMessage(src);
        sqlite3_close_v2(src);
        removeDatabaseFiles(imageFile);
        return BackupOutcome::io(QStringLiteral("Cannot open the restored image: %1").arg(msg));
    }
    // The check reads the indexes, whose text columns use the engine's collation.
    registerFunctions(src);
    sqlite3_stmt *st = nullptr;
    QString check;
    // A sound database answers with the single row "ok", so the first row is enough; otherwise it
    // describes a problem and goes into the message.
    if (sqlite3_prepare_v2(src, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        check = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    else
        check = sqliteMessage(src);
    sqlite3_finalize(st);
    if (check != QLatin1String("ok")) {
        sqlite3_close_v2(src);
        removeDatabaseFiles(imageFile);
        return BackupOutcome::refused(QStringLiteral("The restored database fails its check: %1").arg(check));
    }
    if (!QFileInfo::exists(databaseFile)) {
        // The log has to be merged into the main file before the move, since that file alone is
        // renamed.
        execSimple(src, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close_v2(src);
        QFile::remove(imageFile + QStringLiteral("-wal"));
        QFile::remove(imageFile + QStringLiteral("-shm"));
        if (!QFile::rename(imageFile, databaseFile)) {
            removeDatabaseFiles(imageFile);
            return BackupOutcome::io(QStringLiteral("Cannot move the restored database into place."));
        }
        return {};
    }
    // The database is written anew in place, and may end shorter: its
    // gate is told, so that it does not take that for the file cut short.
    if (const std::shared_ptr<WriteGate> gate = WriteGate::find(databaseFile))
        gate->rewritingInPlace();
    // An existing database is overwritten through SQLite and not by a rename, so that other
    // connections keep the file they have open and find the new contents in it.
    sqlite3 *dest = nullptr;
    BackupOutcome r;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        r = BackupOutcome::io(QStringLiteral("Cannot open the database: %1").arg(sqliteMessage(dest)));
    } else {
        sqlite3_busy_timeout(dest, 10000);
        sqlite3_backup *b = sqlite3_backup_init(dest, "main", src, "main");
        const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
        const int finish = b ? sqlite3_backup_finish(b) : SQLITE_ERROR;
        if (rc != SQLITE_DONE || finish != SQLITE_OK)
            r = BackupOutcome::io(QStringLiteral("Cannot replace the database: %1").arg(sqliteMessage(dest)));
    }
    sqlite3_close_v2(dest);
    sqlite3_close_v2(src);
    removeDatabaseFiles(imageFile);
    return r;
}

} // namespace sql
