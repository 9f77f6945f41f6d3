// TLS on the server's connections, through OpenSSL: the context every
// connection of a server shares (its certificate and key, TLS 1.2 and later
// only), and one connection's stream over its non-blocking descriptor. A
// stream is not safe to use from two threads at once: its connection's
// Outbox calls it under its lock.
#pragma once

#include "TlsIdentity.h"

#include <QString>
#include <cstddef>
#include <memory>

struct ssl_ctx_st;
struct ssl_st;

namespace remote {

class TlsServerContext
{
public:
    // The context serving `identity`; null and *error when the certificate
    // or the key cannot be used.
    static std::shared_ptr<const TlsServerContext> make(const TlsIdentity &identity, QString *error);
    ~TlsServerContext();
    TlsServerContext(const TlsServerContext &) = delete;
    TlsServerContext &operator=(const TlsServerContext &) = delete;

    // The fingerprint of the certificate served.
    const QString &fingerprint() const { return m_fingerprint; }
    ssl_ctx_st *handle() const { return m_context; }

private:
    TlsServerContext() = default;
    ssl_ctx_st *m_context = nullptr;
    QString m_fingerprint;
};

class TlsStream
{
public:
    // What a handshake step came to.
    enum class Step { Done, WantRead, WantWrite, Failed };
    // Results of read() and write() besides a count of bytes.
    static constexpr qint64 WouldBlock = 0;
    static constexpr qint64 Broken = -1;

    TlsStream(std::shared_ptr<const TlsServerContext> context, int descriptor);
    ~TlsStream();
    TlsStream(const TlsStream &) = delete;
    TlsStream &operator=(const TlsStream &) = delete;

    // Goes on with the server's side of the handshake as far as the socket allows.
    Step accept();
    bool established() const { return m_established; }
    // Plain bytes read into `buffer` (at most `size`), WouldBlock, or Broken
    // (the peer closed, or sent something that is not TLS).
    qint64 read(char *buffer, qint64 size);
    // Plain bytes of `data` sent (perhaps fewer than `size`), WouldBlock or Broken.
    qint64 write(const char *data, qint64 size);
    // Whether read() may give more with no notice of the socket: bytes it
    // read ahead wait in the stream. False after a read that found no whole
    // record there (its rest comes with the socket's next notice).
    bool hasPending() const;
    // Tells the peer the connection ends (as far as the socket takes it at once).
    void closeNotify();

private:
    // A read's or write's result as a count of bytes, WouldBlock or Broken.
    qint64 outcome(int result, size_t count);

    std::shared_ptr<const TlsServerContext> m_context; // outlives the stream's handle
    ssl_st *m_ssl = nullptr;
    bool m_established = false;
    bool m_starved = false; // the last read found no whole record
};

} // namespace remote
