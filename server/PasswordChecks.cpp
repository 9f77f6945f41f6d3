// The places of the logins' password checks.
#include "server/PasswordChecks.h"

#include <QThread>

#include <algorithm>

// Limits how many password checks run at once with counters under one mutex and a shared wait
// condition. A Turn calls enter() when built, which blocks the thread until its kind of login may
// run, and its destructor calls leave() only if a place was taken.
PasswordChecks &PasswordChecks::instance()
{
    static PasswordChecks checks(std::max(2, QThread::idealThreadCount()));
    return checks;
}

// Integer division rounds down: 5 places leave 2 for suspects. With 1 place the floor of 1 still
// lets them run.
PasswordChecks::PasswordChecks(int places) : m_places(std::max(1, places)), m_suspectPlaces(std::max(1, places / 2)) {}

bool PasswordChecks::enter(bool suspect)
{
    QMutexLocker lock(&m_mutex);
    if (suspect) {
        if (m_suspectsWaiting >= m_places)
            return false;
        ++m_suspectsWaiting;
        // Behind every login without failures, and on half the places at most.
        while (m_running >= m_places || m_cleanWaiting > 0 || m_suspectsRunning >= m_suspectPlaces)
            m_freed.wait(&m_mutex);
        --m_suspectsWaiting;
        ++m_suspectsRunning;
    } else {
        ++m_cleanWaiting;
        while (m_running >= m_places)
            m_freed.wait(&m_mutex);
        --m_cleanWaiting;
    }
    ++m_running;
    return true;
}

void PasswordChecks::leave(bool suspect)
{
    QMutexLocker lock(&m_mutex);
    --m_running;
    if (suspect)
        --m_suspectsRunning;
    // Waiters wait on different conditions, so waking just one could pick a suspect that must
    // sleep again while a clean login stays asleep.
    m_freed.wakeAll();
}

int PasswordChecks::running() const
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

int PasswordChecks::suspectsWaiting() const
{
    QMutexLocker lock(&m_mutex);
    return m_suspectsWaiting;
}

PasswordChecks::Turn::Turn(PasswordChecks &checks, bool suspect) : m_checks(checks), m_suspect(suspect)
{
    m_taken = m_checks.enter(suspect);
}

PasswordChecks::Turn::~Turn()
{
    if (m_taken)
        m_checks.leave(m_suspect);
}
