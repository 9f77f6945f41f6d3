// The temporary files a client's statement makes (its sorts, DISTINCT and
// GROUP BY, materialized WITH, a statement's journal) are bounded: while a
// client's statement runs, the temporary files it opens are counted against
// its connection's budget, against its user's share and against one total
// for the process. A write that would take a connection past
// `perStatementBytes` of temporary files living at once, the files of one
// user's statements past `perUserBytes`, or all of them past `totalBytes`,
// fails (SQLite's "database or disk is full"), and the connection names the
// bound that stopped it (SqlConnection: RefusalText). The user's share keeps
// room for the others: no user's statements, however many, take the whole. The files are SQLite's own, removed as they
// close, so their space comes back when the statement ends.
//
// It is a layer over the system's file layer of SQLite (the process's
// default, put in place by install() before the first connection opens);
// database, log and journal files pass through it untouched.
#pragma once

#include <QString>
#include <atomic>
#include <memory>

namespace sql {

class TempSpace
{
public:
    // One connection's temporary bytes, as its client's statements make them.
    struct Budget
    {
        std::atomic<qint64> used{0};
        std::atomic<bool> exceeded{false}; // a write was refused since the flag was last cleared
        std::atomic<bool> totalExceeded{false}; // ... by the process's total
        std::atomic<bool> userExceeded{false}; // ... by the user's share
        // The user whose statements now run on the connection (0: none);
        // a file counts against the user it was opened for.
        std::atomic<qint64> user{0};
    };

    // While a Scope lives on a thread, temporary files SQLite opens on that
    // thread count against `budget` (nullptr: against nothing).
    class Scope
    {
    public:
        explicit Scope(Budget *budget);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Budget *m_was;
    };

    // Puts the layer in place as SQLite's default file layer (once).
    static void install();
    // The bounds (0: none); the process's, from any thread.
    static void setLimits(qint64 perStatementBytes, qint64 totalBytes, qint64 perUserBytes = DefaultPerUserBytes);
    static qint64 perStatementLimit();
    static qint64 totalLimit();
    static qint64 perUserLimit();
    // Bytes of the temporary files of clients' statements living now, of all
    // and of one user's.
    static qint64 totalUsed();
    static qint64 usedBy(qint64 user);
    // The refusal of a statement stopped by a bound (the statement's, the
    // user's share or the total), in English and Arabic.
    enum class Bound { Statement, User, Total };
    static QString RefusalText(Bound bound);

    static constexpr qint64 DefaultPerStatementBytes = qint64(200) * 1024 * 1024;
    static constexpr qint64 DefaultTotalBytes = qint64(400) * 1024 * 1024;
    static constexpr qint64 DefaultPerUserBytes = qint64(200) * 1024 * 1024;
};

} // namespace sql
