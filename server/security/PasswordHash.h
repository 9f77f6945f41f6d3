// Password hashes of the user accounts: PBKDF2 with HMAC-SHA256 over a random
// salt, stored as one text "pbkdf2$<iterations>$<salt>$<hash>" (salt and hash in
// Base64). Nothing ever reads a password back; a login recomputes the hash with
// the stored salt and iterations and compares. A stored hash keeps its own
// count; one of fewer iterations than a new hash gets is made anew at its
// user's next successful login (needsRehash). The key is made on OpenSSL's
// SHA-256.
#pragma once

#include <QByteArray>
#include <QString>

namespace PasswordHash {

// The count of a new hash; the count hashes were made with before.
constexpr int DefaultIterations = 600000;
constexpr int FormerIterations = 100000;
// Longest text make() gives; the password column is at least this wide.
constexpr int MaxTextLength = 128;

// A new hash of `password` with a fresh random salt.
QString make(const QString &password, int iterations = DefaultIterations);
// True when `stored` is a hash made by make() from `password`. A malformed
// stored text (none at all, for a name that has no account) never matches
// and costs the same work as a hash of DefaultIterations, so the time of a
// failed login does not tell whether its name exists.
bool verify(const QString &password, const QString &stored);
// True when `stored` is a well-formed hash of fewer iterations than a new one gets.
bool needsRehash(const QString &stored);
// Iterations of PBKDF2 run by verify() in this process so far (for tests).
qint64 iterationsVerified();
// The PBKDF2-HMAC-SHA256 key of `password` (its UTF-8 bytes) and `salt`.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength = 32);

// While one lives on a thread (made with `low` true), the keys that thread
// asks for are made on threads of lower scheduling priority (LowNice) and
// waited for: the checks of logins a flood may send (from new addresses, or
// with failures) yield the processors to all else the server does, the
// login of a known workstation included.
class LowPriorityScope
{
public:
    static constexpr int LowNice = 10;
    explicit LowPriorityScope(bool low = true);
    ~LowPriorityScope();
    LowPriorityScope(const LowPriorityScope &) = delete;
    LowPriorityScope &operator=(const LowPriorityScope &) = delete;

private:
    bool m_was;
};
// The nice value of the thread that made the last key of a LowPriorityScope (tests).
int lastLoweredKeyNice();

} // namespace PasswordHash
