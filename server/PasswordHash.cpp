// Salted PBKDF2 password hashes.
#include "server/PasswordHash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <atomic>

namespace PasswordHash {

namespace {

// Turns passwords into strings of four fields split by '$' (scheme, iterations, salt, hash) and
// checks passwords against them. verify() reads the salt and iterations back from the string, so
// hashes made with another count still match. A string it cannot parse costs a derivation too, and
// both paths add to one iteration counter.
const QString kScheme = QStringLiteral("pbkdf2");
constexpr int kSaltBytes = 16;
// Caps the work a stored string can ask of verify().
constexpr int kMaxIterations = 10000000;

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not show where they differ; only unequal lengths return early.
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
    QByteArray key;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // Each block yields 32 bytes: a keyLength of 40 takes two blocks, cut to 40 at the end. PBKDF2
    // counts blocks from 1.
    for (quint32 block = 1; key.size() < keyLength; ++block) {
        QByteArray counter(4, '\0');
        // The block number goes in big-endian, so block 1 is 00 00 00 01.
        counter[0] = char(block >> 24);
        counter[1] = char(block >> 16);
        counter[2] = char(block >> 8);
        counter[3] = char(block);
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because the salted round above is the first; t collects the XOR of all
        // rounds.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        key.append(t);
    }
    return key.left(keyLength);
}

QString make(const QString &password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    // fillRange() counts 32-bit words, 4 for 16 bytes; a size not divisible by 4 would leave zero
    // bytes at the end.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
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
    // An empty hash must fail here: a key of length 0 would equal it for any password.
    if (!salt || !hash || hash.decoded.isEmpty())
        return spendVerification(password);
    verifiedIterations += iterations;
    return sameBytes(pbkdf2Sha256(password.toUtf8(), salt.decoded, iterations, int(hash.decoded.size())),
                     hash.decoded);
}

} // namespace PasswordHash
