// Admission of the calls that run a client's SQL: caps per user and in all,
// places kept and shared fairly, a queue with a bounded wait.
#include "CallAdmission.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace remote {

// The source gives up its owner and its admission, so only one of the two tickets gives the place
// back.
CallAdmission::Ticket::Ticket(Ticket &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_caller(other.m_caller),
      m_admitted(std::exchange(other.m_admitted, false)), m_refusal(std::move(other.m_refusal))
{}

CallAdmission::Ticket &CallAdmission::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        // The place this ticket holds is given back before it takes over the other's. Without the
        // test above, assigning a ticket to itself would give up its own place.
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_caller = other.m_caller;
        m_admitted = std::exchange(other.m_admitted, false);
        m_refusal = std::move(other.m_refusal);
    }
    return *this;
}

CallAdmission::Ticket::~Ticket()
{
    release();
}

void CallAdmission::Ticket::release()
{
    // A refused or moved-from ticket has no owner and gives nothing back. The owner is a plain
    // pointer, so it has to outlive its admitted tickets. leave() may run the `decided` of waiting
    // calls on this thread.
    if (m_owner && m_admitted)
        m_owner->leave(m_caller);
    m_owner = nullptr;
    m_admitted = false;
}

namespace {

// The places kept leave one to share at least.
CallAdmission::Limits fitted(CallAdmission::Limits l)
{
    // A total of 4 with 10 kept for administrators and 4 for idle users becomes 3 and 0, which
    // leaves one shared. A total of 0 means no cap and is skipped, since std::clamp needs an upper
    // bound not below the lower.
    if (l.total > 0) {
        l.keptForAdmin = std::clamp(l.keptForAdmin, 0, l.total - 1);
        l.keptForIdle = std::clamp(l.keptForIdle, 0, l.total - 1 - l.keptForAdmin);
    }
    return l;
}

} // namespace

CallAdmission::CallAdmission(Limits limits, Scheduler scheduler)
    : m_limits(fitted(limits)), m_scheduler(std::move(scheduler))
{}

int CallAdmission::share(const Caller &caller) const
{
    QSet<qint64> wanting;
    // The caller counts even with nothing running or waiting, so the division below never meets an
    // empty set. A user who both runs and waits counts once.
    wanting.insert(caller.user);
    for (auto it = m_byUser.cbegin(); it != m_byUser.cend(); ++it) {
        if (!it->administrator)
            wanting.insert(it.key());
    }
    for (const Waiter &w : m_waiting) {
        if (!w.caller.administrator)
            wanting.insert(w.caller.user);
    }
    const int shared = m_limits.total - m_limits.keptForAdmin - m_limits.keptForIdle;
    // Rounds up: with the default limits 16 - 2 - 4 = 10 places are shared, so three users get (10
    // + 2) / 3 = 4 each.
    return std::max(1, (shared + int(wanting.size()) - 1) / int(wanting.size()));
}

CallAdmission::Room CallAdmission::roomFor(const Caller &caller) const
{
    const int mine = m_byUser.value(caller.user).calls;
    if (m_limits.perUser > 0 && mine >= m_limits.perUser)
        return Room::UserFull;
    if (m_limits.total <= 0)
        return Room::Free;
    if (m_total >= m_limits.total)
        return Room::ServerFull;
    // Administrators skip the kept places and the shares; only their own cap and the total hold
    // them back.
    if (caller.administrator)
        return Room::Free;
    const int others = m_total - m_ofAdmins; // the calls of users who are not administrators
    if (others >= m_limits.total - m_limits.keptForAdmin)
        return Room::ServerFull;
    if (mine == 0)
        return Room::Free; // a place kept for a user with none running
    // With the default limits a first call may start while fewer than 14 calls of other than
    // administrators run, a further one only below 10. With five users wanting places the share is
    // 2, so a user running 2 is held back even at 8.
    if (others >= m_limits.total - m_limits.keptForAdmin - m_limits.keptForIdle || mine >= share(caller))
        return Room::ServerFull;
    return Room::Free;
}

// Counts the call and makes the ticket that uncounts it, with the mutex held. Such a ticket must
// not be destroyed before the mutex is released, because leave() locks it again.
CallAdmission::Ticket CallAdmission::admitted(const Caller &caller)
{
    Running &mine = m_byUser[caller.user];
    ++mine.calls;
    mine.administrator = caller.administrator;
    ++m_total;
    if (caller.administrator)
        ++m_ofAdmins;
    Ticket ticket;
    ticket.m_owner = this;
    ticket.m_caller = caller;
    ticket.m_admitted = true;
    return ticket;
}

CallAdmission::Ticket CallAdmission::refused(const Caller &caller) const
{
    // Without an owner the ticket never reaches leave(), which matches a call that was not
    // counted.
    Ticket ticket;
    ticket.m_refusal = roomFor(caller) == Room::UserFull ? UserRefusal(m_limits.perUser) : TotalRefusal(m_limits.total);
    return ticket;
}

