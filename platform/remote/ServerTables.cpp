/*
 * Keeps two independent tables, each under its own mutex, that decide who may connect and which
 * HTTP sessions live. A connection is counted by add(), tied to a user and session by carry() as
 * requests arrive, and uncounted by remove() with the key add() gave. A session enters through
 * create() or is found by acquire(); both raise its busy count, which release() must lower once
 * per call. Eviction and expiry pass over busy sessions. Sessions taken out are gathered under the
 * lock and closed after it, because closing runs callbacks of dropped tasks.
 */
#include "ServerTables.h"

#include "Outbox.h"
#include "Session.h"

#include <algorithm>
#include <vector>

namespace remote {

namespace {

// One less under `key`, which goes at none.
template <typename Table, typename Key>
void countDown(Table &table, const Key &key)
{
    const auto it = table.find(key);
    // A count of 2 becomes 1 and stays; a count of 1 becomes 0 and its key goes, so the tables
    // hold no entries for peers and users that left.
    if (it != table.end() && --it.value() <= 0)
        table.erase(it);
}

} // namespace

void ConnectionCounter::setLimits(const Limits &limits)
{
    QMutexLocker lock(&m_mutex);
    m_limits = limits;
}

// The caller holds m_mutex. A login exactly knownMs old still counts, and an older one stays in
// the table until it is renewed or pushed out by remember().
bool ConnectionCounter::knownLocked(const QString &address, qint64 now) const
{
    const auto it = m_goodLogins.constFind(address);
    return it != m_goodLogins.constEnd() && now - it.value() <= m_limits.knownMs;
}

// The caller holds m_mutex. Only a new address at the cap costs a scan for the oldest; renewing a
// known one just overwrites its time.
void ConnectionCounter::remember(const QString &address, qint64 now)
{
    if (!m_goodLogins.contains(address) && m_goodLogins.size() >= MaxKnownAddresses) {
        auto oldest = m_goodLogins.begin();
        for (auto it = m_goodLogins.begin(); it != m_goodLogins.end(); ++it) {
            if (it.value() < oldest.value())
                oldest = it;
        }
        m_goodLogins.erase(oldest);
    }
    m_goodLogins.insert(address, now);
}

quint64 ConnectionCounter::add(const QString &address, QString *why)
{
    QMutexLocker lock(&m_mutex);
    const Limits &l = m_limits;
    // An address without connections has no entry, and value() then gives 0 without making one.
    const int mine = m_perAddress.value(address);
    // With total 100 and reserved 10, the first 90 connections come from anywhere. From the 91st
    // on, the address needs a recent good login and fewer than reservedPerAddress connections, and
    // at 100 everyone is refused.
    const bool full = l.total > 0 && m_total >= l.total;
    // Past the places anyone takes, only a known workstation takes one of those kept.
    const bool reserve = l.total > 0 && l.reserved > 0 && m_total >= l.total - l.reserved
                         && !(mine < l.reservedPerAddress && knownLocked(address, steadyNowMs()));
    if (full || reserve) {
        *why = QStringLiteral("The server is busy: it serves as many connections as it may (%1)").arg(l.total);
        return 0;
    }
    if (l.perAddress > 0 && mine >= l.perAddress) {
        *why = QStringLiteral("The server is busy: %1 has as many connections as one address may have (%2)")
                   .arg(address)
                   .arg(l.perAddress);
        return 0;
    }
    ++m_perAddress[address];
    ++m_total;
    // Keys start at 1, which leaves 0 free to mean a refusal.
    const quint64 key = m_nextKey++;
    m_entries[key].address = address;
    return key;
}

void ConnectionCounter::remove(quint64 key)
{
    QMutexLocker lock(&m_mutex);
    // An unknown key changes nothing, so a second remove() of the same connection cannot lower the
    // counts twice.
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end())
        return;
    countDown(m_perAddress, entry->second.address);
    // Only a connection with a user was counted per user and per session, so only that one is
    // taken off there.
    if (entry->second.user != 0) {
        countDown(m_perUser, entry->second.user);
        countDown(m_perSession, entry->second.session);
    }
    m_entries.erase(entry);
    --m_total;
}

