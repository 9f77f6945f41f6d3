#include "MessageBudget.h"

namespace remote {

std::shared_ptr<MessageBudget::Share> MessageBudget::take(qint64 bytes)
{
    if (!isLarge(bytes))
        return nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (m_max > 0 && m_held > 0 && m_held + bytes > m_max)
            return nullptr;
        m_held += bytes;
    }
    return std::make_shared<Share>(shared_from_this(), bytes);
}

qint64 MessageBudget::held() const
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}

void MessageBudget::onRoom(std::function<void()> wake)
{
    QMutexLocker lock(&m_mutex);
    m_wakers.push_back(std::move(wake));
}

void MessageBudget::give(qint64 bytes)
{
    std::vector<std::function<void()>> wakers;
    {
        QMutexLocker lock(&m_mutex);
        m_held -= bytes;
        wakers = m_wakers;
    }
    for (const auto &wake : wakers)
        wake();
}

} // namespace remote