CallAdmission::Ticket CallAdmission::admit(Caller caller)
{
    QMutexLocker lock(&m_mutex);
    return roomFor(caller) == Room::Free ? admitted(caller) : refused(caller);
}

void CallAdmission::request(Caller caller, Decided decided)
{
    // Lives outside the locked block so that `decided` runs with the mutex free and may itself
    // drop the ticket or request another call.
    Ticket ticket;
    {
        QMutexLocker lock(&m_mutex);
        // A call waiting that fits now goes first: the queue holds none that fits.
        if (roomFor(caller) == Room::Free) {
            ticket = admitted(caller);
        } else if (m_limits.waitMs <= 0 || !m_scheduler) {
            ticket = refused(caller);
        } else {
            // The wait's end looks the call up by number, because its list entry may be gone by
            // then.
            const quint64 number = m_nextNumber++;
            m_waiting.push_back({number, caller, std::move(decided)});
            // The scheduler is called unlocked, as expire() takes the mutex itself. The call may
            // thus be decided before the scheduler returns.
            lock.unlock();
            // The weak pointer keeps a pending wait from holding the object alive; once it is
            // gone, the wait's end does nothing.
            m_scheduler(m_limits.waitMs, [weak = weak_from_this(), number] {
                if (const std::shared_ptr<CallAdmission> self = weak.lock())
                    self->expire(number);
            });
            return;
        }
    }
    decided(std::move(ticket));
}

// Runs with the mutex held and only collects the decisions; hand() calls them later. The queue is
// searched anew after each admission, since each one changes the counts and the shares.
void CallAdmission::admitWaiting(Decisions *decisions)
{
    for (;;) {
        // Of the calls that fit, the one whose user runs fewest, then the one waiting longest.
        auto best = m_waiting.end();
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if (roomFor(it->caller) != Room::Free)
                continue;
            // The strict comparison leaves a tie with the earlier entry, and calls are queued at
            // the back. A user with none running goes before one running 2 who has waited longer.
            if (best == m_waiting.end()
                || m_byUser.value(it->caller.user).calls < m_byUser.value(best->caller.user).calls)
                best = it;
        }
        if (best == m_waiting.end())
            return;
        decisions->emplace_back(std::move(best->decided), admitted(best->caller));
        m_waiting.erase(best);
    }
}

void CallAdmission::expire(quint64 number)
{
    Decisions decisions;
    {
        QMutexLocker lock(&m_mutex);
        const auto it =
            std::find_if(m_waiting.begin(), m_waiting.end(), [number](const Waiter &w) { return w.number == number; });
        if (it == m_waiting.end())
            return; // admitted meanwhile
        Waiter gone = std::move(*it);
        m_waiting.erase(it);
        // The refusal is worded while the counts are still those that held the call back. With 10
        // shared places, going from five users to four raises the share from 2 to 3, so others may
        // fit now.
        decisions.emplace_back(std::move(gone.decided), refused(gone.caller));
        // Its user wants no more: the others' shares grow.
        admitWaiting(&decisions);
    }
    hand(decisions);
}

void CallAdmission::leave(const Caller &caller)
{
    Decisions decisions;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_byUser.find(caller.user);
        // The entry goes with the last call, or share() would go on counting the user among those
        // wanting places.
        if (it != m_byUser.end() && --it->calls <= 0)
            m_byUser.erase(it);
        --m_total;
        // The caller is the ticket's own copy, so this undoes just what admitted() counted, even
        // if the user's later calls came with another administrator flag.
        if (caller.administrator)
            --m_ofAdmins;
        admitWaiting(&decisions);
    }
    hand(decisions);
}

// Needs the mutex free: a callback that drops its ticket at once comes back through leave(), which
// locks it and collects decisions of its own.
void CallAdmission::hand(Decisions &decisions)
{
    for (auto &[decided, ticket] : decisions)
        decided(std::move(ticket));
}

int CallAdmission::running(qint64 user) const
{
    QMutexLocker lock(&m_mutex);
    return m_byUser.value(user).calls;
}

int CallAdmission::running() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

int CallAdmission::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_waiting.size());
}

QString CallAdmission::UserRefusal(int perUser)
{
    return QStringLiteral("The user already has %1 statements running: try again when one has ended | "
                          "لدى المستخدم %1 عبارات قيد التنفيذ: أعد المحاولة عند انتهاء إحداها")
        .arg(perUser);
}

QString CallAdmission::TotalRefusal(int total)
{
    // %1 stands in both languages, and the one arg() call fills in both.
    return QStringLiteral("The server is running as many clients' statements as it allows (%1): try again in a "
                          "moment | ينفذ الخادم أكبر عدد يسمح به من عبارات العملاء (%1): أعد المحاولة بعد قليل")
        .arg(total);
}

} // namespace remote
