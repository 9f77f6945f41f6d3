// The time of a login's password hashing. Baseline: the hand-made
// PBKDF2-HMAC-SHA256 loop over QMessageAuthenticationCode that hashes were
// made with before, at their former count (100,000); measured: the stored
// hash's check at the count new hashes get, beside OpenSSL's own PBKDF2 at
// that count (what the check was made with before its loop of its own). The
// three take turns, and all must give the same key for the same count, so
// they are known to do the same work.
#include "server/security/PasswordHash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <openssl/evp.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray formerLoop(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray key;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; key.size() < 32; ++block) {
        QByteArray counter(4, '\0');
        counter[3] = char(block);
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        key.append(t);
    }
    return key.left(32);
}

QByteArray openSsl(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray key(32, '\0');
    PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                      EVP_sha256(), int(key.size()), reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray password = "s3cret-of-a-user";
    const QByteArray salt = "0123456789abcdef";
    if (formerLoop(password, salt, 1000) != PasswordHash::pbkdf2Sha256(password, salt, 1000)
        || openSsl(password, salt, 1000) != PasswordHash::pbkdf2Sha256(password, salt, 1000)) {
        std::printf("the computations differ\n");
        return 1;
    }
    const QString stored = PasswordHash::make(QString::fromUtf8(password));
    constexpr int Rounds = 7;
    std::vector<double> former, current, library;
    bool verified = true;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer t;
        t.start();
        formerLoop(password, salt, PasswordHash::FormerIterations);
        former.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        verified = PasswordHash::verify(QString::fromUtf8(password), stored) && verified;
        current.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        openSsl(password, salt, PasswordHash::DefaultIterations);
        library.push_back(t.nsecsElapsed() / 1e6);
    }
    if (!verified) {
        std::printf("the stored hash did not verify\n");
        return 1;
    }
    const double ratio = medianOf(current) / medianOf(former);
    std::printf("A login's password hashing, median of %d alternating runs:\n", Rounds);
    std::printf("  former loop over Qt's HMAC, %7d iterations: %8.1f ms\n", PasswordHash::FormerIterations,
                medianOf(former));
    std::printf("  the server's check,         %7d iterations: %8.1f ms\n", PasswordHash::DefaultIterations,
                medianOf(current));
    std::printf("  OpenSSL's PBKDF2,           %7d iterations: %8.1f ms\n", PasswordHash::DefaultIterations,
                medianOf(library));
    std::printf("  ratio: %.2f (%.0f iterations per ms against %.0f)\n", ratio,
                PasswordHash::DefaultIterations / medianOf(current), PasswordHash::FormerIterations / medianOf(former));
    return 0;
}
