// The gate writes pass while the database file's integrity is checked.
#include "WriteGate.h"
#include "PerFile.h"

namespace sql {

namespace {

PerFile<WriteGate> &gates()
{
    static PerFile<WriteGate> all;
    return all;
}

} // namespace

std::shared_ptr<WriteGate> WriteGate::forFile(const QString &file)
{
    return gates().get(file);
}

std::shared_ptr<const WriteGate> WriteGate::find(const QString &file)
{
    return gates().find(file);
}

void WriteGate::hold()
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::Open)
        m_state = State::Checking;
}

void WriteGate::open()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Checking)
            m_state = State::Open;
    }
    m_changed.notify_all();
}

void WriteGate::refuse(const QString &why)
{
    {
        std::lock_guard lock(m_mutex);
        m_state = State::Refused;
        m_why = why;
    }
    m_changed.notify_all();
}

bool WriteGate::admit(QString *why) const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_state != State::Checking; });
    if (m_state == State::Open)
        return true;
    if (why)
        *why = m_why;
    return false;
}

WriteGate::State WriteGate::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

} // namespace sql
