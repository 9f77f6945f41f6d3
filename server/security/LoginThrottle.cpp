// Failure counts per source address and user name, kept for the life of the server.
#include "server/security/LoginThrottle.h"

#include "platform/sql/ArabicFold.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <vector>

namespace {

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

QString pairKey(const QString &address, const QString &userName)
{
    return QStringLiteral("N\n") + address + u'\n' + LoginThrottle::key(userName);
}

// The address's own entry: its latest failure, whatever the name.
QString addressKey(const QString &address)
{
    return QStringLiteral("A\n") + address;
}

} // namespace

LoginThrottle &LoginThrottle::instance()
{
    static LoginThrottle throttle;
    return throttle;
}

QString LoginThrottle::key(const QString &userName)
{
    return sql::arabicFold(userName).trimmed();
}

int LoginThrottle::delayFor(int failures) const
{
    if (failures < 1)
        return 0;
    const int doublings = std::min(failures - 1, 8);
    return int(std::min<qint64>(m_maxDelayMs, qint64(m_firstDelayMs) << doublings));
}

LoginThrottle::Entry *LoginThrottle::find(const QString &key, qint64 now)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    const Entry &e = it->second;
    if (!e.checking && now - e.lastFailureMs >= ForgetMs && now >= e.busyUntilMs) {
        m_entries.erase(it);
        return nullptr;
    }
    return &it->second;
}

int LoginThrottle::delayMs(const QString &address, const QString &userName) const
{
    QMutexLocker lock(&m_mutex);
    const Entry *pair = const_cast<LoginThrottle *>(this)->find(pairKey(address, userName), nowMs());
    return delayFor(pair ? pair->failures : 0);
}

int LoginThrottle::refusedForMs(const Check &check) const
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = nowMs();
    const Entry *pair = const_cast<LoginThrottle *>(this)->find(pairKey(check.address, check.userName), now);
    if (!pair || pair->failures < 1)
        return 0;
    return pair->checking ? int(qMax<qint64>(pair->busyUntilMs - now, 1))
                          : int(qMax<qint64>(pair->busyUntilMs - now, 0));
}

void LoginThrottle::setDelays(int firstMs, int maxMs)
{
    QMutexLocker lock(&m_mutex);
    m_firstDelayMs = firstMs;
    m_maxDelayMs = maxMs;
}

void LoginThrottle::setBudget(int perSecond)
{
    QMutexLocker lock(&m_mutex);
    m_budget = perSecond;
    m_tokens = 2.0 * perSecond;
    m_tokensAtMs = nowMs();
}

void LoginThrottle::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_known.clear();
    m_tokens = 2.0 * m_budget;
}

bool LoginThrottle::takeFromBudget(qint64 now, int *retryMs)
{
    // A bucket of two seconds' checks, refilled as time passes.
    m_tokens = std::min(2.0 * m_budget, m_tokens + double(now - m_tokensAtMs) * m_budget / 1000.0);
    m_tokensAtMs = now;
    if (m_tokens >= 1.0) {
        m_tokens -= 1.0;
        return true;
    }
    *retryMs = m_budget > 0 ? int((1.0 - m_tokens) * 1000.0 / m_budget) + 1 : 1000;
    return false;
}

LoginThrottle::Refusal LoginThrottle::begin(const Check &check, int *delayMs, int *retryMs, bool *suspect, bool *known)
{
    QMutexLocker lock(&m_mutex);
    *delayMs = 0;
    *retryMs = 0;
    const qint64 now = nowMs();
    const QString key = pairKey(check.address, check.userName);
    Entry *pair = find(key, now);
    const bool addressFailed = find(addressKey(check.address), now) != nullptr;
    const bool failing = addressFailed || (pair && pair->failures > 0);
    if (suspect)
        *suspect = failing;
    if (known) {
        const auto seen = m_known.find(key);
        *known = !failing && seen != m_known.end() && now - seen->second <= KnownMs;
    }
    if (pair && pair->failures > 0) {
        if (pair->checking || now < pair->busyUntilMs) {
            *retryMs = pair->checking ? 1000 : int(pair->busyUntilMs - now);
            return Refusal::SameLogin;
        }
    }
    if ((addressFailed || (pair && pair->failures > 0)) && !takeFromBudget(now, retryMs))
        return Refusal::Budget;
    if (pair && pair->failures > 0) {
        *delayMs = delayFor(pair->failures);
        pair->checking = true;
        pair->busyUntilMs = now + *delayMs;
    }
    return Refusal::None;
}

void LoginThrottle::failed(const Check &check)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = nowMs();
    for (const QString &key : {pairKey(check.address, check.userName), addressKey(check.address)}) {
        Entry &e = m_entries[key];
        e.checking = false;
        ++e.failures;
        e.lastFailure = ++m_clock;
        e.lastFailureMs = now;
    }
    if (int(m_entries.size()) > MaxEntries)
        forgetOldest();
}

void LoginThrottle::abandoned(const Check &check)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(pairKey(check.address, check.userName));
    if (it != m_entries.end()) {
        it->second.checking = false;
        it->second.busyUntilMs = 0;
    }
}

void LoginThrottle::succeeded(const Check &check)
{
    QMutexLocker lock(&m_mutex);
    const QString key = pairKey(check.address, check.userName);
    m_entries.erase(key);
    m_known[key] = nowMs();
    if (int(m_known.size()) > MaxEntries) {
        // Down to three quarters at once, the oldest first.
        std::vector<qint64> times;
        times.reserve(m_known.size());
        for (const auto &[k, ms] : m_known)
            times.push_back(ms);
        const size_t drop = times.size() - size_t(MaxEntries) * 3 / 4;
        std::nth_element(times.begin(), times.begin() + qsizetype(drop - 1), times.end());
        const qint64 cut = times[drop - 1];
        std::erase_if(m_known, [cut](const auto &item) { return item.second <= cut; });
    }
}

int LoginThrottle::entriesKept() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

void LoginThrottle::forgetOldest()
{
    // Down to three quarters at once, so that this runs seldom; checks in
    // progress are kept.
    std::vector<quint64> order;
    order.reserve(m_entries.size());
    for (const auto &[key, e] : m_entries)
        order.push_back(e.lastFailure);
    const size_t drop = order.size() - size_t(MaxEntries) * 3 / 4;
    std::nth_element(order.begin(), order.begin() + qsizetype(drop - 1), order.end());
    const quint64 cut = order[drop - 1];
    std::erase_if(m_entries,
                  [cut](const auto &item) { return !item.second.checking && item.second.lastFailure <= cut; });
}
