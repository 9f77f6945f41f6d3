// What waits to leave one connection of the server. Whoever has an answer
// hands it over here and goes on at once: what the socket takes now is sent
// on the spot, from the calling thread, and the rest waits here until the
// connection's networking thread sees the socket writable again. Nothing here
// ever blocks, so a peer that reads nothing holds no thread; it only lets the
// queue grow, which the networking thread watches (queuedBytes, idleMs). An
// answer the system's buffers took whole is watched too: bytes the peer has
// not acknowledged that stay so tell of a peer that stopped reading.
//
// The outbox owns the connection's descriptor and alone closes it, or hands
// it over once nothing more can be sent on it, under its lock: a number
// reused by a later connection can never receive an answer meant for this
// one. On a TLS connection it owns the stream too, and the
// networking thread reads through it (receive) under the same lock, since a
// stream serves one thread at a time.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <atomic>
#include <deque>
#include <initializer_list>
#include <memory>

namespace remote {

class TlsStream;

class Outbox
{
public:
    enum class Result {
        Sent, // all of it left
        Waiting, // part of it waits behind bytes that already waited
        StartedWaiting, // part of it waits, and nothing did before: the networking thread must watch the socket
        Closed, // the connection is closed or broken; nothing was sent
    };

    explicit Outbox(int descriptor);
    ~Outbox();
    // From now on the connection speaks TLS through `stream` (networking
    // thread, before anything is sent).
    void useTls(std::unique_ptr<TlsStream> stream);
    bool isTls() const { return m_tls != nullptr; }
    // Goes on with the TLS handshake (see TlsStream::accept), as an int of
    // TlsStream::Step.
    int handshake();
    // Bytes come from the peer, read into `buffer` (networking thread):
    // their count; 0 when none wait; -1 when the peer went or the connection broke.
    qint64 receive(char *buffer, qint64 size);
    // Bytes already read from the socket wait to be received.
    bool hasPendingReceive() const;
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    int descriptor() const { return m_fd; }
    // Queues the pieces, in order, behind what waits, and sends what the socket takes.
    Result send(std::initializer_list<QByteArray> pieces);
    Result send(const QByteArray &bytes) { return send({bytes}); }
    // Sends what waits, as far as the socket takes it (networking thread);
    // false when the connection broke.
    bool flush();
    // Bytes waiting to be sent.
    qint64 queuedBytes() const { return m_queued.load(std::memory_order_relaxed); }
    // Adds the bytes waiting here to `*total` too, as they come and go (the
    // server's count over all its connections); before anything is sent.
    void countInto(std::shared_ptr<std::atomic<qint64>> total) { m_total = std::move(total); }
    // While bytes wait, here or in the system's buffers unacknowledged by
    // the peer: milliseconds since the peer last took some; 0 otherwise
    // (networking thread).
    qint64 idleMs();
    // Closes the descriptor (networking thread); later sends answer Closed.
    // `drop`: what the system still holds to send is dropped and the peer
    // told at once (a peer that reads nothing would otherwise keep it there).
    void close(bool drop = false);
    // Ends the sending side after what was sent (on TLS, the end alert
    // first) and hands the descriptor, still open for reading, to the caller,
    // who closes it (networking thread); later sends answer Closed. -1 when
    // the connection was closed already.
    int shutSending();

private:
    void queue(const QByteArray &piece); // under the lock
    bool writeQueued(); // under the lock; false when broken
    bool writeQueuedTls();
    void sent(qint64 bytes);
    void changeQueued(qint64 delta); // under the lock
    void dropQueued(); // under the lock
    // Under the lock: marks the outbox closed and ends its TLS stream (with
    // the end alert unless `drop`), what waits dropped; false when it was
    // closed already.
    bool endStream(bool drop);

    mutable QMutex m_mutex;
    int m_fd;
    std::unique_ptr<TlsStream> m_tls;
    bool m_closed = false;
    bool m_broken = false;
    std::deque<QByteArray> m_queue;
    qsizetype m_offset = 0; // of the first queued piece, already sent
    std::atomic<qint64> m_queued{0};
    std::shared_ptr<std::atomic<qint64>> m_total;
    qint64 m_lastProgressMs = 0;
    qint64 m_unacknowledged = 0; // by the peer, as last seen
};

// Milliseconds of a steady clock, for the transports' time-outs.
qint64 steadyNowMs();

} // namespace remote
