// The user a thread works for, named in the server's log lines: the remote
// dispatcher sets it for the time a call of a logged-in session runs.
#pragma once

#include <QString>

// The user of the current thread's call; empty outside a call or before a login.
QString CurrentLogUser();

// Names the user of the current thread while it lives; the one before comes back after.
class LogUserScope
{
public:
    explicit LogUserScope(const QString &user);
    ~LogUserScope();
    LogUserScope(const LogUserScope &) = delete;
    LogUserScope &operator=(const LogUserScope &) = delete;

private:
    QString m_previous;
};
