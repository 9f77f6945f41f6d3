#include "WalKeeper.h"
#include "WriteGate.h"
#include "WriteQueue.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace sql {

WalKeeper::WalKeeper(const QString &databaseFile, const Limits &limits, HeldBack heldBack, LostFileKept lostFileKept)
    : m_file(databaseFile), m_limits(limits), m_heldBack(std::move(heldBack)), m_lostFileKept(std::move(lostFileKept))
{
    openDatabase();
    m_writers = WriteQueue::forFile(m_file);
    m_writers->keeperWatches(true);
    m_writers->setLogLimit(m_file + QStringLiteral("-wal"), m_limits.limitBytes);
    if (m_limits.intervalMs > 0)
        m_thread = std::thread([this] { run(); });
}

WalKeeper::~WalKeeper()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // A copy running on a slow disk stops now; so does a wait for the turn.
    m_stopping = true;
    if (sqlite3 *db = m_opened.load())
        sqlite3_interrupt(db);
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_writers->setLogLimit(QString(), 0);
    m_writers->keeperWatches(false);
    sqlite3_close_v2(m_db);
}

qint64 WalKeeper::logBytes(const QString &databaseFile)
{
    const QFileInfo log(databaseFile + QStringLiteral("-wal"));
    return log.exists() ? log.size() : 0;
}

void WalKeeper::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(m_limits.intervalMs), [this] { return m_stop; })) {
        lock.unlock();
        look();
        lock.lock();
    }
}

