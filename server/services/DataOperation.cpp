// Statements of the master-data operations.
#include "server/services/DataOperation.h"

// Runs statements for an operation body: scalar and exists go through run, where a failed
// statement ends the operation at once, so a body reads their results without checking for errors.
sql::SqlResult DataOperation::run(const QString &tsql, const QVariantList &params)
{
    sql::SqlResult r = m_conn.execute(tsql, params);
    if (!r.ok)
        WriteTransaction::fail(r.error);
    return r;
}

QVariant DataOperation::scalar(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = run(tsql, params);
    return r.rows.isEmpty() || r.rows.first().isEmpty() ? QVariant() : r.rows.first().first();
}

bool DataOperation::exists(const QString &tsql, const QVariantList &params)
{
    return !run(tsql, params).rows.isEmpty();
}
