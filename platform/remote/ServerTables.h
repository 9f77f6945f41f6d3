// Two tables the server's threads share: the count of open connections, in
// all, per peer address, per user and per session, which refuses a
// connection beyond its limits and keeps places for known workstations;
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
    struct Limits
    {
        // 0: no limit. Connections in all and from one address.
        int total = 0;
        int perAddress = 0;
        // Connections carrying the requests of one user's sessions, and of one session.
        int perUser = 0;
        int perSession = 0;
        // Of the total, the places only a connection from an address with a
        // good login within knownMs takes, while that address holds fewer
        // than reservedPerAddress connections: so strangers filling the rest
        // never keep a workstation the server knows out.
        int reserved = 0;
        int reservedPerAddress = 8;
        qint64 knownMs = qint64(7) * 24 * 60 * 60 * 1000;
    };
    // The addresses with good logins remembered, the oldest forgotten first.
    static constexpr int MaxKnownAddresses = 10000;

    void setLimits(const Limits &limits);
    // Counts a connection from `address`: its key, or 0, *why and nothing
    // counted when a limit is reached.
    quint64 add(const QString &address, QString *why);
    void remove(quint64 key);
    // The connection `key` carries the requests of `session`, which `user`
    // is bound to (0: none, and the connection counts for no one): false,
    // *why and nothing changed when the user, or the session, already has
    // as many connections as one may. A user's connection makes its address
    // known.
    bool carry(quint64 key, const QString &session, qint64 user, QString *why);
    int total() const;

    static QString UserRefusal(int perUser);
    static QString SessionRefusal(int perSession);

private:
    struct Entry
    {
        QString address;
        QString session;
        qint64 user = 0;
    };
    bool knownLocked(const QString &address, qint64 now) const;
    void remember(const QString &address, qint64 now);

    mutable QMutex m_mutex;
    Limits m_limits;
    int m_total = 0;
    quint64 m_nextKey = 1;
    std::unordered_map<quint64, Entry> m_entries;
    QHash<QString, int> m_perAddress;
    QHash<qint64, int> m_perUser;
    QHash<QString, int> m_perSession;
    QHash<QString, qint64> m_goodLogins; // address: when last seen logged in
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
    // The id of the user the session of `token` is bound to; 0 when none.
    qint64 userIdOf(const QString &token) const;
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
