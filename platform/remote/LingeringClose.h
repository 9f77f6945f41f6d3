// Connections the server ends after a last answer (a refusal, say) while
// the peer may still be sending. Closing a socket with bytes unread answers
// them with a reset, and a reset can take the last answer with it before
// the peer reads it. So the sending side is shut first (the answer leaves,
// then the end), and what the peer still sends is read and dropped until it
// closes its side too, or a short time passes.
//
// Loop thread only: the descriptors are watched by that thread's notifiers.
#pragma once

#include <QtGlobal>
#include <map>

class QObject;
class QSocketNotifier;

namespace remote {

class LingeringClose
{
public:
    // How long a peer is read at most, and how many linger at once at most
    // (more are closed at once: a crowd of them holds no descriptors).
    static constexpr qint64 LingerMs = 2000;
    static constexpr int MostLingering = 256;

    explicit LingeringClose(QObject *parent);
    ~LingeringClose();
    LingeringClose(const LingeringClose &) = delete;
    LingeringClose &operator=(const LingeringClose &) = delete;

    // Takes `descriptor`, whose sending side is shut.
    void add(int descriptor, qint64 nowMs);
    // Closes the ones whose time has passed.
    void sweep(qint64 nowMs);
    int count() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        QSocketNotifier *notifier = nullptr;
        qint64 untilMs = 0;
    };
    void drain(int descriptor);
    void finish(int descriptor);

    QObject *m_parent;
    std::map<int, Entry> m_entries;
};

} // namespace remote
