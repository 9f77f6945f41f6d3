// The places of the logins' password checks.
#include "server/security/PasswordChecks.h"

#include <QThread>

#include <algorithm>

PasswordChecks &PasswordChecks::instance()
{
    static PasswordChecks checks(std::max(2, QThread::idealThreadCount()));
    return checks;
}

PasswordChecks::PasswordChecks(int places)
    : m_places(std::max(1, places)), m_newPlaces(std::max(1, m_places - 1)), m_suspectPlaces(std::max(1, places / 2)),
      m_namePlaces(m_places >= 4 ? m_places - 1 : m_places)
{}

bool PasswordChecks::fits(Standing standing, const QString &name) const
{
    if (m_running >= m_places || m_byName.value(name) >= m_namePlaces)
        return false;
    switch (standing) {
    case Standing::Known:
        return true;
    case Standing::New:
        return m_newRunning < m_newPlaces; // one place kept for known logins
    case Standing::Suspect: // behind every other login waiting
        return m_suspectsRunning < m_suspectPlaces && waitingOf(Standing::Known) == 0 && waitingOf(Standing::New) == 0;
    }
    return false;
}

const PasswordChecks::Waiting *PasswordChecks::next() const
{
    // The first rank with a login that fits goes; in it, the name running
    // fewest checks, then the login waiting longest.
    for (const Standing rank : {Standing::Known, Standing::New, Standing::Suspect}) {
        const Waiting *best = nullptr;
        for (const Waiting &w : m_waiting) {
            if (w.standing != rank || !fits(w.standing, w.name))
                continue;
            if (!best || m_byName.value(w.name) < m_byName.value(best->name))
                best = &w;
        }
        if (best)
            return best;
        // A waiting login of this rank held by its name's share lets the next rank go.
    }
    return nullptr;
}

int PasswordChecks::waitingOf(Standing standing) const
{
    return int(std::count_if(m_waiting.begin(), m_waiting.end(),
                             [standing](const Waiting &w) { return w.standing == standing; }));
}

bool PasswordChecks::enter(Standing standing, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    if (standing == Standing::New && waitingOf(Standing::New) >= MaxNewWaitingPerPlace * m_places)
        return false;
    if (standing == Standing::Suspect && waitingOf(Standing::Suspect) >= m_places)
        return false;
    QWaitCondition turn;
    const auto me = m_waiting.insert(m_waiting.end(), {m_nextNumber++, standing, name, &turn});
    while (next() != &*me)
        turn.wait(&m_mutex);
    m_waiting.erase(me);
    ++m_running;
    ++m_byName[name];
    if (standing == Standing::New)
        ++m_newRunning;
    if (standing == Standing::Suspect)
        ++m_suspectsRunning;
    wakeNext(); // it may take another free place
    return true;
}

void PasswordChecks::wakeNext()
{
    // Only the login that goes next is woken: a hundred waiting logins
    // woken at every change would take turns on the lock for nothing.
    if (const Waiting *w = next())
        w->turn->wakeOne();
}

void PasswordChecks::leave(Standing standing, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    --m_running;
    const auto it = m_byName.find(name);
    if (it != m_byName.end() && --it.value() <= 0)
        m_byName.erase(it);
    if (standing == Standing::New)
        --m_newRunning;
    if (standing == Standing::Suspect)
        --m_suspectsRunning;
    wakeNext();
}

int PasswordChecks::running() const
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

int PasswordChecks::running(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_byName.value(name);
}

int PasswordChecks::suspectsWaiting() const
{
    QMutexLocker lock(&m_mutex);
    return waitingOf(Standing::Suspect);
}

int PasswordChecks::newWaiting() const
{
    QMutexLocker lock(&m_mutex);
    return waitingOf(Standing::New);
}

int PasswordChecks::knownWaiting() const
{
    QMutexLocker lock(&m_mutex);
    return waitingOf(Standing::Known);
}

PasswordChecks::Turn::Turn(PasswordChecks &checks, Standing standing, const QString &name)
    : m_checks(checks), m_standing(standing), m_name(name)
{
    m_taken = m_checks.enter(standing, name);
}

PasswordChecks::Turn::~Turn()
{
    if (m_taken)
        m_checks.leave(m_standing, m_name);
}
