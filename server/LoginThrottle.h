// Failed logins: a session that fails three times loses its user and is
// closed, and repeated failures for one user name are answered more
// and more slowly, so passwords cannot be tried quickly from many sessions.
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

    // The one throttle of the server.
    static LoginThrottle &instance();

    // How long to wait before checking a login of this name: nothing while it
    // has no failures, then FirstDelayMs doubling with each one up to MaxDelayMs.
    int delayMs(const QString &userName) const;
    void failed(const QString &userName);
    void succeeded(const QString &userName);

private:
    static QString key(const QString &userName) { return userName.trimmed().toCaseFolded(); }

    mutable QMutex m_mutex;
    QHash<QString, int> m_failures;
};