bool ConnectionCounter::carry(quint64 key, const QString &session, qint64 user, QString *why)
{
    QMutexLocker lock(&m_mutex);
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end())
        return true; // closed meanwhile
    Entry &e = entry->second;
    const qint64 now = steadyNowMs();
    // This comes before the limits: a connection refused below still makes its address known or
    // renews its time.
    if (user != 0)
        remember(e.address, now);
    // The usual case of a further request on the same connection ends here, with the counts as
    // they are.
    if (e.user == user && e.session == session)
        return true;
    // The connection counts already for its own user and session.
    const bool sameUser = e.user != 0 && e.user == user;
    // Without this a connection could be refused because of itself: at a limit of 4 with 4
    // counted, one of those moving to another session of the same user adds nothing to the user's
    // count.
    const bool sameSession = e.user != 0 && e.session == session;
    if (user != 0 && m_limits.perUser > 0 && !sameUser && m_perUser.value(user) >= m_limits.perUser) {
        *why = UserRefusal(m_limits.perUser);
        return false;
    }
    if (user != 0 && m_limits.perSession > 0 && !sameSession && m_perSession.value(session) >= m_limits.perSession) {
        *why = SessionRefusal(m_limits.perSession);
        return false;
    }
    // Both limits have passed by now, so the old counts can go before the new ones are added; a
    // refusal above leaves entry and counts untouched.
    if (e.user != 0) {
        countDown(m_perUser, e.user);
        countDown(m_perSession, e.session);
    }
    e.user = user;
    // An anonymous connection stores no session, matching that it is counted under none.
    e.session = user != 0 ? session : QString();
    if (user != 0) {
        ++m_perUser[user];
        ++m_perSession[session];
    }
    return true;
}

int ConnectionCounter::total() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

QString ConnectionCounter::UserRefusal(int perUser)
{
    // arg() fills in both %1 marks, so one call serves the two languages.
    return QStringLiteral("The server is busy: the user has as many connections as one user may have (%1) | "
                          "الخادم مشغول: لدى المستخدم أكبر عدد من الاتصالات يسمح به لمستخدم واحد (%1)")
        .arg(perUser);
}

QString ConnectionCounter::SessionRefusal(int perSession)
{
    return QStringLiteral("The server is busy: the session has as many connections as one session may have (%1) | "
                          "الخادم مشغول: لدى الجلسة أكبر عدد من الاتصالات يسمح به لجلسة واحدة (%1)")
        .arg(perSession);
}

void HttpSessionTable::setLimits(int maxSessions, int perUser, int perAddress, qint64 loggedInTimeoutMs,
                                 qint64 anonymousTimeoutMs)
{
    // New limits end no session by themselves; create(), release() and expire() apply them when
    // they next run.
    QMutexLocker lock(&m_mutex);
    m_maxSessions = maxSessions;
    m_maxPerUser = perUser;
    m_maxPerAddress = perAddress;
    m_loggedInTimeoutMs = loggedInTimeoutMs;
    m_anonymousTimeoutMs = anonymousTimeoutMs;
}

std::shared_ptr<Session> HttpSessionTable::acquire(const QString &token)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return nullptr;
    // A count rather than a flag, since several requests may hold one session at once. The
    // returned pointer also keeps the session alive if another request drops it meanwhile.
    ++it->second.busy;
    it->second.lastUseMs = steadyNowMs();
    return it->second.session;
}

bool HttpSessionTable::isLoggedIn(const QString &token) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(token);
    // The session's user mutex is taken inside the table's here and in the methods below, so code
    // holding that one must not call into this table.
    return it != m_sessions.end() && it->second.session->isLoggedIn();
}

qint64 HttpSessionTable::userIdOf(const QString &token) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(token);
    return it != m_sessions.end() && it->second.session->isLoggedIn() ? it->second.session->user().id : 0;
}

// The caller holds m_mutex, and `pick` runs under it. The iterator is good until its entry is
// erased.
HttpSessionTable::Map::iterator HttpSessionTable::oldestIdle(const std::function<bool(const Entry &)> &pick)
{
    auto oldest = m_sessions.end();
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->second.busy == 0 && pick(it->second)
            && (oldest == m_sessions.end() || it->second.lastUseMs < oldest->second.lastUseMs))
            oldest = it;
    }
    return oldest;
}

namespace {

qint64 userOf(const Session &s)
{
    return s.isLoggedIn() ? s.user().id : 0;
}

} // namespace

