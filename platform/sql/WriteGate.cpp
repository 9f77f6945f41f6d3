// The gate writes pass while the database file's integrity is checked.
#include "WriteGate.h"

#include <QFileInfo>
#include <QHash>

namespace sql {

namespace {

std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, std::weak_ptr<WriteGate>> &registry()
{
    static QHash<QString, std::weak_ptr<WriteGate>> gates;
    return gates;
}

} // namespace

std::shared_ptr<WriteGate> WriteGate::forFile(const QString &file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    std::lock_guard lock(registryMutex());
    if (std::shared_ptr<WriteGate> live = registry().value(path).lock())
        return live;
    auto gate = std::make_shared<WriteGate>();
    registry().insert(path, gate);
    return gate;
}

std::shared_ptr<const WriteGate> WriteGate::find(const QString &file)
{
    std::lock_guard lock(registryMutex());
    if (registry().isEmpty())
        return nullptr;
    return registry().value(QFileInfo(file).absoluteFilePath()).lock();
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
