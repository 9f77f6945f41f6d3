#include "ServerTables.h"

#include "Outbox.h"
#include "Session.h"

#include <algorithm>
#include <vector>

namespace remote {

void ConnectionCounter::setLimits(int total, int perAddress)
{
    QMutexLocker lock(&m_mutex);
    m_maxTotal = total;
    m_maxPerAddress = perAddress;
}

bool ConnectionCounter::add(const QString &address, QString *why)
{
    QMutexLocker lock(&m_mutex);
    if (m_maxTotal > 0 && m_total >= m_maxTotal) {
        *why = QStringLiteral("The server is busy: it serves as many connections as it may (%1)").arg(m_maxTotal);
        return false;
    }
    int &mine = m_perAddress[address];
    if (m_maxPerAddress > 0 && mine >= m_maxPerAddress) {
        *why = QStringLiteral("The server is busy: %1 has as many connections as one address may have (%2)")
                   .arg(address)
                   .arg(m_maxPerAddress);
        if (mine == 0)
            m_perAddress.remove(address);
        return false;
    }
    ++mine;
    ++m_total;
    return true;
}

void ConnectionCounter::remove(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_perAddress.find(address);
    if (it == m_perAddress.end())
        return;
    --m_total;
    if (--it.value() <= 0)
        m_perAddress.erase(it);
}

int ConnectionCounter::total() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

void HttpSessionTable::setLimits(int maxSessions, int perUser, int perAddress, qint64 loggedInTimeoutMs,
                                 qint64 anonymousTimeoutMs)
{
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
    ++it->second.busy;
    it->second.lastUseMs = steadyNowMs();
    return it->second.session;
}

bool HttpSessionTable::isLoggedIn(const QString &token) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(token);
    return it != m_sessions.end() && it->second.session->isLoggedIn();
}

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
    std::vector<std::shared_ptr<Session>> evicted;
    QMutexLocker lock(&m_mutex);
    const auto evict = [&](Map::iterator it) {
        evicted.push_back(std::move(it->second.session));
        m_sessions.erase(it);
    };
    const auto anonymous = [](const Entry &e) { return !e.session->isLoggedIn(); };
    if (m_maxPerAddress > 0) {
        const auto fromHere = [&](const Entry &e) { return e.address == address; };
        const auto held = std::count_if(m_sessions.begin(), m_sessions.end(),
                                        [&](const auto &item) { return fromHere(item.second); });
        if (held >= m_maxPerAddress) {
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
    if (m_maxSessions > 0 && int(m_sessions.size()) >= m_maxSessions) {
        auto victim = oldestIdle(anonymous);
        if (victim == m_sessions.end()) {
            // The user who holds the most sessions gives up his idlest.
            QHash<qint64, int> held;
            for (const auto &[token, e] : m_sessions)
                ++held[userOf(*e.session)];
            qint64 most = 0;
            for (auto it = held.cbegin(); it != held.cend(); ++it) {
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
    std::shared_ptr<Session> session = make();
    Entry &e = m_sessions[session->id()];
    e.session = session;
    e.address = address;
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
        if (it == m_sessions.end())
            return;
        --it->second.busy;
        it->second.lastUseMs = steadyNowMs();
        if (drop) {
            ended.push_back(std::move(it->second.session));
            m_sessions.erase(it);
        } else if (m_maxPerUser > 0 && it->second.session->isLoggedIn()) {
            // One user's sessions beyond his share end, idlest first.
            const qint64 user = it->second.session->user().id;
            const auto his = [&](const Entry &e) { return userOf(*e.session) == user; };
            auto held =
                std::count_if(m_sessions.begin(), m_sessions.end(), [&](const auto &item) { return his(item.second); });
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
            if (e.busy == 0 && timeout > 0 && now - e.lastUseMs >= timeout) {
                ended.push_back(std::move(it->second.session));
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
