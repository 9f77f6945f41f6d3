// The scoped transaction of a server method that writes: every save that
// moves money or numbers runs as one WriteTransaction on the session's
// connection, so it happens whole or not at all.
//
// It begins with BEGIN IMMEDIATE: the method holds the database's write lock
// from its first statement, so a number it takes as "largest + 1" is still
// free when it writes it, and two sessions saving at once take distinct
// numbers (the second waits up to the connection's busy time-out). It rolls
// back when the scope ends without commit(), whatever ended it.
//
// Statements run through exec() bind every value; a failing one throws
// WriteTransaction::Failure with the engine's message, and so does fail().
// RunWriteTransaction() catches it, so no exception leaves the method:
//
//     QString error;
//     const bool saved = RunWriteTransaction(db, [&](WriteTransaction &tx) {
//         const int id = tx.nextNumber("Vouchers", "Trans_id", "Trans_type = ?", {0});
//         tx.exec("Insert Into Vouchers (Trans_type, Trans_id) Values (0, ?)", {id});
//         tx.checkpoint("voucher written");
//         return true; // false rolls back without an error text
//     }, &error);
//
// Tests inject a failure at a named checkpoint (SetFaultHook), so a test can
// show that a failure after any step leaves every table as it was.
//
// A transaction begun as Enclosing holds the ones begun after it, on its
// thread and connection, until it ends: each of them is a savepoint inside
// it, whose commit keeps its work for the enclosing one to commit and whose
// rollback undoes its own work only. The enclosing one tells whether any of
// them committed or ended without commit (a save made under a request id
// runs its method so and records the answer with it).
#pragma once

#include <optional>

#include "platform/base/Currency.h"
#include "platform/sql/SqlTypes.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <any>
#include <functional>
#include <map>
#include <memory>

namespace sql {
class SqlConnection;
class SqlTransaction;
} // namespace sql

class WriteTransaction
{
public:
    // Thrown by exec() on a failing statement and by fail(); `message` is
    // what the caller reports.
    struct Failure
    {
        QString message;
    };

    // The text of an optimistic check that finds the row changed since the
    // client read it (the same text the providers give).
    static QString RecordChangedText();

    // Begins the transaction; ok() tells whether it began (a connection that
    // is already inside a transaction cannot begin another).
    enum class Scope { Own, Enclosing };
    explicit WriteTransaction(sql::SqlConnection &db, Scope scope = Scope::Own);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    bool ok() const;
    // Why the transaction could not begin.
    QString beginError() const { return m_beginError; }
    sql::SqlConnection &connection() const { return m_db; }

    // Runs one statement with bound values; throws Failure when it fails.
    sql::SqlResult exec(const QString &tsql, const QVariantList &params = {});
    // The first cell of the statement's first row; an invalid QVariant (NULL)
    // when there is no row. Throws Failure when the statement fails.
    QVariant value(const QString &tsql, const QVariantList &params = {});
    // The same cell as money: a money column's value, an integer as whole
    // units, 0 for NULL or no row.
    Currency money(const QString &tsql, const QVariantList &params = {});
    // A result cell as money (the same reading).
    static Currency MoneyOf(const QVariant &cell);
    // Largest value of `field` in `table` among the rows matching `where`
    // (bound with `params`; "" for all rows), plus one; 1 for none. The
    // table and field names are the caller's own, never a client's text.
    // Fails (Failure) when the largest is already the largest an int holds:
    // a number never wraps.
    int nextNumber(const QString &table, const QString &field, const QString &where = {},
                   const QVariantList &params = {});
    // The same, nullopt when no number is left after the largest.
    std::optional<int> numberAfterLargest(const QString &table, const QString &field, const QString &where = {},
                                          const QVariantList &params = {});

    // Throws Failure with the message: the method's own refusal.
    [[noreturn]] static void fail(const QString &message);
    // A named point between two steps of a method; throws Failure when the
    // test fault hook asks for a failure there.
    static void checkpoint(const char *name);

    // Commits; false and *error when the commit fails (everything is then
    // rolled back). A transaction that did not begin cannot commit.
    bool commit(QString *error);

    // A value the outermost transaction keeps while it lasts, under `name`
    // (empty at first): for a read that no save inside it changes, made once
    // however many saves it holds (the money saves' settings).
    std::any &kept(const char *name);
    // What this outermost transaction keeps, taken out (for a next one on
    // the same connection, while nothing it read can have changed), and
    // given to it.
    using Kept = std::map<QByteArray, std::any>;
    Kept takeKept()
    {
        Kept out;
        out.swap(m_kept);
        return out;
    }
    void keep(Kept kept) { m_kept = std::move(kept); }

    // Of an Enclosing transaction: whether a transaction held inside it
    // committed, and whether one ended without commit.
    bool innerCommitted() const { return m_innerCommitted; }
    bool innerRolledBack() const { return m_innerRolledBack; }
    // Of an Enclosing transaction that holds no work yet: the next
    // transaction begun inside it is no savepoint (SQLite then keeps no copy
    // of the pages it changes): its commit keeps its work for this one to
    // commit, and its rollback rolls this one back whole, which then has
    // ended (endedInside) and can commit nothing. Lapses at that next one.
    void beginNextWithoutSavepoint(bool without) { m_nextWithoutSavepoint = without; }
    bool endedInside() const { return m_endedInside; }

    // Test hook: asked at every checkpoint with its name; answering true makes
    // that checkpoint throw Failure("Injected failure at <name>"). nullptr
    // removes it. Applies to every session of the process.
    using FaultHook = std::function<bool(const QString &checkpoint)>;
    static void SetFaultHook(FaultHook hook);

private:
    void beginInside(WriteTransaction &outer);

    sql::SqlConnection &m_db;
    std::unique_ptr<sql::SqlTransaction> m_transaction;
    QString m_beginError;
    WriteTransaction *m_outer = nullptr; // the enclosing one this is a savepoint of
    WriteTransaction *m_enclosed = nullptr; // the enclosing one before this, when this encloses
    bool m_encloses = false;
    bool m_savepointDone = false;
    bool m_withoutSavepoint = false; // held inside m_outer with no savepoint of its own
    bool m_nextWithoutSavepoint = false;
    bool m_endedInside = false;
    bool m_innerCommitted = false;
    bool m_innerRolledBack = false;
    Kept m_kept;
};

// Runs body(tx) inside a WriteTransaction and commits when it answers true.
// Answers false when the transaction cannot begin, when body answers false
// (a refusal that has set its own reason), when it throws Failure (*error
// takes the message) or when the commit fails; in each of these cases
// nothing of body's work stays.
template <typename Body>
bool RunWriteTransaction(sql::SqlConnection &db, Body &&body, QString *error)
{
    WriteTransaction tx(db);
    if (!tx.ok()) {
        if (error)
            *error = tx.beginError();
        return false;
    }
    try {
        if (!body(tx))
            return false;
    } catch (const WriteTransaction::Failure &f) {
        if (error)
            *error = f.message;
        return false;
    }
    return tx.commit(error);
}
