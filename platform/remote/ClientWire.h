// The client's end of one connection to the server: a socket of the system,
// connected without blocking and with a deadline, TLS over it unless the
// connection is plain, and reads and writes that wait for the socket with
// poll() until a deadline. A read goes straight into the caller's buffer:
// a plain one from the system, a TLS one decrypted there.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <initializer_list>
#include <memory>

class QDeadlineTimer;

namespace remote {

class TlsClientContext;
class TlsStream;

class ClientWire
{
public:
    ClientWire();
    ~ClientWire();
    ClientWire(const ClientWire &) = delete;
    ClientWire &operator=(const ClientWire &) = delete;

    // Connects to `host` (a name or a numeric address) at `port`, leaving
    // from `sourceAddress` unless it is empty; each address of the host is
    // tried in turn. False and *error when none takes the connection
    // before the deadline.
    bool connect(const QString &host, int port, const QString &sourceAddress, const QDeadlineTimer &deadline,
                 QString *error);
    // Does the client's side of the TLS handshake over the connection, to
    // `host`. *fingerprint is that of the certificate the server showed
    // (empty when it showed none), also when the handshake fails. False and
    // *error (the reason alone) when it fails or the deadline passes first;
    // the connection is then closed. Nothing of the caller's has been sent:
    // it judges the certificate (verifyError(), or the fingerprint) first.
    bool secure(std::shared_ptr<const TlsClientContext> context, const QString &host, const QDeadlineTimer &deadline,
                QString *fingerprint, QString *error);
    // Why the certificate fails the context's authority; empty when it
    // passes or none is checked.
    QString verifyError() const;
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Writes all of `parts`, in order; false and *error when the deadline
    // passes first or the connection fails.
    bool write(std::initializer_list<QByteArrayView> parts, const QDeadlineTimer &deadline, QString *error);
    // Reads at least one byte and at most `size` into `buffer`, waiting for
    // them until the deadline: the count, or -1 and *error when the
    // deadline passes first or the server closed the connection.
    qint64 read(char *buffer, qint64 size, const QDeadlineTimer &deadline, QString *error);
    // Reads what has come, without waiting: the count, 0 when nothing has,
    // -1 when the server closed the connection (or none is open).
    qint64 readNow(char *buffer, qint64 size);
    // Waits until there is something to read (bytes, or the server's
    // close), as after a request, when trying a read first would find
    // nothing; false and *error when the deadline passes first.
    bool waitReadable(const QDeadlineTimer &deadline, QString *error) const;

private:
    // Waits until the socket is ready for what the last operation wants.
    bool wait(short events, const QDeadlineTimer &deadline, QString *error) const;

    int m_fd = -1;
    std::unique_ptr<TlsStream> m_tls;
    QByteArray m_joined; // the parts of a TLS write, sent as one
};

} // namespace remote
