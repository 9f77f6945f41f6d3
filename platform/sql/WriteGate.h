// Holds back the writes of the connections that share it while the database
// file's integrity is being checked, and refuses them for good when the check
// finds the file damaged. Reads never wait: a server can answer while a long
// check runs in the background, yet nothing is written to a damaged file.
// A gate is kept per database file, so every connection of the process to
// that file (the server's sessions, its own, the schema upgrade's) passes it.
//
// The gate also knows which file it was made for (its device and inode when
// made): a connection asks it, after every commit and before the write is
// answered, whether the path still names that file. Once it does not (the
// file was removed, renamed or replaced while open) the gate is lost: every
// write of every connection is refused from then on, since what they wrote
// would go to a file nobody will open again (or to another one).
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

    // Whether the path of the gate's file still names the file it had when
    // the gate was made (a stat of the path: cheap enough for every commit).
    bool fileAtPath() const;
    // The file was removed, renamed or replaced: every write from now on
    // fails with lostText(); the handler of onLost runs once, on the thread
    // that noticed. True only for the call that lost it.
    bool lose();
    bool lost() const;
    // Runs `handler` (with lostText()) once the gate is lost; replaces the one before.
    void onLost(std::function<void()> handler);

    // What a write is told once the file is lost (the server sets it in
    // its language).
    static QString lostText();
    static void setLostText(const QString &text);

    // The gate of the database file `file`: every write of every connection
    // of the process to that file passes it while the returned gate lives.
    static std::shared_ptr<WriteGate> forFile(const QString &file);
    // The live gate of `file`, nullptr when there is none.
    static std::shared_ptr<WriteGate> find(const QString &file);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    State m_state = State::Open;
    QString m_why;
    bool m_lost = false;
    std::function<void()> m_onLost;
    mutable std::function<void()> m_onWait;
    // The file the gate was made for.
    QString m_file;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_identified = false;
};

} // namespace sql
