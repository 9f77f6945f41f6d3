// Failed logins, counted per source address and user name: a session that
// fails three times loses its user and is closed, and the logins of a name
// from an address where it failed are checked one at a time and answered
// more and more slowly. Failures from one address never slow or refuse a
// login from another, so no one can keep a user out by guessing his password
// elsewhere. Besides, the logins from addresses with recent failures draw on
// one budget of CheckedPerSecond password checks a second for the whole
// server, which bounds guessing from many addresses and names at once; a
// login from an address without failures is never held by it.
//
// The wait holds no thread: the answer is delayed (Session::delayAnswer).
// While a login of a name with failures from the same address is checked or
// its answer waits, another is refused without being checked (its answer
// waits a moment, RefusalWaitMs at most).
//
// Names are counted as the database matches them (the ARABIC_CI_AI folding:
// case, accents, Arabic diacritics and the tatweel do not count), so a name
// spelled another way that still logs in is counted with the others.
// Failures are forgotten ForgetMs after the last one, and the table keeps at
// most MaxEntries addresses and names: beyond that those whose last failure
// is oldest are forgotten first.
#pragma once

#include <QHash> // std::hash of QString
#include <QMutex>
#include <QString>

#include <unordered_map>

class LoginThrottle
{
public:
    static constexpr int SessionLimit = 3;
    static constexpr int FirstDelayMs = 250;
    static constexpr int MaxDelayMs = 4000;
    // The most a refused login's answer waits.
    static constexpr int RefusalWaitMs = 250;
    static constexpr int MaxEntries = 10000;
    static constexpr int CheckedPerSecond = 20;
    static constexpr qint64 ForgetMs = 15 * 60 * 1000;
    // How long a name's successful login from an address is remembered.
    static constexpr qint64 KnownMs = qint64(7) * 24 * 60 * 60 * 1000;

    // The one throttle of the server.
    static LoginThrottle &instance();
    // The form a user name is counted under.
    static QString key(const QString &userName);

    // One login being checked.
    struct Check
    {
        QString address, userName;
    };
    enum class Refusal {
        None, // the check began
        SameLogin, // a login of this name from this address is checked or its answer waits
        Budget, // the server checks as many logins from failing addresses as it may this second
    };

    // How long the answer to a login of this name from this address waits:
    // nothing while it has no failures, then FirstDelayMs doubling with each
    // failure up to MaxDelayMs.
    int delayMs(const QString &address, const QString &userName) const;
    // Starts checking a login, whose answer is to wait *delayMs; otherwise
    // the reason, and *retryMs says how long until one may begin. A check
    // that began ends with failed() or succeeded().
    // *suspect (when given) tells whether the login comes from an address,
    // or is of a name from that address, with failures: its password check
    // waits behind those of the others (PasswordChecks). *known (when given)
    // tells whether the name logged in from that address within KnownMs and
    // is no suspect: its check goes before those of names and addresses not
    // seen, so that a flood of first guesses from new addresses never holds
    // the users of the workstations the server knows.
    Refusal begin(const Check &check, int *delayMs, int *retryMs, bool *suspect = nullptr, bool *known = nullptr);
    // How long a login of this name from this address is refused yet: 0
    // when one may begin (the budget aside).
    int refusedForMs(const Check &check) const;
    void failed(const Check &check);
    void succeeded(const Check &check);
    // A check that began and was not made after all (no place to check it):
    // nothing is counted.
    void abandoned(const Check &check);
    int entriesKept() const;
    // The first and the longest wait, and the budget (tests change them).
    void setDelays(int firstMs, int maxMs);
    void setBudget(int perSecond);
    // Forgets every failure (tests).
    void clear();

private:
    struct Entry
    {
        int failures = 0;
        quint64 lastFailure = 0; // the order of failures, not a time
        qint64 lastFailureMs = 0; // steady clock
        bool checking = false;
        qint64 busyUntilMs = 0; // steady clock: the answer of the last check waits until then
    };
    int delayFor(int failures) const;
    // The live entry of `key`; a stale one is forgotten.
    Entry *find(const QString &key, qint64 now);
    bool takeFromBudget(qint64 now, int *retryMs);
    void forgetOldest();

    mutable QMutex m_mutex;
    std::unordered_map<QString, Entry> m_entries;
    // The successful logins: address and name, and when (steady clock); at
    // most MaxEntries, the oldest forgotten first.
    std::unordered_map<QString, qint64> m_known;
    quint64 m_clock = 0;
    int m_firstDelayMs = FirstDelayMs;
    int m_maxDelayMs = MaxDelayMs;
    int m_budget = CheckedPerSecond;
    double m_tokens = 2.0 * CheckedPerSecond;
    qint64 m_tokensAtMs = 0;
};
