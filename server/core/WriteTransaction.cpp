// The scoped write transaction of the server's saving methods.
#include "server/core/WriteTransaction.h"

#include "domain/finance/MoneyBounds.h"

#include "platform/base/Currency.h"
#include "platform/sql/SqlConnection.h"

#include <QMutex>
#include <utility>

namespace {

QMutex hookMutex;
WriteTransaction::FaultHook faultHook;

// The Enclosing transaction open on this thread (a method runs on one).
thread_local WriteTransaction *enclosing = nullptr;

// One name is enough even if savepoints nest: SQLite's RELEASE and ROLLBACK TO act on the most
// recent savepoint of that name.
const QString savepoint = QStringLiteral("hv_inner");

} // namespace

QString WriteTransaction::RecordChangedText()
{
    return QStringLiteral("Record changed or deleted by another user");
}

WriteTransaction::WriteTransaction(sql::SqlConnection &db, Scope scope) : m_db(db)
{
    // Joining needs the same thread (enclosing is thread_local), the same connection and a
    // transaction still open on it. Under an enclosing transaction of another connection, this one
    // begins a transaction of its own.
    if (enclosing && &enclosing->m_db == &db && db.inTransaction()) {
        beginInside(*enclosing);
        return;
    }
    if (db.inTransaction()) {
        m_beginError = QStringLiteral("A transaction is already active on this connection");
        return;
    }
    m_transaction = std::make_unique<sql::SqlTransaction>(db);
    if (!m_transaction->ok()) {
        m_beginError = db.lastError().isEmpty() ? QStringLiteral("The transaction could not begin") : db.lastError();
        m_transaction.reset();
        return;
    }
    if (scope == Scope::Enclosing) {
        m_encloses = true;
        m_enclosed = enclosing;
        enclosing = this;
    }
}

void WriteTransaction::beginInside(WriteTransaction &outer)
{
    // The exchange reads the flag and clears it in one step, so the transaction begun after this
    // one gets a savepoint again.
    if (std::exchange(outer.m_nextWithoutSavepoint, false)) {
        m_outer = &outer;
        m_withoutSavepoint = true;
        return;
    }
    const sql::SqlResult r = m_db.executeNative(QStringLiteral("SAVEPOINT ") + savepoint);
    if (r.ok)
        m_outer = &outer;
    else
        m_beginError = r.error;
}

WriteTransaction::~WriteTransaction()
{
    // Puts back the transaction that was enclosing before this one, on commit and rollback alike;
    // otherwise the thread would keep a pointer to a destroyed object.
    if (m_encloses)
        enclosing = m_enclosed;
    // With no savepoint there is nothing smaller to undo, so the whole transaction is rolled back.
    // m_endedInside then makes the outer commit() refuse, since the outer one's own work is gone
    // too.
    if (m_outer && !m_savepointDone && m_withoutSavepoint) {
        m_db.rollback();
        m_outer->m_innerRolledBack = true;
        m_outer->m_endedInside = true;
    } else if (m_outer && !m_savepointDone) {
        // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then takes it off, so
        // the next inner transaction starts from the outer level.
        m_db.executeNative(QStringLiteral("ROLLBACK TO ") + savepoint);
        m_db.executeNative(QStringLiteral("RELEASE ") + savepoint);
        m_outer->m_innerRolledBack = true;
    }
}

bool WriteTransaction::ok() const
{
    return m_transaction != nullptr || m_outer != nullptr;
}

sql::SqlResult WriteTransaction::exec(const QString &tsql, const QVariantList &params)
{
    Q_ASSERT(ok());
    sql::SqlResult r = m_db.execute(tsql, params);
    if (!r.ok)
        fail(r.error);
    return r;
}

QVariant WriteTransaction::value(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = exec(tsql, params);
    if (r.rows.isEmpty() || r.rows.first().isEmpty())
        return {};
    return r.rows.first().first();
}

Currency WriteTransaction::money(const QString &tsql, const QVariantList &params)
{
    return MoneyOf(value(tsql, params));
}

