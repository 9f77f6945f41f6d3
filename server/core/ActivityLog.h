// The users' activity as the server sees it: each login, logout, refused
// action and save, with its time and its user, kept twice:
// - a line of the program's log file ("[2026-12-17 10:30:00] [Admin]
//   Activity: Login from 10.0.0.5"), also for a name that no account has;
// - a row of table secLog, which the user-log screen lists and clears, for
//   an event of a known user.
// Both are written in batches by the server's flusher (ActivityLog::Flusher:
// one append to the log a second at most, and the rows within the next
// transaction of the file's shared writer), never by the call that noted
// them: a save only adds to a list in memory and never waits for a write of
// its own log.
//
// secLog keeps one row per user and minute (its key: Log_date, an Integer
// date of the Gregorian calendar, Log_time, an Integer time HHMM, User_id):
// the remarks of one user's minute are joined with "; " up to the column's
// 100 characters. An event repeated by the same name within its minute (the
// rows of one save, a flood of refused logins) is noted once. No remark
// carries a password or a token: the callers note what was done, never what
// was typed.
#pragma once

#include <QString>
#include <QVector>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sql {
class SqlConnection;
}

namespace ActivityLog {

// Notes an event of the user `userName` (`userId` above 0: also a row of
// secLog) at the server clock's present moment.
void Note(qint64 userId, const QString &userName, const QString &remark);

// Appends the lines noted so far to the program's log file in one write.
// False, with *error, when the file cannot be written (the lines are lost).
bool WriteLines(QString *error);
// Writes the rows noted so far into `db` in one write transaction (a
// savepoint of one the connection holds, as the file's shared writer does).
// False, with *error, when SQLite refuses them; the rows are then kept for
// the next try.
bool WritePending(sql::SqlConnection &db, QString *error);
// The rows noted and not yet written.
int Pending();
// At most this many rows, and lines, wait; beyond it the oldest are dropped,
// so a server whose database or log cannot be written never runs out of
// memory.
constexpr int MostPending = 10000;

// Writes the noted lines, and the rows through `writer`, on a thread of its
// own, every `intervalMs` while there are any, and once more when it ends.
// The writer runs the function it is given on a connection of the database
// inside a write transaction (the server's: the file's shared writer,
// SaveBatches, with the saves of the moment) and answers "" once that work
// is kept, else why not.
class Flusher
{
public:
    using Writer = std::function<QString(const std::function<void(sql::SqlConnection &)> &work)>;
    Flusher(Writer writer, int intervalMs);
    ~Flusher();
    Flusher(const Flusher &) = delete;
    Flusher &operator=(const Flusher &) = delete;

private:
    void run();
    void write();

    Writer m_writer;
    int m_intervalMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_failing = false; // the last write failed (and said so)
    std::thread m_thread;
};

} // namespace ActivityLog
