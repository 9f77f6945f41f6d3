// Two tables the server's threads share: the count of open connections, in
// all and per peer address, which refuses a connection beyond its limits;
// and the HTTP sessions by token, with their idle time, the time-outs that
// end them and the cap on their number.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>

namespace remote {

class Session;

class ConnectionCounter
{
public:
    void setLimits(int total, int perAddress);
    // Counts a connection from `address`; false, *why and nothing counted
    // when either limit is reached.
    bool add(const QString &address, QString *why);
    void remove(const QString &address);
    int total() const;

private:
    mutable QMutex m_mutex;
    int m_total = 0;
    int m_maxTotal = 0;
    int m_maxPerAddress = 0;
    QHash<QString, int> m_perAddress;
};

class HttpSessionTable
{
public:
    void setLimits(int maxSessions, qint64 loggedInTimeoutMs, qint64 anonymousTimeoutMs);

    // The session of `token`, marked busy until release(); nullptr when unknown.
    std::shared_ptr<Session> acquire(const QString &token);
    // Whether `token` names a session a user is bound to.
    bool isLoggedIn(const QString &token) const;
    // A new session from `make`, marked busy until release(). When the table
    // is full, the session idle longest that no user is bound to makes
    // room; nullptr when there is none.
    std::shared_ptr<Session> create(const std::function<std::shared_ptr<Session>()> &make);
    // A request of the session ended; `drop` ends the session too.
    void release(const QString &token, bool drop);
    // Ends the sessions idle past their time-out (those no user is bound to
    // have the shorter one); none of them busy.
    void expire();
    // Ends every session.
    void closeAll();
    int size() const;

private:
    struct Entry {
        std::shared_ptr<Session> session;
        qint64 lastUseMs = 0;
        int busy = 0;
    };

    mutable QMutex m_mutex;
    std::unordered_map<QString, Entry> m_sessions;
    int m_maxSessions = 0;
    qint64 m_loggedInTimeoutMs = 0;
    qint64 m_anonymousTimeoutMs = 0;
};

} // namespace remote
