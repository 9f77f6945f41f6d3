// The client's connection to the remote-method server, of one of three kinds:
// local (this machine, TCP), network (a host on the local network: TCP, or
// HTTP when no TCP port is set) and web (a host over the internet: HTTP with
// a URL path, or TCP when no HTTP port is set). Calls block until the server
// answers (or the time-out passes) and may be made from any one thread at a
// time; no event loop is needed.
//
// Both transports speak TLS (1.2 and later) unless the settings say plain,
// and nothing is sent before the server's certificate is trusted (see
// ServerTrust).
#pragma once

#include "WireValue.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace remote {

enum class ConnectionKind { Local = 0, Network = 1, Web = 2 };
enum class Transport { None, Tcp, Http };

inline constexpr int DefaultTcpPort = 2013;
// The fingerprint a client given none trusts (tests, scripts).
inline constexpr char FingerprintVariable[] = "HALVORAN_SERVER_FINGERPRINT";

// How the client trusts the server's certificate. With a CA file, the
// certificate must be issued by that authority for the host connected to.
// Otherwise only the certificate of `fingerprint` (SHA-256, see
// TlsIdentity.h) is taken, or, when that is empty, the one the environment
// names in FingerprintVariable; with neither, `askTrust` is asked whether to
// trust the certificate of the fingerprint it is given (and keeps the answer
// where it likes), and without it the connection is refused.
struct ServerTrust
{
    bool plain = false; // no TLS at all: only for a server that allows plain connections
    QString fingerprint;
    QString caFile;
    std::function<bool(const QString &fingerprint)> askTrust;
};

struct ConnectionSettings
{
    ConnectionKind kind = ConnectionKind::Local;
    QString host; // network and web kinds
    int tcpPort = DefaultTcpPort;
    int httpPort = 8081;
    QString path; // web kind: URL path in front of the server's own path
    int timeoutMs = 60000;
    ServerTrust trust;
    // The local address the connections leave from; "" lets the system choose.
    QString sourceAddress;
};

// The transport, host, port and URL path a kind and its ports lead to.
struct Endpoint
{
    Transport transport = Transport::None;
    QString host;
    int port = 0;
    QString urlPath;
    QString sourceAddress; // "" for any
};
Endpoint endpointFor(const ConnectionSettings &settings);

struct CallResult
{
    bool ok = false;
    QString error;
    QVariant result; // null for a method without result
    QVariantList out; // the out and var parameters, in order
    bool answered = false; // the server's answer came back (a refusal too); false when the transport lost it
};

struct TrustState;

class RemoteConnection
{
public:
    explicit RemoteConnection(const ConnectionSettings &settings);
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection &) = delete;
    RemoteConnection &operator=(const RemoteConnection &) = delete;

    // Connects (TCP) or checks that the server answers (HTTP); false and
    // *error when it cannot be reached. Opening again keeps an open connection.
    bool open(QString *error);
    // Closes the connection; the server ends a TCP session at once, an HTTP
    // session when its time-out passes.
    void close();
    bool isOpen() const;
    Transport transport() const;
    // The fingerprint of the certificate the server last showed (also when
    // it was refused); empty before that, and over plain connections.
    QString serverFingerprint() const;
    // The last open was refused because the server showed a certificate
    // other than the one trusted.
    bool certificateChanged() const;

    // Calls "Class.Method" with positional parameters; each travels with the
    // type of its QVariant (int, qlonglong, Currency, bool, QString, null ...).
    // Out parameters may be passed as null QVariants or left out at the end.
    CallResult call(const QString &method, const QVariantList &params = {});

    // Sends one request object and answers the server's answer object; false
    // and *error when the transport fails or the server answers an error.
    bool request(QJsonObject request, QJsonObject *answer, QString *error);
    // As request(), but the answer's text is read by `reader`, which takes
    // what it wants itself (a data packet) and puts the other members in
    // *answer; false (and *error, or a general message) on malformed text.
    using AnswerReader = std::function<bool(QByteArrayView text, QJsonObject *answer, QString *error)>;
    bool request(QJsonObject request, QJsonObject *answer, QString *error, const AnswerReader &reader);

    class Channel; // one transport's wire; defined with the connection

private:
    ConnectionSettings m_settings;
    Endpoint m_endpoint;
    std::shared_ptr<TrustState> m_trust;
    std::unique_ptr<Channel> m_channel; // borrows *m_trust
    qint64 m_nextId = 1;
};

} // namespace remote
