// The gate writes pass while the database file's integrity is checked.
#include "WriteGate.h"
#include "PerFile.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace sql {

namespace {

PerFile<WriteGate> &gates()
{
    static PerFile<WriteGate> all;
    return all;
}

std::mutex textMutex;

QString &lostTextOfProcess()
{
    static QString text = QStringLiteral("The database file was removed or replaced: nothing more can be kept");
    return text;
}

} // namespace

std::shared_ptr<WriteGate> WriteGate::forFile(const QString &file)
{
    std::shared_ptr<WriteGate> gate = gates().get(file);
    std::lock_guard lock(gate->m_mutex);
    if (!gate->m_identified) {
        gate->m_file = QFileInfo(file).absoluteFilePath();
        struct stat st
        {};
        if (::stat(QFile::encodeName(gate->m_file).constData(), &st) == 0) {
            gate->m_device = st.st_dev;
            gate->m_inode = st.st_ino;
            gate->m_identified = true;
        }
    }
    return gate;
}

std::shared_ptr<WriteGate> WriteGate::find(const QString &file)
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
        if (m_lost)
            return; // the file's loss is what a write is told
        m_state = State::Refused;
        m_why = why;
    }
    m_changed.notify_all();
}

bool WriteGate::admit(QString *why) const
{
    std::unique_lock lock(m_mutex);
    if (m_state == State::Checking && m_onWait) {
        const std::function<void()> wanted = std::move(m_onWait);
        m_onWait = nullptr;
        lock.unlock();
        wanted();
        lock.lock();
    }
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

bool WriteGate::fileAtPath() const
{
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_identified)
            return true;
        path = QFile::encodeName(m_file);
        device = m_device;
        inode = m_inode;
    }
    struct stat st
    {};
    return ::stat(path.constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

bool WriteGate::lose()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        if (m_lost)
            return false;
        m_lost = true;
        m_state = State::Refused;
        m_why = lostText();
        handler = m_onLost;
    }
    m_changed.notify_all();
    if (handler)
        handler();
    return true;
}

bool WriteGate::lost() const
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}

void WriteGate::onWait(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_onWait = std::move(handler);
}

void WriteGate::onLost(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_onLost = std::move(handler);
}

QString WriteGate::lostText()
{
    std::lock_guard lock(textMutex);
    return lostTextOfProcess();
}

void WriteGate::setLostText(const QString &text)
{
    std::lock_guard lock(textMutex);
    lostTextOfProcess() = text;
}

} // namespace sql