// The cell's type decides the reading, and the order matters: a Currency is taken as it is before
// any conversion is tried. Text that does not parse gives 0, as NULL does, so a caller cannot tell
// these apart from a stored zero.
Currency WriteTransaction::MoneyOf(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return {};
    if (cell.metaType() == QMetaType::fromType<Currency>())
        return cell.value<Currency>();
    if (cell.metaType().id() == QMetaType::Double)
        return Currency::fromDouble(cell.toDouble());
    if (cell.metaType().id() == QMetaType::QString)
        return Currency::parse(cell.toString()).value_or(Currency());
    return Currency::fromUnits(cell.toLongLong());
}

std::optional<int> WriteTransaction::numberAfterLargest(const QString &table, const QString &field,
                                                        const QString &where, const QVariantList &params)
{
    const QString text = QStringLiteral("Select Max(%1) From %2").arg(field, table)
                         + (where.isEmpty() ? QString() : QStringLiteral(" Where ") + where);
    const QVariant largest = value(text, params);
    // Max over no matching rows is NULL, so numbering starts at 1; with a largest of 41 the next
    // is 42.
    if (!largest.isValid())
        return 1;
    // Money columns (patient keys) hold whole numbers as currency values.
    return finance::NumberAfter(MoneyOf(largest).units());
}

int WriteTransaction::nextNumber(const QString &table, const QString &field, const QString &where,
                                 const QVariantList &params)
{
    const std::optional<int> next = numberAfterLargest(table, field, where, params);
    if (!next)
        fail(QStringLiteral("No number is left after the largest of %1 in %2").arg(field, table));
    return *next;
}

void WriteTransaction::fail(const QString &message)
{
    throw Failure{message};
}

void WriteTransaction::checkpoint(const char *name)
{
    // The hook is copied under the lock and called after it is released, so a hook may call
    // SetFaultHook itself, and a slow one does not hold up the checkpoints of other sessions.
    FaultHook hook;
    {
        QMutexLocker lock(&hookMutex);
        hook = faultHook;
    }
    const QString point = QString::fromLatin1(name);
    if (hook && hook(point))
        fail(QStringLiteral("Injected failure at ") + point);
}

bool WriteTransaction::commit(QString *error)
{
    if (m_outer) {
        // A second commit is refused, a transaction without a savepoint has no statement to run,
        // and otherwise RELEASE hands the work to the outer transaction. Nothing is durable until
        // that one commits.
        const sql::SqlResult r = m_savepointDone
                                     ? sql::SqlResult::failure(QStringLiteral("The transaction was committed before"))
                                 : m_withoutSavepoint ? sql::SqlResult()
                                                      : m_db.executeNative(QStringLiteral("RELEASE ") + savepoint);
        if (!r.ok) {
            if (error)
                *error = r.error;
            return false; // the destructor undoes the savepoint's work
        }
        // Keeps the destructor from undoing the work just handed over.
        m_savepointDone = true;
        m_outer->m_innerCommitted = true;
        return true;
    }
    if (!ok()) {
        if (error)
            *error = m_beginError;
        return false;
    }
    if (m_endedInside) {
        if (error)
            *error = QStringLiteral("The transaction was rolled back by one held inside it");
        return false;
    }
    if (m_transaction->commit(error))
        return true;
    // A commit that failed leaves the transaction open: end it here.
    m_db.rollback();
    return false;
}

std::any &WriteTransaction::kept(const char *name)
{
    // Climbs to the outermost transaction so that a value read by one inner save is found by the
    // next. The reference stays good while the map entry lives; takeKept() and keep() on that
    // transaction end it.
    WriteTransaction *outermost = this;
    while (outermost->m_outer)
        outermost = outermost->m_outer;
    return outermost->m_kept[QByteArray(name)];
}

void WriteTransaction::SetFaultHook(FaultHook hook)
{
    QMutexLocker lock(&hookMutex);
    faultHook = std::move(hook);
}
