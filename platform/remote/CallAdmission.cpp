// Admission of the calls that run a client's SQL: caps per user and in all.
#include "CallAdmission.h"

#include <utility>

namespace remote {

CallAdmission::Ticket::Ticket(Ticket &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_user(other.m_user),
      m_admitted(std::exchange(other.m_admitted, false)), m_refusal(std::move(other.m_refusal))
{}

CallAdmission::Ticket &CallAdmission::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_user = other.m_user;
        m_admitted = std::exchange(other.m_admitted, false);
        m_refusal = std::move(other.m_refusal);
    }
    return *this;
}

CallAdmission::Ticket::~Ticket()
{
    release();
}

void CallAdmission::Ticket::release()
{
    if (m_owner && m_admitted)
        m_owner->leave(m_user);
    m_owner = nullptr;
    m_admitted = false;
}

CallAdmission::Ticket CallAdmission::admit(qint64 user)
{
    Ticket ticket;
    QMutexLocker lock(&m_mutex);
    if (m_limits.perUser > 0 && m_byUser.value(user) >= m_limits.perUser) {
        ticket.m_refusal = UserRefusal(m_limits.perUser);
        return ticket;
    }
    if (m_limits.total > 0 && m_total >= m_limits.total) {
        ticket.m_refusal = TotalRefusal(m_limits.total);
        return ticket;
    }
    ++m_byUser[user];
    ++m_total;
    ticket.m_owner = this;
    ticket.m_user = user;
    ticket.m_admitted = true;
    return ticket;
}

void CallAdmission::leave(qint64 user)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_byUser.find(user);
    if (it != m_byUser.end() && --it.value() <= 0)
        m_byUser.erase(it);
    --m_total;
}

int CallAdmission::running(qint64 user) const
{
    QMutexLocker lock(&m_mutex);
    return m_byUser.value(user);
}

int CallAdmission::running() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

QString CallAdmission::UserRefusal(int perUser)
{
    return QStringLiteral("The user already has %1 statements running: try again when one has ended | "
                          "لدى المستخدم %1 عبارات قيد التنفيذ: أعد المحاولة عند انتهاء إحداها")
        .arg(perUser);
}

QString CallAdmission::TotalRefusal(int total)
{
    return QStringLiteral("The server is running as many clients' statements as it allows (%1): try again in a "
                          "moment | ينفذ الخادم أكبر عدد يسمح به من عبارات العملاء (%1): أعد المحاولة بعد قليل")
        .arg(total);
}

} // namespace remote
