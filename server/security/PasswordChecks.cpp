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
    : m_places(std::max(1, places)), m_newPlaces(std::max(1, m_places - 1)), m_suspectPlaces(std::max(1, places / 2))
{}

bool PasswordChecks::enter(Standing standing)
{
    QMutexLocker lock(&m_mutex);
    switch (standing) {
    case Standing::Known:
        ++m_knownWaiting;
        while (m_running >= m_places)
            m_freed.wait(&m_mutex);
        --m_knownWaiting;
        break;
    case Standing::New:
        if (m_newWaiting >= MaxNewWaitingPerPlace * m_places)
            return false;
        ++m_newWaiting;
        // Behind every known login, and one place kept for those.
        while (m_running >= m_places || m_knownWaiting > 0 || m_newRunning >= m_newPlaces)
            m_freed.wait(&m_mutex);
        --m_newWaiting;
        ++m_newRunning;
        break;
    case Standing::Suspect:
        if (m_suspectsWaiting >= m_places)
            return false;
        ++m_suspectsWaiting;
        // Behind every other login, and on half the places at most.
        while (m_running >= m_places || m_knownWaiting > 0 || m_newWaiting > 0 || m_suspectsRunning >= m_suspectPlaces)
            m_freed.wait(&m_mutex);
        --m_suspectsWaiting;
        ++m_suspectsRunning;
        break;
    }
    ++m_running;
    return true;
}

void PasswordChecks::leave(Standing standing)
{
    QMutexLocker lock(&m_mutex);
    --m_running;
    if (standing == Standing::New)
        --m_newRunning;
    if (standing == Standing::Suspect)
        --m_suspectsRunning;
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

int PasswordChecks::newWaiting() const
{
    QMutexLocker lock(&m_mutex);
    return m_newWaiting;
}

PasswordChecks::Turn::Turn(PasswordChecks &checks, Standing standing) : m_checks(checks), m_standing(standing)
{
    m_taken = m_checks.enter(standing);
}

PasswordChecks::Turn::~Turn()
{
    if (m_taken)
        m_checks.leave(m_standing);
}