std::shared_ptr<Session> HttpSessionTable::create(const std::function<std::shared_ptr<Session>()> &make,
                                                  const QString &address, QString *why)
{
    // Declared before the lock and so destroyed after it: a last reference dropped here frees the
    // session's database connection outside the mutex.
    std::vector<std::shared_ptr<Session>> evicted;
    QMutexLocker lock(&m_mutex);
    const auto evict = [&](Map::iterator it) {
        // The pointer is moved out first, so that erasing the entry does not destroy the session
        // under the lock.
        evicted.push_back(std::move(it->second.session));
        m_sessions.erase(it);
    };
    const auto anonymous = [](const Entry &e) { return !e.session->isLoggedIn(); };
    if (m_maxPerAddress > 0) {
        const auto fromHere = [&](const Entry &e) { return e.address == address; };
        // Busy sessions count towards the address's share, though they cannot be chosen to go.
        const auto held = std::count_if(m_sessions.begin(), m_sessions.end(),
                                        [&](const auto &item) { return fromHere(item.second); });
        if (held >= m_maxPerAddress) {
            // An idle session without a user goes even when one with a user has been idle longer.
            auto victim = oldestIdle([&](const Entry &e) { return fromHere(e) && anonymous(e); });
            if (victim == m_sessions.end())
                victim = oldestIdle(fromHere);
            if (victim == m_sessions.end()) {
                *why = QStringLiteral("The server is busy: %1 has as many sessions as one address may have (%2)")
                           .arg(address)
                           .arg(m_maxPerAddress);
                return nullptr;
            }
            evict(victim);
        }
    }
    // The size is read after the eviction above: at a cap of 100, an address that gave up one of
    // 100 sessions leaves 99, and no second one has to go.
    if (m_maxSessions > 0 && int(m_sessions.size()) >= m_maxSessions) {
        auto victim = oldestIdle(anonymous);
        if (victim == m_sessions.end()) {
            // The user who holds the most sessions gives up his idlest.
            QHash<qint64, int> held;
            for (const auto &[token, e] : m_sessions)
                ++held[userOf(*e.session)];
            qint64 most = 0;
            for (auto it = held.cbegin(); it != held.cend(); ++it) {
                // A user's only session is not taken for a newcomer.
                if (it.value() > 1 && (most == 0 || it.value() > held.value(most)))
                    most = it.key();
            }
            if (most != 0)
                victim = oldestIdle([&](const Entry &e) { return userOf(*e.session) == most; });
        }
        if (victim == m_sessions.end()) {
            *why = QStringLiteral("The server is busy: it keeps as many sessions as it may");
            return nullptr;
        }
        evict(victim);
    }
    // Runs under the table's mutex, so `make` must not call this table, and it must return a
    // session, as its id is read at once.
    std::shared_ptr<Session> session = make();
    Entry &e = m_sessions[session->id()];
    e.session = session;
    e.address = address;
    // The creating request holds the session from the start; its release() brings this back to 0.
    e.busy = 1;
    e.lastUseMs = steadyNowMs();
    lock.unlock();
    for (auto &s : evicted)
        s->close();
    return session;
}

void HttpSessionTable::release(const QString &token, bool drop)
{
    std::vector<std::shared_ptr<Session>> ended;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_sessions.find(token);
        // The session may have been ended by another request's drop or by closeAll(), and then
        // there is nothing left to lower.
        if (it == m_sessions.end())
            return;
        --it->second.busy;
        it->second.lastUseMs = steadyNowMs();
        // Dropping does not wait for other requests of the session: they keep it alive by their
        // own pointers, and their release() finds no token.
        if (drop) {
            ended.push_back(std::move(it->second.session));
            m_sessions.erase(it);
        } else if (m_maxPerUser > 0 && it->second.session->isLoggedIn()) {
            // One user's sessions beyond his share end, idlest first.
            const qint64 user = it->second.session->user().id;
            const auto his = [&](const Entry &e) { return userOf(*e.session) == user; };
            auto held =
                std::count_if(m_sessions.begin(), m_sessions.end(), [&](const auto &item) { return his(item.second); });
            // The share is enforced here because a session gets its user only while a request
            // runs. With a share of 2, a login in a third session ends the idlest of the other
            // two. The session just released is spared, and if the others are all busy the user
            // stays above his share for now.
            while (held > m_maxPerUser) {
                const auto victim = oldestIdle([&](const Entry &e) { return his(e) && e.session->id() != token; });
                if (victim == m_sessions.end())
                    break;
                ended.push_back(std::move(victim->second.session));
                m_sessions.erase(victim);
                --held;
            }
        }
    }
    for (auto &s : ended)
        s->close();
}

void HttpSessionTable::expire()
{
    std::vector<std::shared_ptr<Session>> ended;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = steadyNowMs();
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            const Entry &e = it->second;
            const qint64 timeout = e.session->isLoggedIn() ? m_loggedInTimeoutMs : m_anonymousTimeoutMs;
            // A time-out of 0 or less means the session never expires. With 60000, one last used
            // at 1000 goes at 61000.
            if (e.busy == 0 && timeout > 0 && now - e.lastUseMs >= timeout) {
                ended.push_back(std::move(it->second.session));
                // erase() gives the next entry, so the loop steps forward itself only when it
                // keeps one.
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &s : ended)
        s->close();
}

void HttpSessionTable::closeAll()
{
    std::unordered_map<QString, Entry> all;
    {
        QMutexLocker lock(&m_mutex);
        // The swap empties the table in one step, so requests still running find no token at their
        // release(), and the closing is done without the lock.
        all.swap(m_sessions);
    }
    for (auto &[token, e] : all)
        e.session->close();
}

int HttpSessionTable::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_sessions.size());
}

} // namespace remote
