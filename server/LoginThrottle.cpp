// Failure counts per user name, kept for the life of the server.
#include "server/LoginThrottle.h"

#include <algorithm>

LoginThrottle &LoginThrottle::instance()
{
    static LoginThrottle throttle;
    return throttle;
}

int LoginThrottle::delayMs(const QString &userName) const
{
    QMutexLocker lock(&m_mutex);
    const int failures = m_failures.value(key(userName));
    if (failures < 1)
        return 0;
    const int doublings = std::min(failures - 1, 8);
    return std::min(MaxDelayMs, FirstDelayMs << doublings);
}

void LoginThrottle::failed(const QString &userName)
{
    QMutexLocker lock(&m_mutex);
    ++m_failures[key(userName)];
}

void LoginThrottle::succeeded(const QString &userName)
{
    QMutexLocker lock(&m_mutex);
    m_failures.remove(key(userName));
}
