// Failure counts per user name, kept for the life of the server.
#include "server/LoginThrottle.h"

#include "platform/sql/ArabicFold.h"

#include <algorithm>
#include <vector>

LoginThrottle &LoginThrottle::instance()
{
    static LoginThrottle throttle;
    return throttle;
}

QString LoginThrottle::key(const QString &userName)
{
    return sql::arabicFold(userName).trimmed();
}

int LoginThrottle::delayMs(const QString &userName) const
{
    QMutexLocker lock(&m_mutex);
    const int failures = m_failures.value(key(userName)).failures;
    if (failures < 1)
        return 0;
    const int doublings = std::min(failures - 1, 8);
    return std::min(MaxDelayMs, FirstDelayMs << doublings);
}

void LoginThrottle::failed(const QString &userName)
{
    QMutexLocker lock(&m_mutex);
    Entry &e = m_failures[key(userName)];
    ++e.failures;
    e.lastFailure = ++m_clock;
    if (m_failures.size() > MaxNames)
        forgetOldest();
}

void LoginThrottle::succeeded(const QString &userName)
{
    QMutexLocker lock(&m_mutex);
    m_failures.remove(key(userName));
}

int LoginThrottle::namesKept() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_failures.size());
}

void LoginThrottle::forgetOldest()
{
    // Down to three quarters at once, so that this runs seldom.
    std::vector<quint64> order;
    order.reserve(m_failures.size());
    for (const Entry &e : std::as_const(m_failures))
        order.push_back(e.lastFailure);
    const size_t drop = order.size() - size_t(MaxNames) * 3 / 4;
    std::nth_element(order.begin(), order.begin() + qsizetype(drop - 1), order.end());
    const quint64 cut = order[drop - 1];
    m_failures.removeIf([cut](const QHash<QString, Entry>::iterator &it) { return it->lastFailure <= cut; });
}
