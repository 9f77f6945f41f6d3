// PBKDF2 password hashes: known vectors and the stored text form.
#include "server/security/PasswordHash.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct Pbkdf2Vector
{
    const char *password;
    const char *salt;
    int iterations;
    int length;
    const char *hex;
};

// Published PBKDF2-HMAC-SHA256 test vectors.
const Pbkdf2Vector kVectors[] = {
    {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
    {"password", "salt", 2, 32, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
    {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
     "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
};

TEST(PasswordHash, MatchesKnownVectors)
{
    for (const auto &v : kVectors) {
        const QByteArray key = PasswordHash::pbkdf2Sha256(v.password, v.salt, v.iterations, v.length);
        EXPECT_EQ(key.toHex(), QByteArray(v.hex)) << v.password << " " << v.iterations;
    }
}

// The key against OpenSSL's own PBKDF2 where the published vectors do not
// reach: a password longer than a block (hashed first) and one a block
// long, none at all, a salt that fills the first block, keys of part of a
// block and of several.
TEST(PasswordHash, MatchesOpenSslsPbkdf2AtTheEdges)
{
    const struct
    {
        QByteArray password;
        QByteArray salt;
        int iterations;
        int length;
    } cases[] = {
        {QByteArray(65, 'p'), "salt", 3, 32},
        {QByteArray(64, 'p'), "salt", 3, 32},
        {QByteArray(200, '\xff'), "s", 2, 32},
        {QByteArray(), "salt", 5, 32},
        {"password", QByteArray(), 5, 32},
        {"password", QByteArray(52, 's'), 7, 32},
        {"password", QByteArray(60, 's'), 7, 32},
        {"password", QByteArray(130, 's'), 7, 32},
        {"password", "salt", 1, 1},
        {"password", "salt", 1000, 33},
        {"password", "salt", 9, 64},
        {QByteArray("p\0ss", 4), QByteArray("s\0lt", 4), 11, 95},
    };
    for (const auto &c : cases) {
        QByteArray expected(c.length, '\0');
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(c.password.constData(), int(c.password.size()),
                                    reinterpret_cast<const unsigned char *>(c.salt.constData()), int(c.salt.size()),
                                    c.iterations, EVP_sha256(), c.length,
                                    reinterpret_cast<unsigned char *>(expected.data())),
                  1);
        EXPECT_EQ(PasswordHash::pbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex(), expected.toHex())
            << c.password.size() << "-byte password, " << c.salt.size() << "-byte salt, " << c.iterations
            << " iterations, " << c.length << " bytes";
    }
}

// Keys asked for under a LowPriorityScope are the same, made on a thread of
// lower priority; the asking thread's own priority is left as it was, and
// the scope ends with its block.
TEST(PasswordHash, KeysOfALowPriorityScopeAreMadeLoweredAndTheSame)
{
    const int base = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    ASSERT_LT(base, PasswordHash::LowPriorityScope::LowNice) << "this test runs at that priority already";
    const QByteArray normal = PasswordHash::pbkdf2Sha256("password", "salt", 4096);
    {
        const PasswordHash::LowPriorityScope lowered;
        EXPECT_EQ(PasswordHash::pbkdf2Sha256("password", "salt", 4096), normal);
        EXPECT_EQ(PasswordHash::lastLoweredKeyNice(), PasswordHash::LowPriorityScope::LowNice);
        const QString stored = PasswordHash::make(QStringLiteral("pw"), 1000);
        EXPECT_TRUE(PasswordHash::verify(QStringLiteral("pw"), stored));
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("pX"), stored));
    }
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(::gettid())), base) << "the asking thread is not lowered";
}

TEST(PasswordHash, StoredTextVerifiesOnlyItsPassword)
{
    const QString stored = PasswordHash::make(QStringLiteral("كلمة;سر'1"), 1000);
    EXPECT_TRUE(stored.startsWith(QLatin1String("pbkdf2$1000$")));
    EXPECT_LE(stored.size(), PasswordHash::MaxTextLength);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("كلمة;سر'1"), stored));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("كلمة;سر'2"), stored));
    EXPECT_FALSE(PasswordHash::verify(QString(), stored));
    // Two hashes of one password differ by their salt.
    EXPECT_NE(PasswordHash::make(QStringLiteral("x"), 1000), PasswordHash::make(QStringLiteral("x"), 1000));
    // The default form fits the column too.
    EXPECT_LE(PasswordHash::make(QStringLiteral("x")).size(), PasswordHash::MaxTextLength);
}

TEST(PasswordHash, MalformedStoredTextNeverMatches)
{
    const QString bad[] = {QString(),
                           QStringLiteral("secret"),
                           QStringLiteral("pbkdf2$0$AAAA$AAAA"),
                           QStringLiteral("pbkdf2$x$AAAA$AAAA"),
                           QStringLiteral("pbkdf2$10$@@@$AAAA"),
                           QStringLiteral("pbkdf2$10$AAAA$"),
                           QStringLiteral("md5$10$AAAA$AAAA"),
                           QStringLiteral("pbkdf2$99999999$AAAA$AAAA")};
    for (const QString &s : bad) {
        // ... and costs what a stored hash of the default strength costs.
        const qint64 before = PasswordHash::iterationsVerified();
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("secret"), s)) << s.toStdString();
        EXPECT_EQ(PasswordHash::iterationsVerified() - before, PasswordHash::DefaultIterations) << s.toStdString();
    }
}

} // namespace

TEST(PasswordHash, OnlyWellFormedHashesOfAFormerCountAreMadeAnew)
{
    const struct
    {
        QString stored;
        bool renew;
    } cases[] = {
        {PasswordHash::make(QStringLiteral("x"), 1000), true},
        {QStringLiteral("pbkdf2$100000$AAAA$AAAA"), true},
        {QStringLiteral("pbkdf2$%1$AAAA$AAAA").arg(PasswordHash::DefaultIterations - 1), true},
        {QStringLiteral("pbkdf2$%1$AAAA$AAAA").arg(PasswordHash::DefaultIterations), false},
        {QStringLiteral("pbkdf2$%1$AAAA$AAAA").arg(PasswordHash::DefaultIterations + 1), false},
        {QStringLiteral("pbkdf2$0$AAAA$AAAA"), false},
        {QStringLiteral("pbkdf2$x$AAAA$AAAA"), false},
        {QStringLiteral("md5$10$AAAA$AAAA"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PasswordHash::needsRehash(c.stored), c.renew) << c.stored.toStdString();
}
