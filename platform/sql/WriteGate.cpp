// The gate writes pass while the database file's integrity is checked, and
// the watch on the files a save rests on.
#include "WriteGate.h"
#include "PerFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <sys/stat.h>

namespace sql {

namespace {

// The table is built on the first call, so a gate can be asked for while other static objects are
// still being set up. The language starts it once even when several threads call together.
PerFile<WriteGate> &gates()
{
    static PerFile<WriteGate> all;
    return all;
}

// Process-wide and atomic: faultText() reads it without any gate's lock, also from lose(), which
// holds one at that moment.
std::atomic<bool> arabicTexts{false};

bool statPath(const QByteArray &path, struct stat *st)
{
    return ::stat(path.constData(), st) == 0;
}

} // namespace

std::shared_ptr<WriteGate> WriteGate::forFile(const QString &file)
{
    std::shared_ptr<WriteGate> gate = gates().get(file);
    gate->identify(file);
    return gate;
}

std::shared_ptr<WriteGate> WriteGate::find(const QString &file)
{
    return gates().find(file);
}

// What is known is never taken again: a later forFile() on a replaced file leaves the old identity
// standing, so check() sees the difference instead of adopting the newcomer. A database file that
// did not exist yet is picked up by a later call.
void WriteGate::identify(const QString &file)
{
    std::lock_guard lock(m_mutex);
    if (m_file.isEmpty())
        m_file = QFileInfo(file).absoluteFilePath();
    const QByteArray path = QFile::encodeName(m_file);
    struct stat st
    {};
    if (!m_database.known && statPath(path, &st)) {
        m_database = {st.st_dev, st.st_ino, true};
        m_largestSize = st.st_size;
    }
    if (!m_log.known && statPath(path + "-wal", &st))
        m_log = {st.st_dev, st.st_ino, true};
    if (!m_sharedMemory.known && statPath(path + "-shm", &st))
        m_sharedMemory = {st.st_dev, st.st_ino, true};
}

// Only an open gate starts checking; a refused one stays refused, since neither this nor open()
// leads out of that state. Writes already admitted are not waited for.
void WriteGate::hold()
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::Open)
        m_state = State::Checking;
}

void WriteGate::open()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Checking)
            m_state = State::Open;
    }
    m_changed.notify_all();
}

void WriteGate::refuse(const QString &why)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_fault != Fault::None)
            return; // the file's loss is what a write is told
        m_state = State::Refused;
        m_why = why;
    }
    m_changed.notify_all();
}

bool WriteGate::admit(QString *why) const
{
    std::unique_lock lock(m_mutex);
    if (m_state == State::Checking && m_onWait) {
        // Taken out under the lock, so only one writer runs it. The lock is let go for the call
        // because the handler may itself reach open() or refuse(), which need the same mutex; the
        // wait below then tests the state afresh.
        const std::function<void()> wanted = std::move(m_onWait);
        m_onWait = nullptr;
        lock.unlock();
        wanted();
        lock.lock();
    }
    m_changed.wait(lock, [this] { return m_state != State::Checking; });
    if (m_state == State::Open)
        return true;
    if (why)
        *why = m_why;
    return false;
}

WriteGate::State WriteGate::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

WriteGate::Fault WriteGate::check() const
{
    QByteArray database;
    // The largest size seen before this look's own: the file grows while
    // others look, so only a size below what was seen before this look
    // began is a cut.
    qint64 seenBefore = -1;
    {
        std::lock_guard lock(m_mutex);
        if (!m_database.known)
            return Fault::None;
        database = QFile::encodeName(m_file);
        seenBefore = m_largestSize;
    }
    const QByteArray log = database + "-wal";
    const QByteArray sharedMemory = database + "-shm";
    struct stat db
    {};
    struct stat wal
    {};
    const bool dbThere = statPath(database, &db);
    const bool walThere = statPath(log, &wal);
    struct stat shm
    {};
    // The stats above ran unlocked, so the shared fields may have moved on since the first lock.
    // The order of the tests decides the fault told: with both database and log gone it is
    // DatabaseGone.
    std::lock_guard lock(m_mutex);
    if (!dbThere || !m_database.matches(db.st_dev, db.st_ino))
        return Fault::DatabaseGone;
    // The log is made by the first connection that opens the file in its
    // mode, and stays while one is open: the first one seen is the file's.
    if (!m_log.known && walThere)
        m_log = {wal.st_dev, wal.st_ino, true};
    if (m_log.known && (!walThere || !m_log.matches(wal.st_dev, wal.st_ino)))
        return Fault::LogGone;
    if (!m_sharedMemory.known && statPath(sharedMemory, &shm))
        m_sharedMemory = {shm.st_dev, shm.st_ino, true};
    // Both values count, since rewritingInPlace() may have come between the two locks. Removal and
    // replacement are still noticed above.
    if (m_largestSize < 0 || seenBefore < 0)
        return Fault::None; // not watched (a restore rewrote it)
    // Say two looks begin at 8192 and the file grows to 12288. The one that saw 12288 stores it
    // first; the other still holds 8192, compares it with its own 8192 and finds no cut, and the
    // maximum below keeps 12288.
    if (db.st_size < seenBefore)
        return Fault::DatabaseCut;
    m_largestSize = std::max<qint64>(m_largestSize, db.st_size);
    return Fault::None;
}

