// Failed logins: a session that fails three times loses its user and is
// closed, and repeated failures for one user name are answered more
// and more slowly, so passwords cannot be tried quickly from many sessions.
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

    // How long to wait before checking a login of this name: nothing while it
    // has no failures, then FirstDelayMs doubling with each one up to MaxDelayMs.
    int delayMs(const QString &userName) const;
    void failed(const QString &userName);
    void succeeded(const QString &userName);
    int namesKept() const;

private:
    struct Entry {
        int failures = 0;
        quint64 lastFailure = 0; // the order of failures, not a time
    };
    void forgetOldest();

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_failures;
    quint64 m_clock = 0;
};
