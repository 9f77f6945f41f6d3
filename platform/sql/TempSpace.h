// The temporary files a client's statement makes (its sorts, DISTINCT and
// GROUP BY, materialized WITH, a statement's journal) are bounded: while a
// client's statement runs, the temporary files it opens are counted against
// its connection's budget and against one total for the process. A write
// that would take a connection past `perStatementBytes` of temporary files
// living at once, or all of them past `totalBytes`, fails (SQLite's "database
// or disk is full"), and the connection names the bound that stopped it
// (SqlConnection: RefusalText). The files are SQLite's own, removed as they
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
    static void setLimits(qint64 perStatementBytes, qint64 totalBytes);
    static qint64 perStatementLimit();
    static qint64 totalLimit();
    // Bytes of the temporary files of clients' statements living now.
    static qint64 totalUsed();
    // The refusal of a statement stopped by a bound, in English and Arabic.
    static QString RefusalText(bool total);

    static constexpr qint64 DefaultPerStatementBytes = qint64(200) * 1024 * 1024;
    static constexpr qint64 DefaultTotalBytes = qint64(400) * 1024 * 1024;
};

} // namespace sql
