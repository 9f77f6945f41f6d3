// Failed logins: a session that fails three times loses its user and is
// closed, and repeated failures for one user name are answered more
// and more slowly, so passwords cannot be tried quickly from many sessions.
// The wait holds no thread: the answer is delayed (Session::delayAnswer), and
// while a name with failures is being checked or its answer waits, another
// login of that name is refused at once, so many sessions together try a
// name no faster than one.
//
// Names are counted as the database matches them (the ARABIC_CI_AI folding:
// case, accents, Arabic diacritics and the tatweel do not count), so a name
// spelled another way that still logs in is counted with the others. The
// table keeps at most MaxNames names: beyond that the names whose last
// failure is oldest are forgotten first.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

class LoginThrottle
{
public:
    static constexpr int SessionLimit = 3;
    static constexpr int FirstDelayMs = 250;
    static constexpr int MaxDelayMs = 4000;
    static constexpr int MaxNames = 10000;

    // The one throttle of the server.
    static LoginThrottle &instance();
    // The form a user name is counted under.
    static QString key(const QString &userName);

    // How long the answer to a login of this name waits: nothing while it
    // has no failures, then FirstDelayMs doubling with each one up to MaxDelayMs.
    int delayMs(const QString &userName) const;
    // Starts checking a login of this name, whose answer is to wait *delayMs;
    // false when another login of the name (one with failures) is being
    // checked or answered. A check that begins ends with failed() or succeeded().
    bool begin(const QString &userName, int *delayMs);
    // How long logins of this name are refused yet: 0 when one may begin.
    int refusedForMs(const QString &userName) const;
    void failed(const QString &userName);
    void succeeded(const QString &userName);
    int namesKept() const;
    // The first and the longest wait (tests lengthen them).
    void setDelays(int firstMs, int maxMs);

private:
    struct Entry {
        int failures = 0;
        quint64 lastFailure = 0; // the order of failures, not a time
        bool checking = false;
        qint64 busyUntilMs = 0;  // steady clock: the answer of the last check waits until then
    };
    int delayFor(int failures) const;
    void forgetOldest();

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_failures;
    quint64 m_clock = 0;
    int m_firstDelayMs = FirstDelayMs;
    int m_maxDelayMs = MaxDelayMs;
};
