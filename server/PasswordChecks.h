// The password checks of logins, on the machine's cores and in an order no
// flood of guesses can starve: at most one check per processor runs at once;
// a login from an address, and of a name, without recent failures
// (LoginThrottle) takes the next free place before any login with failures;
// those with failures run on at most half the places, and when as many of
// them wait as there are places, the next is refused at once (the caller
// answers it as the throttle's budget does). So the administrator's login
// from a clean address waits for no guess, and a workstation's logins after
// a restart use every core.
#pragma once

#include <QMutex>
#include <QWaitCondition>

class PasswordChecks
{
public:
    // The server's one set of places.
    static PasswordChecks &instance();

    // Holds a place while it lives; `suspect`: the login has failures.
    class Turn
    {
    public:
        Turn(PasswordChecks &checks, bool suspect);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        // False: refused, too many checks with failures wait; no place held.
        bool taken() const { return m_taken; }

    private:
        PasswordChecks &m_checks;
        bool m_suspect;
        bool m_taken = false;
    };

    explicit PasswordChecks(int places);
    int places() const { return m_places; }
    // The checks running now, and those with failures waiting (tests).
    int running() const;
    int suspectsWaiting() const;

private:
    bool enter(bool suspect);
    void leave(bool suspect);

    const int m_places;
    const int m_suspectPlaces;
    mutable QMutex m_mutex;
    QWaitCondition m_freed;
    int m_running = 0;
    int m_suspectsRunning = 0;
    int m_cleanWaiting = 0;
    int m_suspectsWaiting = 0;
};