bool WriteGate::lose(Fault fault)
{
    if (fault == Fault::None)
        return false;
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        // The first fault stands: a second caller gets false, and neither the text nor the handler
        // is used again.
        if (m_fault != Fault::None)
            return false;
        m_fault = fault;
        m_state = State::Refused;
        // The text is fixed here in the language of the moment; a later useArabic() does not
        // change it.
        m_why = faultText(fault);
        handler = m_onLost;
    }
    m_changed.notify_all();
    // Called without the lock, so the handler may ask the gate about its fault or files.
    if (handler)
        handler();
    return true;
}

bool WriteGate::lostNow()
{
    if (!lost())
        lose(check());
    // Asked again rather than taken from lose(), which answers false when another thread lost the
    // gate first.
    return lost();
}

bool WriteGate::lost() const
{
    return fault() != Fault::None;
}

WriteGate::Fault WriteGate::fault() const
{
    std::lock_guard lock(m_mutex);
    return m_fault;
}

QString WriteGate::lostWhy() const
{
    std::lock_guard lock(m_mutex);
    // m_why also holds the text of refuse(), which is not a loss, so the fault decides.
    return m_fault == Fault::None ? QString() : m_why;
}

void WriteGate::onWait(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_onWait = std::move(handler);
}

void WriteGate::onLost(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_onLost = std::move(handler);
}

void WriteGate::rewritingInPlace()
{
    std::lock_guard lock(m_mutex);
    m_largestSize = -1;
}

QString WriteGate::databaseFile() const
{
    std::lock_guard lock(m_mutex);
    return m_file;
}

bool WriteGate::isOwn(const QString &path, const Identity &identity) const
{
    struct stat st
    {};
    if (!statPath(QFile::encodeName(path), &st))
        return false;
    // The identity is a reference to a field check() may fill in, so it is read only under the
    // lock. One not known yet matches nothing.
    std::lock_guard lock(m_mutex);
    return identity.matches(st.st_dev, st.st_ino);
}

bool WriteGate::isOwnLog(const QString &path) const
{
    return isOwn(path, m_log);
}

bool WriteGate::isOwnSharedMemory(const QString &path) const
{
    return isOwn(path, m_sharedMemory);
}

WriteGate::Texts WriteGate::faultTexts(Fault fault)
{
    switch (fault) {
    case Fault::None:
        break;
    case Fault::DatabaseGone:
        return {QStringLiteral("The database file was removed or replaced: nothing more can be kept"),
                QStringLiteral("حُذف ملف قاعدة البيانات أو استُبدل: لا يمكن حفظ شيء بعد الآن")};
    case Fault::LogGone:
        return {QStringLiteral("The database's log file was removed or replaced: nothing more can be kept"),
                QStringLiteral("حُذف ملف سجل قاعدة البيانات أو استُبدل: لا يمكن حفظ شيء بعد الآن")};
    case Fault::DatabaseCut:
        return {QStringLiteral("The database file was cut short (part of it removed or replaced): nothing more can "
                               "be kept"),
                QStringLiteral("قُصّ ملف قاعدة البيانات (حُذف جزء منه أو استُبدل): لا يمكن حفظ شيء بعد الآن")};
    }
    return {};
}

QString WriteGate::faultText(Fault fault)
{
    const Texts texts = faultTexts(fault);
    return arabicTexts.load() ? texts.arabic : texts.english;
}

void WriteGate::useArabic(bool arabic)
{
    arabicTexts = arabic;
}

bool WriteGate::isFaultText(const QString &text)
{
    // None is left out: its texts are empty, and every text contains an empty one. Both languages
    // are tried because the text may have been made before the language changed.
    for (const Fault f : {Fault::DatabaseGone, Fault::LogGone, Fault::DatabaseCut}) {
        const Texts texts = faultTexts(f);
        if (text.contains(texts.english) || text.contains(texts.arabic))
            return true;
    }
    return false;
}

} // namespace sql