bool WalKeeper::openDatabase()
{
    if (m_db)
        return true;
    // Never made here: a file that is gone stays gone.
    // The connection learns that the file keeps a log, and opens it, when it
    // first reads it: read now, so that it holds the log it was started on
    // (and can copy it should the path lose it later). The schema's version
    // is read from the file's header, without parsing the whole schema.
    if (sqlite3_open_v2(m_file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            == SQLITE_OK
        && sqlite3_exec(m_db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_opened = m_db;
        return true;
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    return false;
}

int WalKeeper::checkpoint(int mode, int *frames, int *copied)
{
    // A session's own checkpoint after its commit takes the checkpoint lock
    // for a moment, often under a busy load: tried again for a while.
    const QDeadlineTimer until(m_limits.readersWaitMs);
    for (;;) {
        const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, mode, frames, copied);
        if (rc != SQLITE_BUSY || until.hasExpired())
            return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void WalKeeper::keepLostFile(const WriteGate &gate)
{
    if (m_lostTold && (m_lostLogRemoved || m_kept.fault != WriteGate::Fault::DatabaseGone))
        return;
    m_kept.fault = gate.fault();
    if (m_db && m_kept.fault != WriteGate::Fault::DatabaseCut && !m_kept.heldWhole) {
        // No write is taken any more: the copy waits only for the readers
        // on older snapshots (tried again at the next look).
        int frames = 0;
        int copied = 0;
        sqlite3_busy_timeout(m_db, m_limits.readersWaitMs);
        const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_FULL, &frames, &copied);
        sqlite3_busy_timeout(m_db, 0);
        m_kept.heldWhole = rc == SQLITE_OK && copied == frames;
    }
    if (m_kept.fault == WriteGate::Fault::DatabaseGone && !m_writeBackTried) {
        m_writeBackTried = true;
        m_kept.copy = m_db ? writeBackHeldDatabase(m_db, m_file)
                           : WrittenBack{{}, false, QStringLiteral("the file was not open")};
    }
    // The lost file's log is needed no more once the held file holds it;
    // a cut file's is all that is left of its latest writes.
    if (!m_lostLogRemoved
        && ((m_kept.fault == WriteGate::Fault::DatabaseGone && m_kept.heldWhole)
            || m_kept.fault == WriteGate::Fault::DatabaseCut)) {
        m_kept.logKept = clearLostFilesLog(gate, m_kept.fault == WriteGate::Fault::DatabaseCut);
        m_lostLogRemoved = true;
    }
    const bool kept = m_kept.fault == WriteGate::Fault::DatabaseCut || m_kept.heldWhole || !m_kept.copy.path.isEmpty();
    if (kept && !m_lostTold) {
        m_lostTold = true;
        if (m_lostFileKept)
            m_lostFileKept(m_kept);
    }
}

QString WalKeeper::clearLostFilesLog(const WriteGate &gate, bool keepLog)
{
    // The connections still on the lost files keep them open, by their
    // descriptors, whatever their names.
    QString kept;
    const QString log = gate.logFile();
    if (gate.isOwnLog(log)) {
        if (!keepLog)
            QFile::remove(log);
        else if (const QString beside = keptBesideName(log); QFile::rename(log, beside))
            kept = beside;
    }
    if (!keepLog && gate.isOwnSharedMemory(gate.sharedMemoryFile()))
        QFile::remove(gate.sharedMemoryFile());
    return kept;
}

bool WalKeeper::copyHoldingWriters(bool *keptByReaders)
{
    *keptByReaders = false;
    WriteQueue *writers = m_writers.get();
    if (writers->acquire(
            WriteQueue::TurnTimeoutMs, [this] { return m_stopping.load(); }, nullptr)
        != WriteQueue::Turn::Granted)
        return false;
    // The writers that come meanwhile wait their time in the queue, then are
    // told the disk is too slow.
    writers->leaveNote(WriteQueue::slowDiskText(), WriteQueue::TurnTimeoutMs);
    sqlite3_busy_timeout(m_db, m_limits.readersWaitMs);
    const int rc = m_stopping ? SQLITE_INTERRUPT : checkpoint(SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, 0);
    writers->release();
    *keptByReaders = rc == SQLITE_BUSY;
    return rc == SQLITE_OK;
}

WalKeeper::Look WalKeeper::look()
{
    std::lock_guard<std::mutex> lock(m_lookMutex);
    Look l;
    if (const std::shared_ptr<WriteGate> gate = WriteGate::find(m_file)) {
        if (gate->lostNow()) {
            l.lost = true;
            keepLostFile(*gate);
            return l;
        }
    }
    l.logBytes = logBytes(m_file);
    if (l.logBytes <= m_limits.truncateBytes || !openDatabase()) {
        m_framesLastLook = -1;
        return l;
    }
    // On a disk too slow for the writers (a copy beside them took longer
    // than the keeper waits for readers), or once the log passed its limit,
    // the copy is made with the writers held back: a copy beside them would
    // only let the log grow meanwhile.
    bool truncationKeptByReaders = false;
    if (!m_readersHeld && (m_slowDisk || l.logBytes > m_limits.limitBytes)) {
        l.writersHeld = true;
        QElapsedTimer took;
        took.start();
        l.truncated = copyHoldingWriters(&truncationKeptByReaders);
        m_slowDisk = took.elapsed() > m_limits.readersWaitMs;
        if (l.truncated)
            m_writers->logCopied();
        if (l.truncated) {
            l.copied = true;
            m_framesLastLook = -1;
            return l;
        }
    }
    // Copies what no reader's snapshot holds back; waits for nobody.
    int frames = 0;
    int copied = 0;
    sqlite3_busy_timeout(m_db, 0);
    QElapsedTimer took;
    took.start();
    if (checkpoint(SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) != SQLITE_OK)
        return l; // checkpoints of others kept it off: the next look
    if (frames < 0)
        return l; // the file keeps no log
    // A reader whose snapshot is older than the last look holds the copy
    // back: not a statement of a moment but rows kept standing (or a long
    // query). The log starts over only once no reader is on it, so the
    // count going down tells it did. A log file past its limit from before
    // (the log started over inside it) is held the same way by a reader that
    // keeps it from being truncated, though every frame is copied.
    const bool keptPastLimit = truncationKeptByReaders && copied == frames && l.logBytes > m_limits.limitBytes;
    const bool held =
        m_framesLastLook >= 0 && frames >= m_framesLastLook && (copied < m_framesLastLook || keptPastLimit);
    m_readersHeld = held;
    m_slowDisk = m_slowDisk || took.elapsed() > m_limits.readersWaitMs;
    m_framesLastLook = frames;
    l.copied = copied == frames;
    if (!held && m_slowDisk) {
        // What came meanwhile is copied at the next look, with the writers
        // held back: a truncation now would hold them in SQLite's own wait
        // for as long as that copy takes.
    } else if (!held) {
        // Waits a moment for the writer and the readers on the log; new
        // readers meanwhile read the database alone.
        sqlite3_busy_timeout(m_db, m_limits.readersWaitMs);
        l.truncated = checkpoint(SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
        sqlite3_busy_timeout(m_db, 0);
        if (l.truncated) {
            l.copied = true;
            m_framesLastLook = -1;
            m_writers->logCopied();
        }
    } else if (l.logBytes > m_limits.limitBytes) {
        l.heldBack = true;
        if (m_heldBack)
            m_heldBack(l.logBytes);
    }
    return l;
}

} // namespace sql
