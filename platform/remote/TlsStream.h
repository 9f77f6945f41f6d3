// TLS through OpenSSL, TLS 1.2 and later only: the context every connection
// of a server shares (its certificate and key), the context of a client's
// connections (the authority it checks servers against, if any), and one
// connection's stream over its non-blocking descriptor, either side's. A
// stream is not safe to use from two threads at once: a server connection's
// Outbox calls it under its lock.
#pragma once

#include "TlsIdentity.h"
#include "TlsThreadState.h"

#include <QString>
#include <cstddef>
#include <memory>

struct ssl_ctx_st;
struct ssl_method_st;
struct ssl_st;

namespace remote {

// OpenSSL writes to a socket with write(), which raises SIGPIPE when the
// peer has gone: from the first call on, such a write fails instead and the
// process goes on (unless the program set its own handling of SIGPIPE).
void IgnoreBrokenPipes();

// What the contexts of both sides share: OpenSSL's handle.
class TlsContext
{
public:
    virtual ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;
    ssl_ctx_st *handle() const { return m_context; }

protected:
    TlsContext() = default;
    // Makes the context of `method`, TLS 1.2 and later only; false and
    // *error when OpenSSL cannot.
    bool begin(const ssl_method_st *method, QString *error);
    ssl_ctx_st *m_context = nullptr;
};

class TlsServerContext : public TlsContext
{
public:
    // The context serving `identity`; null and *error when the certificate
    // or the key cannot be used.
    static std::shared_ptr<const TlsServerContext> make(const TlsIdentity &identity, QString *error);

    // The fingerprint of the certificate served.
    const QString &fingerprint() const { return m_fingerprint; }

private:
    TlsServerContext() = default;
    QString m_fingerprint;
};

class TlsClientContext : public TlsContext
{
public:
    // A client's context. With an authority file (PEM, one certificate or
    // more), servers are checked against those certificates alone (see
    // TlsStream::verifyError); without one, none is checked, and the caller
    // judges the certificate by its fingerprint. Null and *error when the
    // file holds no certificate or cannot be read.
    static std::shared_ptr<const TlsClientContext> make(const QString &authorityFile, QString *error);

    bool checksAuthority() const { return m_checksAuthority; }

private:
    TlsClientContext() = default;
    bool m_checksAuthority = false;
};

class TlsStream
{
public:
    // What a handshake step came to.
    enum class Step { Done, WantRead, WantWrite, Failed };
    // Results of read() and write() besides a count of bytes.
    static constexpr qint64 WouldBlock = 0;
    static constexpr qint64 Broken = -1;

    // A server's stream.
    TlsStream(std::shared_ptr<const TlsServerContext> context, int descriptor);
    // A client's stream to `host` (a name or a numeric address), to which the
    // certificate must have been issued when the context checks an
    // authority; a name also goes to the server (SNI).
    TlsStream(std::shared_ptr<const TlsClientContext> context, int descriptor, const QString &host);
    ~TlsStream();
    TlsStream(const TlsStream &) = delete;
    TlsStream &operator=(const TlsStream &) = delete;

    // Goes on with the server's side of the handshake as far as the socket allows.
    Step accept();
    // Goes on with the client's side of the handshake as far as the socket allows.
    Step connect();
    bool established() const { return m_established; }
    // The fingerprint of the certificate the peer showed; empty before it
    // showed one.
    QString peerFingerprint() const;
    // Why the peer's certificate fails the authority's check (its chain or
    // its host); empty when it passes, or when the context checks none.
    QString verifyError() const;
    // Why the last step or read failed, as far as OpenSSL tells.
    const QString &failure() const { return m_failure; }
    // Plain bytes read into `buffer` (at most `size`), WouldBlock, or Broken
    // (the peer closed, or sent something that is not TLS).
    qint64 read(char *buffer, qint64 size);
    // Plain bytes of `data` sent (perhaps fewer than `size`), WouldBlock or Broken.
    qint64 write(const char *data, qint64 size);
    // After WouldBlock (or a step's WantRead or WantWrite): whether the
    // stream waits for the socket to take bytes rather than to give some.
    bool wantsWrite() const { return m_wantsWrite; }
    // Whether read() may give more with no notice of the socket: bytes it
    // read ahead wait in the stream. False after a read that found no whole
    // record there (its rest comes with the socket's next notice).
    bool hasPending() const;
    // Tells the peer the connection ends (as far as the socket takes it at once).
    void closeNotify();

private:
    // A read's or write's result as a count of bytes, WouldBlock or Broken.
    qint64 outcome(int result, size_t count);
    // What a handshake step's result comes to.
    Step step(int result);
    // One step of either side's handshake (SSL_accept or SSL_connect).
    Step handshake(int (*side)(ssl_st *));
    // A server's stream has OpenSSL's state of its thread freed as the
    // thread finishes (TlsThreadState.h); a client's threads are the
    // application's, whose state OpenSSL frees as they end.
    void watchThread() const
    {
        if (m_server)
            freeTlsStateWithThread();
    }

    std::shared_ptr<const TlsContext> m_context; // outlives the stream's handle
    ssl_st *m_ssl = nullptr;
    QString m_failure;
    bool m_server = true;
    bool m_established = false;
    bool m_checksAuthority = false; // a client's stream whose context checks an authority
    bool m_wantsWrite = false;
    bool m_starved = false; // the last read found no whole record
};

} // namespace remote
