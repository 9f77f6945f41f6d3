// Holds back the writes of the connections that share it while the database
// file's integrity is being checked, and refuses them for good when the check
// finds the file damaged. Reads never wait: a server can answer while a long
// check runs in the background, yet nothing is written to a damaged file.
// A gate is kept per database file, so every connection of the process to
// that file (the server's sessions, its own, the schema upgrade's) passes it.
#pragma once

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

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
    State state() const;

    // The gate of the database file `file`: every write of every connection
    // of the process to that file passes it while the returned gate lives.
    static std::shared_ptr<WriteGate> forFile(const QString &file);
    // The live gate of `file`, nullptr when there is none.
    static std::shared_ptr<const WriteGate> find(const QString &file);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    State m_state = State::Open;
    QString m_why;
};

} // namespace sql
