// Making, reading and writing the server's certificate and key, through OpenSSL.
#include "TlsIdentity.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <fcntl.h>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace remote {

namespace {

// Makes a deleter type out of a free function, so that the pointers below carry no extra data and
// release their object on every return path.
template <typename T, void (*Free)(T *)>
struct Freer
{
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using BigNumPtr = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;

struct BioFree
{
    void operator()(BIO *b) const { BIO_free_all(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// Ten years of 366 days, 316224000 seconds: a few days more than ten calendar years, and still
// within a 32-bit long.
constexpr long ValidSeconds = 10L * 366 * 24 * 60 * 60;

// Returns false in every case, so that callers can end with it. It empties this thread's OpenSSL
// error queue and adds the last entry to the text; with an empty queue the text stands alone.
// `error` may be null.
bool fail(QString *error, const QString &text)
{
    unsigned long code = 0;
    QString detail;
    while ((code = ERR_get_error()) != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        detail = QString::fromLatin1(buffer);
    }
    if (error)
        *error = detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
    return false;
}

BioPtr memoryOf(const QByteArray &bytes)
{
    // OpenSSL reads the bytes in place without copying them, so `bytes` must outlive the returned
    // BIO.
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QByteArray textOf(BIO *bio)
{
    char *data = nullptr;
    // `data` points into the BIO's own buffer, which is why the result is a copy: it must survive
    // the BIO.
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(size));
}

bool addExtension(X509 *cert, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject, as it signs itself. The "hash" value for the key
    // identifier is worked out from its public key, which must be set by then.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    // X509_add_ext stores a copy at the end of the list, so our extension is still ours to free.
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// Builds the list in OpenSSL's syntax: names a and b give "DNS:a,DNS:b". International names take
// their ASCII form, and an address loses its zone, such as "%eth0", which a certificate cannot
// hold.
QByteArray alternativeNames(const QStringList &names, const QStringList &addresses)
{
    QByteArrayList parts;
    for (const QString &name : names)
        parts.append("DNS:" + QUrl::toAce(name));
    for (const QString &a : addresses)
        parts.append("IP:" + a.section(QLatin1Char('%'), 0, 0).toLatin1());
    return parts.join(',');
}

bool randomSerial(X509 *cert)
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return false;
    // With the top bit cleared, 0xff becomes 0x7f and 127 random bits remain. A set top bit would
    // need an extra leading zero byte in the encoding.
    bytes[0] &= 0x7f; // a positive number
    BigNumPtr number(BN_bin2bn(bytes, sizeof bytes, nullptr));
    // The number is written into the serial the certificate already owns, so nothing new has to be
    // freed.
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)) != nullptr;
}

} // namespace

bool makeSelfSignedIdentity(const QStringList &names, const QStringList &addresses, TlsIdentity *identity,
                            QString *error)
{
    // Errors left by earlier calls on this thread would otherwise end up in our messages.
    ERR_clear_error();
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return fail(error, QStringLiteral("Could not make a key pair"));
    CertPtr cert(X509_new());
    // A common name may have 64 characters at most, so a first name of 70 ASCII letters keeps its
    // first 64. The alternative names still carry it whole.
    const QByteArray common = (names.isEmpty() ? QStringLiteral("Halvoran server") : names.first()).toUtf8().left(64);
    X509_NAME *subject = X509_get_subject_name(cert.get());
    // The chain stops at the first failure, and its order matters: the subject is complete before
    // it is copied as issuer, the public key is set before its identifier is derived, and the
    // signature comes last because it covers all the rest. Version 2 means X.509 v3, which
    // extensions need. The start lies a day back for clients whose clocks run behind.
    const bool made =
        cert && X509_set_version(cert.get(), 2) == 1 && randomSerial(cert.get())
        && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 60 * 60)
        && X509_gmtime_adj(X509_getm_notAfter(cert.get()), ValidSeconds) && X509_set_pubkey(cert.get(), key.get()) == 1
        && X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>("Halvoran server"), -1, -1, 0)
        && X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>(common.constData()), -1, -1, 0)
        && X509_set_issuer_name(cert.get(), subject) == 1
        && addExtension(cert.get(), NID_key_usage, "critical,digitalSignature")
        && addExtension(cert.get(), NID_ext_key_usage, "serverAuth")
        && addExtension(cert.get(), NID_subject_key_identifier, "hash")
        && ((names.isEmpty() && addresses.isEmpty())
            || addExtension(cert.get(), NID_subject_alt_name, alternativeNames(names, addresses)))
        && X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!made)
        return fail(error, QStringLiteral("Could not make a certificate"));
    // No cipher is given, so the key's PEM text is not encrypted. *identity is filled only after
    // both texts are made, and a failure leaves it as it was.
    BioPtr certOut(BIO_new(BIO_s_mem()));
    BioPtr keyOut(BIO_new(BIO_s_mem()));
    if (!certOut || !keyOut || PEM_write_bio_X509(certOut.get(), cert.get()) != 1
        || PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return fail(error, QStringLiteral("Could not write the certificate"));
    identity->certificatePem = textOf(certOut.get());
    identity->keyPem = textOf(keyOut.get());
    return true;
}

