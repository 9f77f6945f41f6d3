/*
 * Keeps a running count of large messages' bytes, in total and per user. take() checks both bounds
 * and books the bytes under one lock. The Share it returns calls give() when destroyed, which
 * unbooks them and runs the wakers.
 */
#include "MessageBudget.h"

namespace remote {

std::shared_ptr<MessageBudget::Share> MessageBudget::take(qint64 bytes, qint64 user)
{
    if (!isLarge(bytes))
        return nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // With a bound of 100 and 60 held, 40 more just fits and 50 is refused.
        if (m_max > 0 && m_held > 0 && m_held + bytes > m_max)
            return nullptr;
        const qint64 mine = user != 0 ? m_byUser.value(user) : 0;
        if (m_maxUser > 0 && mine > 0 && mine + bytes > m_maxUser)
            return nullptr;
        m_held += bytes;
        if (user != 0)
            m_byUser[user] = mine + bytes;
    }
    return std::make_shared<Share>(shared_from_this(), bytes, user);
}

qint64 MessageBudget::held() const
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}

qint64 MessageBudget::heldBy(qint64 user) const
{
    QMutexLocker lock(&m_mutex);
    return m_byUser.value(user);
}

void MessageBudget::onRoom(std::function<void()> wake)
{
    QMutexLocker lock(&m_mutex);
    m_wakers.push_back(std::move(wake));
}

void MessageBudget::give(qint64 bytes, qint64 user)
{
    std::vector<std::function<void()>> wakers;
    {
        QMutexLocker lock(&m_mutex);
        m_held -= bytes;
        if (user != 0) {
            const auto it = m_byUser.find(user);
            if (it != m_byUser.end() && (*it -= bytes) <= 0)
                m_byUser.erase(it);
        }
        // Copied so they run unlocked: a waker calling take() would deadlock on this non-recursive
        // mutex.
        wakers = m_wakers;
    }
    for (const auto &wake : wakers)
        wake();
}

} // namespace remote
