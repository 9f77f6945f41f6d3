// The password checks of logins, on the machine's cores and in an order no
// flood of guesses can starve: at most one check per processor runs at once.
// A login of a name from an address where it logged in before (Known, see
// LoginThrottle) takes the next free place before all others; then a login
// from an address, and of a name, without recent failures (New); last those
// with failures (Suspect). New logins run on all places but one, those with
// failures on half the places at most. When as many logins with failures
// wait as there are places, or MaxNewWaitingPerPlace times as many new
// logins, the next of its kind is refused at once (the caller answers it as
// the throttle's budget does), so that waiting logins hold a bounded number
// of threads. So the administrator's login from his workstation waits for
// no guess, not even the first guesses of a flood from new addresses, and a
// workstation's logins after a restart use every core.
#pragma once

#include <QMutex>
#include <QWaitCondition>

class PasswordChecks
{
public:
    enum class Standing { Known, New, Suspect };
    static constexpr int MaxNewWaitingPerPlace = 12;

    // The server's one set of places.
    static PasswordChecks &instance();

    // Holds a place while it lives.
    class Turn
    {
    public:
        Turn(PasswordChecks &checks, Standing standing);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        // False: refused, too many checks of its kind wait; no place held.
        bool taken() const { return m_taken; }

    private:
        PasswordChecks &m_checks;
        Standing m_standing;
        bool m_taken = false;
    };

    explicit PasswordChecks(int places);
    int places() const { return m_places; }
    // The checks running now, and those waiting (tests).
    int running() const;
    int suspectsWaiting() const;
    int newWaiting() const;

private:
    bool enter(Standing standing);
    void leave(Standing standing);

    const int m_places;
    const int m_newPlaces;
    const int m_suspectPlaces;
    mutable QMutex m_mutex;
    QWaitCondition m_freed;
    int m_running = 0;
    int m_newRunning = 0;
    int m_suspectsRunning = 0;
    int m_knownWaiting = 0;
    int m_newWaiting = 0;
    int m_suspectsWaiting = 0;
};
