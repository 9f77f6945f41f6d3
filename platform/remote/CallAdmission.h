// The calls that run a client's SQL (a method that runs a client's text, a
// provider request), counted from the moment each is admitted until it
// ends: one user may have at most `perUser` of them running (over all his
// sessions), and the server at most `total`, so that one user's statements,
// or everyone's, never take every thread while logins, saves and small calls
// wait. A call past either cap is refused at once, with a text in English
// and Arabic, and runs nothing.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace remote {

class CallAdmission
{
public:
    struct Limits
    {
        int perUser = 4; // 0: no cap
        int total = 16; // 0: no cap
    };

    explicit CallAdmission(Limits limits) : m_limits(limits) {}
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
        qint64 m_user = 0;
        bool m_admitted = false;
        QString m_refusal;
    };

    Ticket admit(qint64 user);
    // The calls of `user` running now, and of everyone.
    int running(qint64 user) const;
    int running() const;
    const Limits &limits() const { return m_limits; }

    static QString UserRefusal(int perUser);
    static QString TotalRefusal(int total);

private:
    void leave(qint64 user);

    const Limits m_limits;
    mutable QMutex m_mutex;
    QHash<qint64, int> m_byUser;
    int m_total = 0;
};

} // namespace remote
