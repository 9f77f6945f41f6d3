// Failure counts per user name, kept for the life of the server.
#include "server/LoginThrottle.h"

#include "platform/sql/ArabicFold.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <vector>

LoginThrottle &LoginThrottle::instance()
{
    static LoginThrottle throttle;
    return throttle;
}

// Lookups and changes must go through this key, or two spellings of one name would be counted
// apart.
QString LoginThrottle::key(const QString &userName)
{
    return sql::arabicFold(userName).trimmed();
}

// With the default delays, failures 1 to 5 wait 250, 500, 1000, 2000 and 4000 ms, and later ones
// stay at 4000. The capped shift and the 64-bit value keep the doubling from overflowing.
int LoginThrottle::delayFor(int failures) const
{
    if (failures < 1)
        return 0;
    const int doublings = std::min(failures - 1, 8);
    return int(std::min<qint64>(m_maxDelayMs, qint64(m_firstDelayMs) << doublings));
}

int LoginThrottle::delayMs(const QString &userName) const
{
    QMutexLocker lock(&m_mutex);
    return delayFor(m_failures.value(key(userName)).failures);
}

void LoginThrottle::setDelays(int firstMs, int maxMs)
{
    QMutexLocker lock(&m_mutex);
    m_firstDelayMs = firstMs;
    m_maxDelayMs = maxMs;
}

bool LoginThrottle::begin(const QString &userName, int *delayMs)
{
    QMutexLocker lock(&m_mutex);
    *delayMs = 0;
    const auto it = m_failures.find(key(userName));
    if (it == m_failures.end() || it->failures < 1)
        return true;
    const qint64 now = QDeadlineTimer::current().deadline();
    // failed() clears `checking`, but the name stays busy until the delayed answer is due.
    if (it->checking || now < it->busyUntilMs)
        return false;
    *delayMs = delayFor(it->failures);
    it->checking = true;
    it->busyUntilMs = now + *delayMs;
    return true;
}

int LoginThrottle::refusedForMs(const QString &userName) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_failures.constFind(key(userName));
    if (it == m_failures.constEnd() || it->failures < 1)
        return 0;
    const qint64 left = it->busyUntilMs - QDeadlineTimer::current().deadline();
    // A check still running reports at least 1, even when its wait is over.
    return it->checking ? int(qMax<qint64>(left, 1)) : int(qMax<qint64>(left, 0));
}

void LoginThrottle::failed(const QString &userName)
{
    QMutexLocker lock(&m_mutex);
    Entry &e = m_failures[key(userName)];
    e.checking = false;
    ++e.failures;
    // A counter gives each failure a distinct place in the order.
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

// Expects m_mutex to be held by the caller.
void LoginThrottle::forgetOldest()
{
    // Down to three quarters at once, so that this runs seldom.
    std::vector<quint64> order;
    order.reserve(m_failures.size());
    for (const Entry &e : std::as_const(m_failures))
        order.push_back(e.lastFailure);
    // 10001 names give 10001 - 7500 = 2501 to drop; the 2501st smallest failure number becomes the
    // cut, and the name that has just failed stays.
    const size_t drop = order.size() - size_t(MaxNames) * 3 / 4;
    std::nth_element(order.begin(), order.begin() + qsizetype(drop - 1), order.end());
    const quint64 cut = order[drop - 1];
    m_failures.removeIf([cut](const QHash<QString, Entry>::iterator &it) { return it->lastFailure <= cut; });
}
