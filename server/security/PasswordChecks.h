// The password checks of logins, on the machine's cores and in an order no
// flood of logins can starve: at most one check per processor runs at once.
// A login of a name from an address where it logged in before (Known, see
// LoginThrottle) takes the next free place before all others; then a login
// from an address, and of a name, without recent failures (New); last those
// with failures (Suspect). New logins run on all places but one, those with
// failures on half the places at most. Inside each rank the names share the
// places: the next to go is the login whose name has the fewest checks
// running (then the one waiting longest), and no name holds every place (of
// four or more), so one name's flood of logins, even correct ones from its
// own workstation, waits behind the other names' logins. When as many logins with failures
// wait as there are places, or MaxNewWaitingPerPlace times as many new
// logins, the next of its kind is refused at once (the caller answers it as
// the throttle's budget does), so that waiting logins hold a bounded number
// of threads. So the administrator's login from his workstation waits for
// no guess, not even the first guesses of a flood from new addresses, nor
// for another user's flood of logins, and a workstation's logins after a
// restart use every core but one.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <list>

class PasswordChecks
{
public:
    enum class Standing { Known, New, Suspect };
    static constexpr int MaxNewWaitingPerPlace = 12;

    // The server's one set of places.
    static PasswordChecks &instance();

    // Holds a place while it lives; `name` is the login's name as the
    // throttle counts it (LoginThrottle::key).
    class Turn
    {
    public:
        Turn(PasswordChecks &checks, Standing standing, const QString &name);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        // False: refused, too many checks of its kind wait; no place held.
        bool taken() const { return m_taken; }

    private:
        PasswordChecks &m_checks;
        Standing m_standing;
        QString m_name;
        bool m_taken = false;
    };

    explicit PasswordChecks(int places);
    int places() const { return m_places; }
    // The checks running now, of one name, and those waiting (tests).
    int running() const;
    int running(const QString &name) const;
    int suspectsWaiting() const;
    int newWaiting() const;
    int knownWaiting() const;

private:
    struct Waiting
    {
        quint64 number = 0;
        Standing standing = Standing::New;
        QString name;
        QWaitCondition *turn = nullptr; // its own: woken when it goes next
    };
    bool enter(Standing standing, const QString &name);
    void leave(Standing standing, const QString &name);
    // Whether a login of `standing` and `name` could take a free place now,
    // its rank's bound and its name's share counted (mutex held).
    bool fits(Standing standing, const QString &name) const;
    // The waiting login that goes next; nullptr while none may (mutex held).
    const Waiting *next() const;
    int waitingOf(Standing standing) const;
    // Wakes the waiting login that goes next, if one may (mutex held).
    void wakeNext();

    const int m_places;
    const int m_newPlaces;
    const int m_suspectPlaces;
    const int m_namePlaces;
    mutable QMutex m_mutex;
    int m_running = 0;
    int m_newRunning = 0;
    int m_suspectsRunning = 0;
    QHash<QString, int> m_byName;
    std::list<Waiting> m_waiting;
    quint64 m_nextNumber = 1;
};
