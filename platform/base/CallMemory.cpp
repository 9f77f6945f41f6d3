/*
 * Keeps count of the bytes that calls announce before using them, and refuses those that would
 * pass a user's bound or the bound of the whole process. A Scope sets the thread's current Claim,
 * the static take() passes the request to it, and the Claim books the bytes on itself, its user
 * and the process. The Claim's destructor takes them off the shared counts again. Those counts
 * change only under g_mutex, while the bounds are atomics read without it. A Claim must outlive
 * the Scope that points to it.
 */
#include "CallMemory.h"

#include "ProcessHeap.h"

#include <QHash>
#include <QMutex>
#include <atomic>

namespace {

std::atomic<qint64> g_total{CallMemory::DefaultTotalBytes};
std::atomic<qint64> g_perUser{CallMemory::DefaultUserBytes};
QMutex g_mutex;
qint64 g_held = 0; // under g_mutex
QHash<qint64, qint64> g_byUser; // under g_mutex
thread_local CallMemory::Claim *t_claim = nullptr;

qint64 megabytes(qint64 bytes)
{
    // Rounds up, so a bound of one byte shows as 1 MB and not as 0.
    return (bytes + CallMemory::MiB - 1) / CallMemory::MiB;
}

} // namespace

void CallMemory::setLimits(qint64 totalBytes, qint64 userBytes)
{
    // A negative bound becomes 0, which means none. Bytes already taken stay booked; a lower bound
    // affects later takes only.
    g_total = qMax<qint64>(0, totalBytes);
    g_perUser = qMax<qint64>(0, userBytes);
}

qint64 CallMemory::totalLimit()
{
    return g_total.load();
}

qint64 CallMemory::userLimit()
{
    return g_perUser.load();
}

qint64 CallMemory::held()
{
    QMutexLocker lock(&g_mutex);
    return g_held;
}

qint64 CallMemory::heldBy(qint64 user)
{
    QMutexLocker lock(&g_mutex);
    return g_byUser.value(user);
}

bool CallMemory::Claim::take(qint64 bytes, QString *why)
{
    if (bytes <= 0)
        return true;
    const qint64 total = g_total.load();
    const qint64 perUser = g_perUser.load();
    // With both bounds set the smaller one counts, 256 MiB of 384 and 256. With one of them 0,
    // qMax picks the other, and with both 0 there is no bound.
    const qint64 alone = total > 0 && perUser > 0 ? qMin(total, perUser) : qMax(total, perUser);
    // This claim alone would pass the bound, so waiting for other calls cannot help; hence a
    // different text from the two refusals below.
    if (alone > 0 && m_bytes + bytes > alone) {
        *why = TooLargeText(alone);
        return false;
    }
    QMutexLocker lock(&g_mutex);
    // The lookup adds an entry of 0 for a new user, so each refusal below removes it again when
    // nothing is held.
    qint64 &mine = g_byUser[m_user];
    if (perUser > 0 && mine + bytes > perUser) {
        if (mine == 0)
            g_byUser.remove(m_user);
        *why = UserFullText();
        return false;
    }
    if (total > 0 && g_held + bytes > total) {
        if (mine == 0)
            g_byUser.remove(m_user);
        *why = FullText();
        return false;
    }
    // Reached only after both bounds agreed, so a refused take leaves all three counts as they
    // were.
    mine += bytes;
    g_held += bytes;
    m_bytes += bytes;
    return true;
}

CallMemory::Claim::~Claim()
{
    if (m_bytes == 0)
        return;
    {
        QMutexLocker lock(&g_mutex);
        g_held -= m_bytes;
        const auto it = g_byUser.find(m_user);
        if (it != g_byUser.end() && (*it -= m_bytes) <= 0)
            g_byUser.erase(it);
    }
    // Runs after the lock is released, so other calls can book bytes while the heap is given back.
    if (m_bytes >= GiveBackAfterBytes)
        ProcessHeap::GiveBackFree();
}

// The claim set before is kept and put back by the destructor, so scopes nest and must end in
// reverse order on the same thread.
CallMemory::Scope::Scope(Claim *claim) : m_was(t_claim)
{
    t_claim = claim;
}

CallMemory::Scope::~Scope()
{
    t_claim = m_was;
}

bool CallMemory::take(qint64 bytes, QString *why)
{
    return !t_claim || t_claim->take(bytes, why);
}

QString CallMemory::TooLargeText(qint64 bytes)
{
    return QStringLiteral("The request needs more of the server's memory than it gives one user's requests (%1 MB): "
                          "send less at once | يحتاج الطلب من ذاكرة الخادم أكثر مما يعطيه لطلبات المستخدم الواحد "
                          "(%1 ميجابايت): أرسل أقل في المرة الواحدة")
        .arg(megabytes(bytes));
}

QString CallMemory::UserFullText()
{
    return QStringLiteral("The user's requests running now hold as much of the server's memory as one user may "
                          "(%1 MB): try again when they have ended | تشغل طلبات المستخدم الجارية من ذاكرة الخادم "
                          "أكثر ما يسمح به للمستخدم الواحد (%1 ميجابايت): أعد المحاولة عند انتهائها")
        .arg(megabytes(g_perUser.load()));
}

QString CallMemory::FullText()
{
    return QStringLiteral("The server's memory for requests is in use (%1 MB): try again in a moment | ذاكرة الخادم "
                          "المخصصة للطلبات مشغولة (%1 ميجابايت): أعد المحاولة بعد قليل")
        .arg(megabytes(g_total.load()));
}
