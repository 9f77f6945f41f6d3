// The TLS contexts of the server and the client, and streams over OpenSSL.
#include "TlsStream.h"
#include "TlsThreadState.h"

#include <QFile>
#include <QUrl>
#include <arpa/inet.h>
#include <csignal>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace remote {

namespace {

// The record buffer of a client's stream: room for several records read at once.
constexpr size_t ReadAheadBytes = 256 * 1024;

struct BioFree
{
    void operator()(BIO *b) const { BIO_free_all(b); }
};

QString lastError(const QString &text)
{
    QString detail;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        detail = QString::fromLatin1(buffer);
    }
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
}

// The fingerprint of `certificate`; empty when it cannot be taken.
QString fingerprintOf(const X509 *certificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!certificate || X509_digest(certificate, EVP_sha256(), digest, &size) != 1)
        return QString();
    return fingerprintText(QByteArray(reinterpret_cast<const char *>(digest), qsizetype(size)));
}

// Loads the certificate, its chain and the key into `context`; *fingerprint
// is the SHA-256 fingerprint of the certificate, read once for both.
bool load(SSL_CTX *context, const TlsIdentity &identity, QString *fingerprint)
{
    std::unique_ptr<BIO, BioFree> certs(
        BIO_new_mem_buf(identity.certificatePem.constData(), int(identity.certificatePem.size())));
    X509 *leaf = PEM_read_bio_X509(certs.get(), nullptr, nullptr, nullptr);
    if (!leaf)
        return false;
    *fingerprint = fingerprintOf(leaf);
    const bool used = SSL_CTX_use_certificate(context, leaf) == 1;
    X509_free(leaf);
    if (!used)
        return false;
    while (X509 *chain = PEM_read_bio_X509(certs.get(), nullptr, nullptr, nullptr)) {
        if (SSL_CTX_add0_chain_cert(context, chain) != 1) {
            X509_free(chain);
            return false;
        }
    }
    ERR_clear_error(); // the end of the chain's text
    std::unique_ptr<BIO, BioFree> keyIn(BIO_new_mem_buf(identity.keyPem.constData(), int(identity.keyPem.size())));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr);
    if (!key)
        return false;
    const bool keyUsed = SSL_CTX_use_PrivateKey(context, key) == 1;
    EVP_PKEY_free(key);
    return keyUsed && SSL_CTX_check_private_key(context) == 1;
}

// Puts the certificates of the PEM file `path` in the context's store;
// false when it holds none.
bool trustOnly(SSL_CTX *context, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    X509_STORE *store = SSL_CTX_get_cert_store(context);
    int added = 0;
    while (X509 *certificate = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
        added += X509_STORE_add_cert(store, certificate) == 1 ? 1 : 0;
        X509_free(certificate);
    }
    ERR_clear_error(); // the end of the file's text
    return added > 0;
}

// Whether `host` is a numeric address rather than a name.
bool isAddress(const QByteArray &host)
{
    unsigned char address[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.constData(), address) == 1
           || ::inet_pton(AF_INET6, host.constData(), address) == 1;
}

} // namespace

void IgnoreBrokenPipes()
{
    static const bool ignored = [] {
        struct sigaction current
        {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    Q_UNUSED(ignored);
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_context);
}

bool TlsContext::begin(const ssl_method_st *method, QString *error)
{
    m_context = SSL_CTX_new(method);
    if (m_context && SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION) == 1)
        return true;
    if (error)
        *error = lastError(QStringLiteral("Could not set up TLS"));
    return false;
}

