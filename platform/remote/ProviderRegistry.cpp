/*
 * Runs the SQL of a session's named providers on the session's connection, hands the rows out
 * whole or in parts, and applies change logs to the tables behind them. An open goes through
 * query, which also records the columns and base table that applyUpdates later resolves changes
 * against. What an open leaves unread sits in the provider's `waiting`; fetch takes it out, hands
 * over a part and puts the remainder back through keepWaiting, which also books the timed look
 * that drops idle rows. A reason kept in `givenUp` lets a later fetch say why nothing waits.
 */
#include "ProviderRegistry.h"

#include "PacketTextWriter.h"
#include "Session.h"
#include "UpdateResolver.h"
#include "WireValue.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlRowSink.h"

#include <QByteArray>
#include <QDeadlineTimer>

namespace remote {

namespace {

QVector<PacketColumn> describe(const sql::SqlResult &r)
{
    QVector<PacketColumn> columns;
    columns.reserve(r.columns.size());
    for (const sql::SqlColumn &c : r.columns)
        columns.append(packetColumnOf(c));
    return columns;
}

// Used for differences between two readings: the deadline of a timer set to now is the present
// moment on the timer's own clock, in milliseconds.
qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

// About how much text a held row becomes in a packet (a text's UTF-8 taken
// at up to two bytes a character, escapes aside).
qint64 heldRowBytes(const QVector<QVariant> &row)
{
    // A row with a 10-character string, a 300-byte array and an integer counts 2 + 23 + 405 + 24 =
    // 454.
    qint64 bytes = 2;
    for (const QVariant &v : row) {
        switch (v.typeId()) {
        case QMetaType::QString:
            bytes += 3 + 2 * v.toString().size();
            break;
        case QMetaType::QByteArray:
            bytes += 3 + 4 * (v.toByteArray().size() + 2) / 3;
            break;
        default:
            bytes += 24;
        }
    }
    return bytes;
}

QString noneWaiting(const QString &name)
{
    return QStringLiteral("Provider %1 has no rows waiting to be fetched: open it again").arg(name);
}

} // namespace

// These are defined here because the header only forward-declares SqlCursor, and destroying a
// Waiting needs its full type.
ProviderRegistry::Provider::Provider() = default;
ProviderRegistry::Provider::~Provider() = default;
ProviderRegistry::Provider::Provider(Provider &&) noexcept = default;
ProviderRegistry::Provider &ProviderRegistry::Provider::operator=(Provider &&) noexcept = default;

ProviderRegistry::ProviderRegistry(Session &session) : m_session(session) {}

ProviderRegistry::~ProviderRegistry() = default;

void ProviderRegistry::setParts(qint64 partBytes, int idleMs, int tempIdleMs)
{
    // Negative settings are raised to 0, which switches the part size or that limit off.
    m_partBytes = qMax<qint64>(0, partBytes);
    m_idleMs = qMax(0, idleMs);
    m_tempIdleMs = qMax(0, tempIdleMs);
}

bool ProviderRegistry::holdsTemporaryFiles() const
{
    const sql::SqlConnection *db = m_session.openDatabase();
    return db && db->temporaryBytes() > 0;
}

int ProviderRegistry::idleLimitMs() const
{
    // With limits of 600000 and 60000 ms the answer is 60000 while temporary files are held and
    // 600000 otherwise. With an idle limit of 0 the temporary one stands alone.
    if (m_tempIdleMs > 0 && holdsTemporaryFiles())
        return m_idleMs > 0 ? qMin(m_idleMs, m_tempIdleMs) : m_tempIdleMs;
    return m_idleMs;
}

void ProviderRegistry::setSql(const QString &name, const QString &sqlText)
{
    // The lower-case key makes names match whatever their case, while p.name keeps the spelling
    // given. `open` is not reset: a provider that was open stays so, and refresh then runs the new
    // text.
    Provider &p = m_providers[name.toLower()];
    p.waiting.reset();
    p.givenUp.clear();
    p.name = name;
    p.sqlText = sqlText;
    p.described = false;
    p.columns.clear();
    p.baseTable = baseTableOf(sqlText);
}

bool ProviderRegistry::contains(const QString &name) const
{
    return m_providers.count(name.toLower()) > 0;
}

QString ProviderRegistry::sql(const QString &name) const
{
    const auto it = m_providers.find(name.toLower());
    return it == m_providers.end() ? QString() : it->second.sqlText;
}

// Map nodes do not move, so the pointer stays good while other providers are added.
ProviderRegistry::Provider *ProviderRegistry::find(const QString &name, QString *error)
{
    const auto it = m_providers.find(name.toLower());
    if (it == m_providers.end()) {
        if (error)
            *error = QStringLiteral("Provider not exported: ") + name;
        return nullptr;
    }
    return &it->second;
}

// Waiting rows are dropped before the SQL runs, so even a failed query loses them. With `rows` the
// engine hands rows to the sink, and `rest`, when given, can receive the statement standing on
// those not yet read. The columns are recorded only on success.
bool ProviderRegistry::query(Provider &p, DataPacket *packet, QString *error, sql::SqlRowSink *rows,
                             std::unique_ptr<sql::SqlCursor> *rest)
{
    p.waiting.reset();
    p.givenUp.clear();
    sql::SqlConnection *db = m_session.database(error);
    if (!db)
        return false;
    sql::SqlResult r = rows ? db->execute(p.sqlText, {}, *rows, rest) : db->execute(p.sqlText);
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    p.columns = describe(r);
    p.described = true;
    // A table found in the SQL text wins; otherwise the first column that names an origin table
    // decides. Once found, it is kept until setSql replaces the text.
    if (p.baseTable.isEmpty()) {
        for (const PacketColumn &c : p.columns) {
            if (!c.originTable.isEmpty()) {
                p.baseTable = c.originTable;
                break;
            }
        }
    }
    if (packet) {
        packet->columns = p.columns;
        packet->rows = std::move(r.rows);
    }
    return true;
}

bool ProviderRegistry::open(const QString &name, DataPacket *packet, QString *error)
{
    Provider *p = find(name, error);
    if (!p || !query(*p, packet, error))
        return false;
    p->open = true;
    return true;
}

bool ProviderRegistry::open(const QString &name, sql::SqlRowSink &rows, DataPacket *packet, QString *error)
{
    Provider *p = find(name, error);
    if (!p || !query(*p, packet, error, &rows))
        return false;
    p->open = true;
    return true;
}

bool ProviderRegistry::open(const QString &name, sql::SqlRowSink &rows, DataPacket *packet, bool *more, QString *error)
{
    *more = false;
    Provider *p = find(name, error);
    if (!p)
        return false;
    // A part size of 0 passes no place for a cursor and skips the split below, so keepWaiting then
    // finds nothing to keep and *more stays false.
    auto waiting = std::make_unique<Waiting>();
    if (!query(*p, packet, error, &rows, m_partBytes > 0 ? &waiting->statement : nullptr))
        return false;
    p->open = true;
    if (m_partBytes > 0 && packet && !packet->rows.isEmpty()) {
        // Rows the engine could not hand over one by one are split here.
        qint64 bytes = 0;
        qsizetype cut = 0;
        // The size is tested before a row is added, so the row that passes it still goes, and `cut
        // == 0` lets at least one through. With a part size of 1000 and rows of 454, the sums 0,
        // 454 and 908 pass: three rows go, 1362 in all.
        while (cut < packet->rows.size() && (cut == 0 || bytes < m_partBytes))
            bytes += heldRowBytes(packet->rows[cut++]);
        if (cut < packet->rows.size()) {
            // The whole set moves to `held` and the packet gets back a copy of its first `cut`
            // rows; nextHeld marks where fetch goes on.
            waiting->held = std::move(packet->rows);
            packet->rows = QVector<QVector<QVariant>>(waiting->held.cbegin(), waiting->held.cbegin() + cut);
            waiting->nextHeld = cut;
        }
    }
    *more = keepWaiting(*p, std::move(waiting));
    return true;
}

bool ProviderRegistry::keepWaiting(Provider &p, std::unique_ptr<Waiting> waiting)
{
    // Neither a statement nor held rows means the last part has gone: the holder is destroyed on
    // return and the caller reports no more.
    if (!waiting->statement && waiting->held.isEmpty())
        return false;
    // The idle time starts anew with each part. Looks booked earlier are not cancelled; when one
    // fires, dropIdleWaiting finds these rows still too young and books another.
    waiting->lastAskedMs = nowMs();
    p.waiting = std::move(waiting);
    bookIdleLook(idleLimitMs());
    if (m_onRowsKept)
        m_onRowsKept();
    return true;
}

void ProviderRegistry::bookIdleLook(int ms)
{
    // The timer names no provider: one look examines all of the session's waiting rows. It
    // captures nothing and reaches the registry through the Session it is handed.
    if (ms > 0)
        m_session.runLater(ms, [](Session &s) { s.providers().dropIdleWaiting(); });
}

bool ProviderRegistry::fetch(const QString &name, sql::SqlRowSink &rows, DataPacket *packet, bool *more, QString *error)
{
    *more = false;
    Provider *p = find(name, error);
    if (!p)
        return false;
    if (!p->waiting) {
        *error = noneWaiting(p->name);
        if (!p->givenUp.isEmpty())
            *error += QStringLiteral(" (") + p->givenUp + QLatin1Char(')');
        return false;
    }
    // Taken out of the provider first, so a failure below destroys the rows: the same part cannot
    // be asked for again, and the provider must be reopened.
    std::unique_ptr<Waiting> waiting = std::move(p->waiting);
    if (waiting->statement) {
        if (!waiting->statement->live()) {
            *error = noneWaiting(p->name) + QStringLiteral(" (a write on the session's connection gave its rows up)");
            return false;
        }
        rows.start(waiting->statement->columns());
        bool atEnd = false;
        if (!waiting->statement->next(rows, &atEnd, error))
            return false;
        if (atEnd)
            waiting->statement.reset();
    } else {
        packet->columns = p->columns;
        qint64 bytes = 0;
        // A reference, so advancing it also moves nextHeld for the fetch after this one. The cut
        // follows the rule in open, with `next == first` letting at least one row through.
        qsizetype &next = waiting->nextHeld;
        const qsizetype first = next;
        while (next < waiting->held.size() && (next == first || bytes < m_partBytes))
            bytes += heldRowBytes(waiting->held[next++]);
        packet->rows = QVector<QVector<QVariant>>(waiting->held.cbegin() + first, waiting->held.cbegin() + next);
        // An empty `held` is what tells keepWaiting that nothing is left.
        if (next == waiting->held.size())
            waiting->held.clear();
    }
    *more = keepWaiting(*p, std::move(waiting));
    return true;
}

void ProviderRegistry::dropWaiting(const QString &name)
{
    const auto it = m_providers.find(name.toLower());
    if (it != m_providers.end()) {
        // No reason is left behind here, so a later fetch gets only the plain message that no rows
        // wait.
        it->second.waiting.reset();
        it->second.givenUp.clear();
    }
}

void ProviderRegistry::dropAllWaiting(const QString &why)
{
    for (auto &[key, p] : m_providers) {
        // Only a provider that still had rows takes the new reason; the others keep the one they
        // had.
        if (p.waiting)
            p.givenUp = why;
        p.waiting.reset();
    }
}

void ProviderRegistry::dropIdleWaiting()
{
    const qint64 now = nowMs();
    qint64 soonest = -1;
    // Rows whose statements hold temporary files (a sort's) keep them only
    // for the shorter time: those files count in every user's space.
    const int limit = idleLimitMs();
    const bool temporary = limit != m_idleMs;
    for (auto &[key, p] : m_providers) {
        if (!p.waiting)
            continue;
        // With a limit of 60000 and rows last asked for 45000 ms ago, 15000 are left. The smallest
        // remainder among the providers decides when the next look comes.
        const qint64 left = limit - (now - p.waiting->lastAskedMs);
        if (left <= 0) {
            p.waiting.reset();
            p.givenUp = temporary ? QStringLiteral("its rows were given up, with the temporary files their statement "
                                                   "held: no fetch came for them within %1 seconds: open it again")
                                        .arg(limit / 1000.0)
                                  : QStringLiteral("its rows were given up: no fetch came for them within %1 seconds")
                                        .arg(m_idleMs / 1000.0);
        } else if (soonest < 0 || left < soonest) {
            soonest = left;
        }
    }
    // A timer may fire before its time (a coarse one by up to a twentieth
    // of it): rows not yet idle long enough are looked at again.
    if (soonest >= 0)
        bookIdleLook(int(soonest) + 1);
}

int ProviderRegistry::dropWaitingUnaskedFor(int sparedMs, const QString &why)
{
    const qint64 now = nowMs();
    int dropped = 0;
    for (auto &[key, p] : m_providers) {
        // Age counts from the last open or fetch that left rows waiting: with sparedMs 5000, rows
        // 5000 ms old go and rows 4999 ms old stay.
        if (p.waiting && now - p.waiting->lastAskedMs >= sparedMs) {
            p.waiting.reset();
            p.givenUp = why;
            ++dropped;
        }
    }
    return dropped;
}

int ProviderRegistry::waitingCount() const
{
    int n = 0;
    for (const auto &[key, p] : m_providers)
        n += p.waiting != nullptr;
    return n;
}

bool ProviderRegistry::refresh(const QString &name, QString *error)
{
    const auto it = m_providers.find(name.toLower());
    if (it == m_providers.end() || !it->second.open)
        return true;
    // No packet is given, so the rows read are discarded; what remains is a fresh column
    // description, and any waiting rows are gone.
    return query(it->second, nullptr, error);
}

bool ProviderRegistry::close(const QString &name)
{
    Provider *p = find(name, nullptr);
    if (!p)
        return false;
    p->waiting.reset();
    p->givenUp.clear();
    // The columns and base table stay recorded, so a later applyUpdates needs no new query to
    // describe them.
    p->open = false;
    return true;
}

qint64 ProviderRegistry::lastTextBytes(const QString &name) const
{
    const auto it = m_providers.find(name.toLower());
    return it == m_providers.end() ? 0 : it->second.lastTextBytes;
}

void ProviderRegistry::noteTextBytes(const QString &name, qint64 bytes)
{
    const auto it = m_providers.find(name.toLower());
    if (it != m_providers.end())
        it->second.lastTextBytes = bytes;
}

bool ProviderRegistry::applyUpdates(const QString &name, const ChangeLog &log, int maxErrors, ApplyResult *result,
                                    QString *error)
{
    *result = ApplyResult();
    Provider *p = find(name, error);
    if (!p)
        return false;
    p->waiting.reset();
    p->givenUp.clear();
    // A provider that was never opened has no columns to resolve changes against, so its SQL is
    // run once just for their description. This happens before the transaction begins.
    if (!p->described && !query(*p, nullptr, error))
        return false;
    sql::SqlConnection *db = m_session.database(error);
    if (!db)
        return false;

    sql::SqlTransaction transaction(*db);
    if (!transaction.ok()) {
        *error = db->lastError();
        return false;
    }
    for (int i = 0; i < log.size(); ++i) {
        UpdateError failure;
        ResolvedStatement st;
        QString why;
        // A copy, because the log is const and the handler may rewrite values; resolveChange then
        // works on the rewritten change.
        Change change = log[i];
        // A refusal by the handler skips resolving, and a change that cannot be resolved is not
        // executed. An empty st.sql without an error means there is nothing to write, which counts
        // as success.
        if (m_beforeUpdate && !m_beforeUpdate(p->baseTable, change, &why)) {
            failure = {i, why, 0};
        } else if (!resolveChange(change, p->columns, p->baseTable, &st, &why)) {
            failure = {i, why, 0};
        } else if (!st.sql.isEmpty()) {
            const sql::SqlResult r = db->execute(st.sql, st.params);
            if (!r.ok)
                failure = {i, r.error, r.errorCode};
            else if (st.mustMatchRow && r.rowsAffected == 0)
                failure = {i, recordChangedMessage(), 0};
            else if (st.mustMatchRow && r.rowsAffected > 1)
                failure = {i, QStringLiteral("More than one record matched the change (%1)").arg(r.rowsAffected), 0};
        }
        // Each failure above stores the change's position, 0 or higher, so a negative index means
        // this change went through.
        if (failure.index < 0)
            continue;
        ++result->errorCount;
        result->errors.append(failure);
        if (m_onUpdateError)
            m_onUpdateError(p->name, failure);
        // A row changed or deleted by another user fails the whole apply,
        // whatever the error limit: the client's other changes were made on
        // what it read of that row.
        const bool rowChanged = failure.message == recordChangedMessage() && failure.code == 0;
        // With maxErrors 2 the third error stops the run, with 0 the first does, and with -1 the
        // count never does. The call still returns true: result->committed stays false and the
        // errors gathered so far are in the result.
        if (rowChanged || (maxErrors >= 0 && result->errorCount > maxErrors))
            return true; // the guard rolls everything back
    }
    QString why;
    if (!transaction.commit(&why)) {
        *error = why;
        return false;
    }
    // Set only once the commit has succeeded, so errors beside a true `committed` mean that the
    // other changes were kept.
    result->committed = true;
    return true;
}

} // namespace remote
