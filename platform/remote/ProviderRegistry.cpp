#include "ProviderRegistry.h"

#include "PacketTextWriter.h"
#include "Session.h"
#include "UpdateResolver.h"
#include "WireValue.h"
#include "platform/sql/SqlConnection.h"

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

} // namespace

ProviderRegistry::ProviderRegistry(Session &session) : m_session(session) {}

void ProviderRegistry::setSql(const QString &name, const QString &sqlText)
{
    Provider &p = m_providers[name.toLower()];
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

bool ProviderRegistry::query(Provider &p, DataPacket *packet, QString *error, sql::SqlRowSink *rows)
{
    sql::SqlConnection *db = m_session.database(error);
    if (!db)
        return false;
    sql::SqlResult r = rows ? db->execute(p.sqlText, {}, *rows) : db->execute(p.sqlText);
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    p.columns = describe(r);
    p.described = true;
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

bool ProviderRegistry::refresh(const QString &name, QString *error)
{
    const auto it = m_providers.find(name.toLower());
    if (it == m_providers.end() || !it->second.open)
        return true;
    return query(it->second, nullptr, error);
}

bool ProviderRegistry::close(const QString &name)
{
    Provider *p = find(name, nullptr);
    if (!p)
        return false;
    p->open = false;
    return true;
}

bool ProviderRegistry::applyUpdates(const QString &name, const ChangeLog &log, int maxErrors,
                                    ApplyResult *result, QString *error)
{
    *result = ApplyResult();
    Provider *p = find(name, error);
    if (!p)
        return false;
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
        Change change = log[i];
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
                failure = {i, QStringLiteral("More than one record matched the change (%1)")
                                  .arg(r.rowsAffected), 0};
        }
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
        if (rowChanged || (maxErrors >= 0 && result->errorCount > maxErrors))
            return true; // the guard rolls everything back
    }
    QString why;
    if (!transaction.commit(&why)) {
        *error = why;
        return false;
    }
    result->committed = true;
    return true;
}

} // namespace remote
