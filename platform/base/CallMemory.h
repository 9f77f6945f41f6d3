// The memory the server's calls take for their own copies of what clients
// send and are sent: a large message's parse, a statement's text and
// parameters as they are read and prepared, a provider save's rows, an
// answer's copies. Each is counted against one budget of the process before
// it is made, from the call's Claim: a call whose share would pass the
// bytes one user's calls may hold at once, or the budget of all, is refused
// with a text in English and Arabic and makes none of them, so that no
// message or statement, of one user or of several, takes the server past
// its memory (SQLite's own heap has its bounds apart: sql::clientsql).
// Bytes come back when the claim goes; a claim that held much then gives the
// free heap back to the system (ProcessHeap).
#pragma once

#include <QString>
#include <QtGlobal>

class CallMemory
{
public:
    static constexpr qint64 MiB = 1024 * 1024;
    static constexpr qint64 DefaultTotalBytes = 384 * MiB;
    static constexpr qint64 DefaultUserBytes = 256 * MiB;
    // A claim of at least this much gives the free heap back when it goes.
    static constexpr qint64 GiveBackAfterBytes = 8 * MiB;

    // The bounds (0: none); the process's, from any thread.
    static void setLimits(qint64 totalBytes, qint64 userBytes);
    static qint64 totalLimit();
    static qint64 userLimit();
    // Bytes held now by every claim, and by the claims of `user`.
    static qint64 held();
    static qint64 heldBy(qint64 user);

    // The bytes one call of `user` holds, taken piece by piece; all come
    // back when it goes.
    class Claim
    {
    public:
        explicit Claim(qint64 user) : m_user(user) {}
        ~Claim();
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        // Takes `bytes` more; false (nothing taken) and *why when a bound forbids.
        bool take(qint64 bytes, QString *why);
        qint64 bytes() const { return m_bytes; }

    private:
        const qint64 m_user;
        qint64 m_bytes = 0;
    };

    // While a Scope lives on a thread, take() counts against its claim.
    class Scope
    {
    public:
        explicit Scope(Claim *claim);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Claim *m_was;
    };
    // Takes `bytes` for the call of the current thread (its Scope's claim);
    // true and nothing counted outside any.
    static bool take(qint64 bytes, QString *why);

    // The refusals: the call alone needs more than all calls may hold; the
    // user's calls hold their share; all calls hold the budget.
    static QString TooLargeText(qint64 bytes);
    static QString UserFullText();
    static QString FullText();
};
