// The failure a client proxy raises when a remote call does not come back:
// the connection is gone, the server refused the call or answered an error.
// The data-access wrappers decide whether it is shown, answered or passed on.
#pragma once

#include <QString>
#include <stdexcept>

class RemoteCallError : public std::runtime_error
{
public:
    explicit RemoteCallError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
