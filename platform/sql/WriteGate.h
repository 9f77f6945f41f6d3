// Holds back the writes of the connections that share it while the database
// file's integrity is being checked, and refuses them for good when the check
// finds the file damaged. Reads never wait: a server can answer while a long
// check runs in the background, yet nothing is written to a damaged file.
// A gate is kept per database file, so every connection of the process to
// that file (the server's sessions, its own, the schema upgrade's) passes it.
//
// The gate also watches the files a save's durability rests on: it knows the
// database file it was made for (device and inode) and its write-ahead log
// (device and inode, once the log is there), and the database file's size,
// which only ever grows while the server writes it (the engine never gives
// pages back; a restore that writes the file anew says so first). A
// connection asks it, just before every commit and again after it and
// before the write is answered, whether they all still hold (fault()). Once
// one does not (either file removed, renamed or replaced, or the database
// file cut short in place) the gate is lost: every write of every connection
// is refused from then on, with the text of that fault, since what they
// wrote would go to a file nobody will open again, to another one, or over a
// file already damaged.
#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>

namespace sql {

class WriteGate
{
public:
    enum class State { Open, Checking, Refused };
    // What happened to the files under the gate.
    enum class Fault {
        None,
        DatabaseGone, // the database file removed, renamed or replaced
        LogGone, // its write-ahead log removed, renamed or replaced
        DatabaseCut, // the database file made shorter than the server wrote it
    };

    // Writes wait from now on until open() or refuse().
    void hold();
    void open();
    // Every write from now on fails with `why`.
    void refuse(const QString &why);
    // Waits while the check runs; true when a write may go on, false and
    // *why when the file was found damaged.
    bool admit(QString *why) const;
    // Runs `handler` once, on the thread of the first write that has to wait
    // for the check's verdict (before it waits): a check that is begun
    // late, once the server answers, begins at once when a write needs it.
    void onWait(std::function<void()> handler);
    State state() const;

    // What the paths of the gate's files show now (two stats: cheap enough
    // for every commit); None while they are the files the gate was made for
    // and the database file is no shorter than it was ever seen.
    Fault check() const;
    // The gate is lost for `fault`: every write from now on fails with
    // faultText(fault); the handler of onLost runs once, on the thread that
    // noticed. True only for the call that lost it.
    bool lose(Fault fault);
    // check(), and lose() on a fault found; true when the gate is lost.
    bool lostNow();
    bool lost() const;
    // The fault the gate was lost for (None while it is not).
    Fault fault() const;
    // What a write is told once the gate is lost ("" while it is not).
    QString lostWhy() const;
    // Runs `handler` once the gate is lost; replaces the one before.
    void onLost(std::function<void()> handler);
    // A restore writes the database file anew in place: the file may be
    // shorter afterwards, so its size is no longer watched under this gate.
    void rewritingInPlace();

    // The files under the gate.
    QString databaseFile() const;
    QString logFile() const { return databaseFile() + QStringLiteral("-wal"); }
    QString sharedMemoryFile() const { return databaseFile() + QStringLiteral("-shm"); }
    // Whether `path` is (device and inode) the log, or the shared-memory file,
    // the gate knew: what may be removed as the lost file's own.
    bool isOwnLog(const QString &path) const;
    bool isOwnSharedMemory(const QString &path) const;

    // What a write is told for `fault`, in English and Arabic; faultText()
    // answers it in the language chosen with useArabic (English unless told).
    struct Texts
    {
        QString english;
        QString arabic;
    };
    static Texts faultTexts(Fault fault);
    static QString faultText(Fault fault);
    static void useArabic(bool arabic);
    // Whether `text` is what a write is told for one of the faults.
    static bool isFaultText(const QString &text);

    // The gate of the database file `file`: every write of every connection
    // of the process to that file passes it while the returned gate lives.
    static std::shared_ptr<WriteGate> forFile(const QString &file);
    // The live gate of `file`, nullptr when there is none.
    static std::shared_ptr<WriteGate> find(const QString &file);

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool known = false;
        bool matches(dev_t d, ino_t i) const { return known && d == device && i == inode; }
    };
    // Takes the identity of the files at `file`'s paths now where it is not
    // known yet.
    void identify(const QString &file);
    bool isOwn(const QString &path, const Identity &identity) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    State m_state = State::Open;
    QString m_why;
    Fault m_fault = Fault::None;
    std::function<void()> m_onLost;
    mutable std::function<void()> m_onWait;
    // The files the gate was made for.
    QString m_file;
    Identity m_database;
    mutable Identity m_log;
    mutable Identity m_sharedMemory;
    // The largest size the database file was seen with; -1: not watched.
    mutable qint64 m_largestSize = 0;
};

} // namespace sql
