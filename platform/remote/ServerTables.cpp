#include "ServerTables.h"

#include "Outbox.h"
#include "Session.h"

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
                   .arg(address).arg(m_maxPerAddress);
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

void HttpSessionTable::setLimits(int maxSessions, qint64 loggedInTimeoutMs, qint64 anonymousTimeoutMs)
{
    QMutexLocker lock(&m_mutex);
    m_maxSessions = maxSessions;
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

std::shared_ptr<Session> HttpSessionTable::create(const std::function<std::shared_ptr<Session>()> &make)
{
    std::shared_ptr<Session> evicted;
    QMutexLocker lock(&m_mutex);
    if (m_maxSessions > 0 && int(m_sessions.size()) >= m_maxSessions) {
        auto oldest = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it->second.busy == 0 && !it->second.session->isLoggedIn()
                && (oldest == m_sessions.end() || it->second.lastUseMs < oldest->second.lastUseMs))
                oldest = it;
        }
        if (oldest == m_sessions.end())
            return nullptr;
        evicted = std::move(oldest->second.session);
        m_sessions.erase(oldest);
    }
    std::shared_ptr<Session> session = make();
    Entry &e = m_sessions[session->id()];
    e.session = session;
    e.busy = 1;
    e.lastUseMs = steadyNowMs();
    lock.unlock();
    if (evicted)
        evicted->close();
    return session;
}

void HttpSessionTable::release(const QString &token, bool drop)
{
    std::shared_ptr<Session> dropped;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_sessions.find(token);
        if (it == m_sessions.end())
            return;
        --it->second.busy;
        it->second.lastUseMs = steadyNowMs();
        if (drop) {
            dropped = std::move(it->second.session);
            m_sessions.erase(it);
        }
    }
    if (dropped)
        dropped->close();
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
