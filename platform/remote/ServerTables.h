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
    // Sessions in all, per user and per address (0: no limit), and how long
    // an idle session with and without a user lives.
    void setLimits(int maxSessions, int perUser, int perAddress, qint64 loggedInTimeoutMs, qint64 anonymousTimeoutMs);

    // The session of `token`, marked busy until release(); nullptr when unknown.
    std::shared_ptr<Session> acquire(const QString &token);
    // Whether `token` names a session a user is bound to.
    bool isLoggedIn(const QString &token) const;
    // A new session from `make` for a request from `address`, marked busy
    // until release(). When the address holds as many sessions as one may,
    // its own session idle longest (one without a user first) makes room;
    // when the table is full, the session idle longest that no user is bound
    // to, else the one idle longest of the user who holds the most. nullptr
    // and *why when none can go (each is busy, or every user holds one).
    std::shared_ptr<Session> create(const std::function<std::shared_ptr<Session>()> &make, const QString &address,
                                    QString *why);
    // A request of the session ended; `drop` ends the session too. A session
    // a user is bound to ends his sessions idle longest beyond the number
    // one user may hold.
    void release(const QString &token, bool drop);
    // Ends the sessions idle past their time-out (those no user is bound to
    // have the shorter one); none of them busy.
    void expire();
    // Ends every session.
    void closeAll();
    int size() const;

private:
    struct Entry
    {
        std::shared_ptr<Session> session;
        QString address; // of the request that made it
        qint64 lastUseMs = 0;
        int busy = 0;
    };
    using Map = std::unordered_map<QString, Entry>;
    // The idle session used longest ago among those `pick` takes; end() when none.
    Map::iterator oldestIdle(const std::function<bool(const Entry &)> &pick);

    mutable QMutex m_mutex;
    Map m_sessions;
    int m_maxSessions = 0;
    int m_maxPerUser = 0;
    int m_maxPerAddress = 0;
    qint64 m_loggedInTimeoutMs = 0;
    qint64 m_anonymousTimeoutMs = 0;
};

} // namespace remote
