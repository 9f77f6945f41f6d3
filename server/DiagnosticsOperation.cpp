// The shared steps of the diagnostics saves.
#include "DiagnosticsOperation.h"

// Stores the code before refuse() throws, so it can still be read after the operation has ended.
void DiagnosticsOperation::refuseIf(diagnostics::DiagnosticsRefusal refusal)
{
    if (refusal == diagnostics::DiagnosticsRefusal::None)
        return;
    m_refusal = refusal;
    refuse(diagnostics::DiagnosticsRefusalText(refusal, false));
}

// No row gives nullopt; a value that is no number reads as 0.
std::optional<int> DiagnosticsOperation::intValue(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = run(tsql, params);
    if (r.rows.isEmpty() || r.rows.first().isEmpty())
        return std::nullopt;
    return r.rows.first().first().toInt();
}

// A largest value of 7 gives 8 and no rows give 1; `table`, `column` and `where` enter the
// statement as text.
int DiagnosticsOperation::nextNumber(const QString &table, const QString &column, const QString &where,
                                     const QVariantList &params)
{
    QString tsql = QStringLiteral("Select IsNull(Max(%1), 0) + 1 From %2").arg(column, table);
    if (!where.isEmpty())
        tsql += QStringLiteral(" Where ") + where;
    return scalar(tsql, params).toInt();
}