std::shared_ptr<const TlsServerContext> TlsServerContext::make(const TlsIdentity &identity, QString *error)
{
    ERR_clear_error();
    std::shared_ptr<TlsServerContext> made(new TlsServerContext);
    if (!made->begin(TLS_server_method(), error))
        return nullptr;
    SSL_CTX_set_options(made->m_context, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // Answers leave in parts as the socket takes them, and what waits may be
    // offered again from wherever its queue holds it; idle connections keep
    // no buffers.
    SSL_CTX_set_mode(made->m_context,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
    // A read takes from the socket all it holds, as far as the record
    // buffer goes, rather than a record's header and then its body: one
    // system call a small request instead of three.
    SSL_CTX_set_read_ahead(made->m_context, 1);
    if (!load(made->m_context, identity, &made->m_fingerprint)) {
        if (error)
            *error = lastError(QStringLiteral("The server's certificate or key cannot be used"));
        return nullptr;
    }
    return made;
}

std::shared_ptr<const TlsClientContext> TlsClientContext::make(const QString &authorityFile, QString *error)
{
    ERR_clear_error();
    std::shared_ptr<TlsClientContext> made(new TlsClientContext);
    if (!made->begin(TLS_client_method(), error))
        return nullptr;
    SSL_CTX_set_options(made->m_context, SSL_OP_NO_RENEGOTIATION);
    // A read takes all the socket holds, as far as the record buffer goes:
    // a large answer in few system calls.
    SSL_CTX_set_read_ahead(made->m_context, 1);
    SSL_CTX_set_default_read_buffer_len(made->m_context, ReadAheadBytes);
    // The handshake goes on whatever the certificate; the caller judges it
    // (verifyError, or the fingerprint) before it writes anything.
    SSL_CTX_set_verify(made->m_context, SSL_VERIFY_NONE, nullptr);
    if (!authorityFile.isEmpty()) {
        if (!trustOnly(made->m_context, authorityFile)) {
            if (error)
                *error = QStringLiteral("No certificate could be read from %1").arg(authorityFile);
            return nullptr;
        }
        made->m_checksAuthority = true;
    }
    return made;
}

TlsStream::TlsStream(std::shared_ptr<const TlsServerContext> context, int descriptor)
    : m_context(std::move(context)), m_ssl((freeTlsStateWithThread(), SSL_new(m_context->handle())))
{
    if (m_ssl)
        SSL_set_fd(m_ssl, descriptor);
}

TlsStream::TlsStream(std::shared_ptr<const TlsClientContext> context, int descriptor, const QString &host)
    : m_context(context), m_ssl(SSL_new(context->handle())), m_server(false)
{
    if (!m_ssl)
        return;
    SSL_set_fd(m_ssl, descriptor);
    QByteArray name = QUrl::toAce(host);
    if (name.isEmpty()) // not a name of the internet: checked as given, which no certificate names
        name = host.toUtf8();
    if (name.endsWith('.'))
        name.chop(1);
    const bool address = isAddress(host.toLatin1());
    if (!address && !name.isEmpty())
        SSL_set_tlsext_host_name(m_ssl, name.constData());
    m_checksAuthority = context->checksAuthority();
    if (m_checksAuthority) {
        if (address)
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), host.toLatin1().constData());
        else
            SSL_set1_host(m_ssl, name.constData());
    }
}

TlsStream::~TlsStream()
{
    watchThread();
    SSL_free(m_ssl);
}

TlsStream::Step TlsStream::accept()
{
    return handshake(SSL_accept);
}

TlsStream::Step TlsStream::connect()
{
    return handshake(SSL_connect);
}

TlsStream::Step TlsStream::handshake(int (*side)(ssl_st *))
{
    if (!m_ssl)
        return Step::Failed;
    if (m_established)
        return Step::Done;
    watchThread();
    ERR_clear_error();
    return step(side(m_ssl));
}

TlsStream::Step TlsStream::step(int result)
{
    if (result == 1) {
        m_established = true;
        return Step::Done;
    }
    switch (SSL_get_error(m_ssl, result)) {
    case SSL_ERROR_WANT_READ:
        m_wantsWrite = false;
        return Step::WantRead;
    case SSL_ERROR_WANT_WRITE:
        m_wantsWrite = true;
        return Step::WantWrite;
    case SSL_ERROR_SYSCALL:
        m_failure = QStringLiteral("The connection was closed during the handshake");
        ERR_clear_error();
        return Step::Failed;
    default:
        m_failure = lastError(QStringLiteral("The handshake failed"));
        return Step::Failed;
    }
}

QString TlsStream::peerFingerprint() const
{
    return m_ssl ? fingerprintOf(SSL_get0_peer_certificate(m_ssl)) : QString();
}

QString TlsStream::verifyError() const
{
    if (!m_ssl || !m_checksAuthority)
        return QString();
    if (!SSL_get0_peer_certificate(m_ssl))
        return QStringLiteral("The server showed no certificate");
    const long result = SSL_get_verify_result(m_ssl);
    if (result == X509_V_OK)
        return QString();
    return QStringLiteral("The server's certificate fails the check: %1")
        .arg(QString::fromLatin1(X509_verify_cert_error_string(result)));
}

qint64 TlsStream::outcome(int result, size_t count)
{
    if (result == 1)
        return qint64(count);
    const int e = SSL_get_error(m_ssl, result);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        m_wantsWrite = e == SSL_ERROR_WANT_WRITE;
        return WouldBlock;
    }
    ERR_clear_error();
    return Broken;
}

qint64 TlsStream::read(char *buffer, qint64 size)
{
    watchThread();
    ERR_clear_error();
    size_t n = 0;
    const int result = SSL_read_ex(m_ssl, buffer, size_t(size), &n);
    const qint64 got = outcome(result, n);
    m_starved = got == WouldBlock;
    return got;
}

qint64 TlsStream::write(const char *data, qint64 size)
{
    // Answers are sent from the pool's threads too.
    watchThread();
    ERR_clear_error();
    size_t n = 0;
    const int result = SSL_write_ex(m_ssl, data, size_t(size), &n);
    return outcome(result, n);
}

bool TlsStream::hasPending() const
{
    // Records read ahead wait in the stream, where no notice of the socket
    // tells of them.
    return m_ssl && !m_starved && SSL_has_pending(m_ssl) == 1;
}

void TlsStream::closeNotify()
{
    if (m_ssl && m_established) {
        watchThread();
        ERR_clear_error();
        SSL_shutdown(m_ssl);
        ERR_clear_error();
    }
}

} // namespace remote
