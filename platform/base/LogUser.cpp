// The current thread's user for the log lines.
#include "platform/base/LogUser.h"

#include <utility>

namespace {

thread_local QString currentUser;

} // namespace

QString CurrentLogUser()
{
    return currentUser;
}

LogUserScope::LogUserScope(const QString &user) : m_previous(std::exchange(currentUser, user)) {}

LogUserScope::~LogUserScope()
{
    currentUser = std::move(m_previous);
}
