// The shared steps of the diagnostics saves.
#include "server/services/diagnostics/DiagnosticsOperation.h"

// Supplies the refusal, lookup, numbering and date steps that the diagnostics operations call
// inside answer(). The refusal code is stored before refuse ends the work, because answer() reads
// it afterwards to tell a refusal from a database failure.
void DiagnosticsOperation::refuseIf(diagnostics::DiagnosticsRefusal refusal)
{
    if (refusal == diagnostics::DiagnosticsRefusal::None)
        return;
    m_refusal = refusal;
    refuse(diagnostics::DiagnosticsRefusalText(refusal, false));
}

std::optional<int> DiagnosticsOperation::intValue(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = run(tsql, params);
    // No row gives none, while a NULL cell gives 0, so callers can test for existence.
    if (r.rows.isEmpty() || r.rows.first().isEmpty())
        return std::nullopt;
    return r.rows.first().first().toInt();
}

int DiagnosticsOperation::nextNumber(const QString &table, const QString &column, const QString &where,
                                     const QVariantList &params)
{
    QString tsql = QStringLiteral("Select IsNull(Max(%1), 0) + 1 From %2").arg(column, table);
    if (!where.isEmpty())
        tsql += QStringLiteral(" Where ") + where;
    return scalar(tsql, params).toInt();
}

int DiagnosticsOperation::dateAdjust(const QString &table, const QString &dateColumn, int transId, int date,
                                     int typedAdjust)
{
    if (transId != 0) {
        const sql::SqlResult stored =
            run(QStringLiteral("Select %1, IsNull(iAdjust, 0) From %2 Where Trans_Id = ?").arg(dateColumn, table),
                {transId});
        // With 1 stored and 0 typed, an unchanged date gives 1 and a changed one 0. A record not
        // found also takes the typed value.
        if (!stored.rows.isEmpty() && stored.rows.first().value(0).toInt() == date)
            return stored.rows.first().value(1).toInt();
    }
    return typedAdjust;
}