bool readIdentity(const QString &certificateFile, const QString &keyFile, TlsIdentity *identity, QString *error)
{
    // Read into a local first: the caller's identity changes only when both files parse and belong
    // together.
    TlsIdentity read;
    for (const auto &[file, bytes] : {std::pair{certificateFile, &read.certificatePem}, {keyFile, &read.keyPem}}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
        *bytes = f.readAll();
    }
    ERR_clear_error();
    BioPtr certIn = memoryOf(read.certificatePem);
    // Only the first certificate in the file is parsed and checked, but the file's whole text is
    // kept, with whatever follows it.
    CertPtr cert(PEM_read_bio_X509(certIn.get(), nullptr, nullptr, nullptr));
    if (!cert)
        return fail(error, QStringLiteral("%1 holds no certificate").arg(certificateFile));
    BioPtr keyIn = memoryOf(read.keyPem);
    KeyPtr key(PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr));
    if (!key)
        return fail(error, QStringLiteral("%1 holds no private key (or one protected by a pass phrase)").arg(keyFile));
    if (X509_check_private_key(cert.get(), key.get()) != 1)
        return fail(error,
                    QStringLiteral("The key of %1 is not the key of the certificate %2").arg(keyFile, certificateFile));
    *identity = read;
    return true;
}

bool writeIdentity(const TlsIdentity &identity, const QString &certificateFile, const QString &keyFile, QString *error)
{
    // The key is written to a new file made for its owner alone, then put in place.
    const QByteArray keyPath = QFile::encodeName(keyFile);
    // Beside the final file, so that the rename stays within one file system and replaces the old
    // key in one step.
    const QByteArray temporary = keyPath + ".new";
    ::unlink(temporary.constData());
    // The mode counts only when a file is created. O_EXCL makes sure of that, and for this a
    // leftover from an earlier run was removed above.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return fail(error, QStringLiteral("Cannot write %1").arg(keyFile));
    const QByteArray &key = identity.keyPem;
    // A short write counts as a failure. The sync comes before the rename, so that after a crash
    // the final name does not stand for a file whose contents never reached the disk.
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == ssize_t(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), keyPath.constData()) != 0) {
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("Cannot write %1").arg(keyFile));
    }
    // QSaveFile writes to a temporary file as well; the old certificate stays until commit()
    // succeeds.
    QSaveFile cert(certificateFile);
    if (!cert.open(QIODevice::WriteOnly) || cert.write(identity.certificatePem) != identity.certificatePem.size()
        || !cert.commit())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(certificateFile, cert.errorString()));
    return true;
}

// Hashes the certificate's binary form, so the line breaks of the PEM text make no difference.
// SHA-256 gives 32 bytes, shown as 95 characters: 64 digits and 31 colons. The result is empty
// when no certificate can be read.
QString certificateFingerprint(const QByteArray &certificatePem)
{
    BioPtr in = memoryOf(certificatePem);
    CertPtr cert(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    // A failed parse must not leave its errors for a later fail() to report.
    ERR_clear_error();
    if (!cert)
        return QString();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(cert.get(), EVP_sha256(), digest, &size) != 1)
        return QString();
    return fingerprintText(QByteArray(reinterpret_cast<const char *>(digest), qsizetype(size)));
}

// Reverses fingerprintText() and also takes lower case, spaces or no separators. The 95 characters
// of a SHA-256 fingerprint shrink to 64 digits and give 32 bytes; another length or a foreign
// character gives an empty array.
QByteArray fingerprintBytes(const QString &text)
{
    QByteArray hex;
    for (const QChar c : text) {
        if (c == QLatin1Char(':') || c.isSpace())
            continue;
        // The range is tested first because isxdigit is undefined for values beyond an unsigned
        // char.
        if (c.unicode() > 0x7f || !isxdigit(c.unicode()))
            return QByteArray();
        hex.append(char(c.unicode()));
    }
    if (hex.size() != 64)
        return QByteArray();
    return QByteArray::fromHex(hex);
}

QString fingerprintText(const QByteArray &bytes)
{
    // The bytes 0x0a 0xff become "0A:FF".
    return QString::fromLatin1(bytes.toHex(':').toUpper());
}

} // namespace remote
