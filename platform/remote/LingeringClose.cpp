/*
 * Reads and drops what peers still send on half-closed sockets, then closes them. add() gives each
 * descriptor a notifier and a deadline; drain() runs when bytes or the peer's end arrive, and
 * sweep(), which the owner has to call, ends those past their time. Both end an entry through
 * finish(), as does the destructor.
 */
#include "LingeringClose.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace remote {

LingeringClose::LingeringClose(QObject *parent) : m_parent(parent) {}

LingeringClose::~LingeringClose()
{
    while (!m_entries.empty())
        finish(m_entries.begin()->first);
}

void LingeringClose::add(int descriptor, qint64 nowMs)
{
    if (int(m_entries.size()) >= MostLingering) {
        ::close(descriptor);
        return;
    }
    auto *notifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, m_parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, descriptor] { drain(descriptor); });
    m_entries[descriptor] = Entry{notifier, nowMs + LingerMs};
}

void LingeringClose::sweep(qint64 nowMs)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const int descriptor = it->first;
        const bool late = nowMs >= it->second.untilMs;
        // Steps on before finish() erases this entry; erasing from a std::map leaves iterators to
        // the other entries valid.
        ++it;
        if (late)
            finish(descriptor);
    }
}

void LingeringClose::drain(int descriptor)
{
    char scratch[16 * 1024];
    for (;;) {
        // MSG_DONTWAIT keeps an emptied socket from blocking the loop thread: recv() then fails
        // with EAGAIN and the notifier calls again when more comes.
        const ssize_t n = ::recv(descriptor, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        break; // the peer closed its side, or the connection broke
    }
    finish(descriptor);
}

void LingeringClose::finish(int descriptor)
{
    const auto it = m_entries.find(descriptor);
    if (it == m_entries.end())
        return;
    // The notifier may be the one whose signal runs now: it goes later,
    // watching nothing, and the descriptor closes after it stops watching.
    it->second.notifier->setEnabled(false);
    it->second.notifier->deleteLater();
    m_entries.erase(it);
    ::close(descriptor);
}

} // namespace remote
