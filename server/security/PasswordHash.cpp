// Salted PBKDF2 password hashes.
#include "server/security/PasswordHash.h"

#include "platform/remote/TlsThreadState.h"

#include <QRandomGenerator>
#include <QStringList>
#include <atomic>
#include <openssl/evp.h>

namespace PasswordHash {

namespace {

const QString kScheme = QStringLiteral("pbkdf2");
constexpr int kSaltBytes = 16;
constexpr int kMaxIterations = 10000000;

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::atomic<qint64> verifiedIterations{0};

// The work of a verification, spent where there is no hash to check.
bool spendVerification(const QString &password)
{
    static const QByteArray salt(kSaltBytes, '\x5a');
    verifiedIterations += DefaultIterations;
    pbkdf2Sha256(password.toUtf8(), salt, DefaultIterations);
    return false;
}

} // namespace

qint64 iterationsVerified()
{
    return verifiedIterations.load();
}

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    QByteArray key(keyLength, '\0');
    // Hashes are made on the pools' threads.
    remote::freeTlsStateWithThread();
    const int made = PKCS5_PBKDF2_HMAC(
        password.constData(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
        int(salt.size()), iterations, EVP_sha256(), keyLength, reinterpret_cast<unsigned char *>(key.data()));
    // The library fails only out of memory; an empty key then matches no stored hash.
    return made == 1 ? key : QByteArray();
}

QString make(const QString &password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool needsRehash(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.size() == 4 && parts[0] == kScheme ? parts[1].toInt(&ok) : 0;
    return ok && iterations >= 1 && iterations < DefaultIterations;
}

bool verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return spendVerification(password);
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return spendVerification(password);
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || hash.decoded.isEmpty())
        return spendVerification(password);
    verifiedIterations += iterations;
    return sameBytes(pbkdf2Sha256(password.toUtf8(), salt.decoded, iterations, int(hash.decoded.size())), hash.decoded);
}

} // namespace PasswordHash
