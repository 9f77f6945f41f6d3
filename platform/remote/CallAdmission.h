// The calls that run a client's SQL (a method that runs a client's text, a
// provider request), counted from the moment each is admitted until it
// ends, so that one user's statements, or a few users' together, never take
// every thread while logins, saves and small calls wait, nor every place
// while other users' calls wait:
// - one user may have at most `perUser` of them running (over all his
//   sessions), and the server at most `total`;
// - `keptForAdmin` of the total are kept for administrators' calls, and
//   `keptForIdle` of the rest for the first call of a user who has none
//   running; the others are shared among the users who want them: while
//   others run or wait, a user with calls running starts another only
//   below his share of those places (them divided among the users running
//   or waiting), so no user, and no group of users, holds more than its
//   share while others wait;
// - a call past a cap waits in a fair queue (the user with the fewest calls
//   running first, then the one waiting longest) for at most `waitMs`, and
//   runs as soon as a place frees for it; only one that waits past that is
//   refused, with a text in English and Arabic, and runs nothing.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace remote {

class CallAdmission : public std::enable_shared_from_this<CallAdmission>
{
public:
    struct Limits
    {
        int perUser = 4; // 0: no cap
        int total = 16; // 0: no cap
        int keptForAdmin = 2;
        int keptForIdle = 4;
        int waitMs = 5000; // 0: refused at once
    };
    struct Caller
    {
        qint64 user = 0;
        bool administrator = false;
    };
    // Runs `f` after `ms` milliseconds on a thread of the caller's (the
    // waits' ends); none: a call finding no place is refused at once.
    using Scheduler = std::function<void(int ms, std::function<void()> f)>;

    // Made in a shared_ptr: a wait's end finds it only while it lives.
    explicit CallAdmission(Limits limits, Scheduler scheduler = {});
    CallAdmission(const CallAdmission &) = delete;
    CallAdmission &operator=(const CallAdmission &) = delete;

    // Holds its place among the running calls while it lives.
    class Ticket
    {
    public:
        Ticket() = default;
        Ticket(Ticket &&other) noexcept;
        Ticket &operator=(Ticket &&other) noexcept;
        ~Ticket();
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        // Whether the call may run; else refusal() says why.
        bool admitted() const { return m_admitted; }
        const QString &refusal() const { return m_refusal; }

    private:
        friend class CallAdmission;
        void release();
        CallAdmission *m_owner = nullptr;
        Caller m_caller;
        bool m_admitted = false;
        QString m_refusal;
    };
    using Decided = std::function<void(Ticket)>;

    // Admitted at once, or refused at once.
    Ticket admit(Caller caller);
    // Admitted at once when a place is free for the caller; else the call
    // waits in the queue for one, up to waitMs, and is refused then.
    // `decided` gets the ticket once: here, on the thread of the call whose
    // end freed the place, or on the scheduler's.
    void request(Caller caller, Decided decided);

    // The calls of `user` running now, and of everyone; the calls waiting.
    int running(qint64 user) const;
    int running() const;
    int waiting() const;
    const Limits &limits() const { return m_limits; }

    static QString UserRefusal(int perUser);
    static QString TotalRefusal(int total);

private:
    enum class Room { Free, UserFull, ServerFull };
    struct Waiter
    {
        quint64 number = 0;
        Caller caller;
        Decided decided;
    };
    using Decisions = std::vector<std::pair<Decided, Ticket>>;

    // Whether a call of `caller` may start now (mutex held).
    Room roomFor(const Caller &caller) const;
    // The share of the shared places of each user wanting them, `caller` counted.
    int share(const Caller &caller) const;
    Ticket admitted(const Caller &caller);
    Ticket refused(const Caller &caller) const;
    // Admits the waiting calls that now fit, fairest first.
    void admitWaiting(Decisions *decisions);
    void expire(quint64 number);
    void leave(const Caller &caller);
    static void hand(Decisions &decisions);

    const Limits m_limits;
    const Scheduler m_scheduler;
    mutable QMutex m_mutex;
    struct Running
    {
        int calls = 0;
        bool administrator = false; // as his latest call came
    };
    QHash<qint64, Running> m_byUser;
    int m_total = 0;
    int m_ofAdmins = 0;
    std::list<Waiter> m_waiting;
    quint64 m_nextNumber = 1;
};

} // namespace remote
