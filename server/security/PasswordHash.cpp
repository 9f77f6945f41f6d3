// Salted PBKDF2 password hashes.
//
// The iterations run on OpenSSL's SHA-256 block function (which uses the
// processor's SHA instructions where it has them) from the two HMAC states
// of the password, made once: each iteration is then two blocks and nothing
// else. OpenSSL's own PBKDF2 copies and frees its HMAC contexts at every
// iteration, which costs more than the hashing itself; the keys are the same
// (the tests hold both to the published vectors and to each other).
#define OPENSSL_SUPPRESS_DEPRECATED // the block function is all this file needs of the low-level interface
#include "server/security/PasswordHash.h"

#include "platform/remote/ThreadPriority.h"
#include "platform/remote/TlsThreadState.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sys/resource.h>
#include <unistd.h>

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

thread_local bool lowPriority = false;
std::atomic<int> loweredKeyNice{0};

// The threads the keys of LowPriorityScope are made on, one per processor;
// each lowers itself once (a thread's priority never rises again, and these
// start no thread).
QThreadPool &lowPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

QByteArray makeKey(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength);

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

LowPriorityScope::LowPriorityScope(bool low) : m_was(lowPriority)
{
    lowPriority = low;
}

LowPriorityScope::~LowPriorityScope()
{
    lowPriority = m_was;
}

int lastLoweredKeyNice()
{
    return loweredKeyNice.load();
}

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    if (!lowPriority)
        return makeKey(password, salt, iterations, keyLength);
    QByteArray key;
    QSemaphore made;
    lowPool().start([&] {
        remote::lowerThisThread(LowPriorityScope::LowNice);
        loweredKeyNice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        key = makeKey(password, salt, iterations, keyLength);
        made.release();
    });
    made.acquire();
    return key;
}

namespace {

QByteArray makeKey(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    // Hashes are made on the pools' threads.
    remote::freeTlsStateWithThread();
    if (iterations < 1 || keyLength < 1)
        return QByteArray();
    // The HMAC key's inner and outer states, each after its padded key block.
    unsigned char key[SHA256_CBLOCK] = {};
    if (password.size() > SHA256_CBLOCK)
        SHA256(reinterpret_cast<const unsigned char *>(password.constData()), size_t(password.size()), key);
    else if (!password.isEmpty())
        std::memcpy(key, password.constData(), size_t(password.size()));
    unsigned char pad[SHA256_CBLOCK];
    SHA256_CTX inner, outer;
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = static_cast<unsigned char>(key[i] ^ 0x36);
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = static_cast<unsigned char>(key[i] ^ 0x5c);
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);

    // A digest as the one block the next hash reads: its 32 bytes, the end
    // mark and the length of the message (the padded key block and the digest).
    unsigned char block[SHA256_CBLOCK] = {};
    block[SHA256_DIGEST_LENGTH] = 0x80;
    qToBigEndian<quint64>(quint64(SHA256_CBLOCK + SHA256_DIGEST_LENGTH) * 8, block + SHA256_CBLOCK - 8);
    const auto digestInto = [&block](const SHA256_CTX &state) {
        for (int w = 0; w < 8; ++w)
            qToBigEndian<quint32>(state.h[w], block + 4 * w);
    };

    QByteArray out(keyLength, Qt::Uninitialized);
    for (quint32 index = 1; qsizetype(index - 1) * SHA256_DIGEST_LENGTH < keyLength; ++index) {
        // U1 = HMAC(password, salt || index), through the whole interface.
        unsigned char first[SHA256_DIGEST_LENGTH];
        unsigned char counter[4];
        qToBigEndian<quint32>(index, counter);
        SHA256_CTX ctx = inner;
        SHA256_Update(&ctx, salt.constData(), size_t(salt.size()));
        SHA256_Update(&ctx, counter, sizeof counter);
        SHA256_Final(first, &ctx);
        ctx = outer;
        SHA256_Update(&ctx, first, sizeof first);
        SHA256_Final(first, &ctx);
        std::memcpy(block, first, sizeof first);
        quint32 sum[8];
        for (int w = 0; w < 8; ++w)
            sum[w] = qFromBigEndian<quint32>(first + 4 * w);
        // U2 ... Uc, each one block of the inner hash and one of the outer.
        for (int i = 1; i < iterations; ++i) {
            ctx = inner;
            SHA256_Transform(&ctx, block);
            digestInto(ctx);
            ctx = outer;
            SHA256_Transform(&ctx, block);
            digestInto(ctx);
            for (int w = 0; w < 8; ++w)
                sum[w] ^= ctx.h[w];
        }
        unsigned char t[SHA256_DIGEST_LENGTH];
        for (int w = 0; w < 8; ++w)
            qToBigEndian<quint32>(sum[w], t + 4 * w);
        const qsizetype at = qsizetype(index - 1) * SHA256_DIGEST_LENGTH;
        std::memcpy(out.data() + at, t, size_t(std::min<qsizetype>(SHA256_DIGEST_LENGTH, keyLength - at)));
        OPENSSL_cleanse(t, sizeof t);
        OPENSSL_cleanse(sum, sizeof sum);
    }
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(block, sizeof block);
    return out;
}

} // namespace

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
