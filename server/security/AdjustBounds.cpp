// The triggers that keep every row's adjustment within the settings' range.
#include "server/security/AdjustBounds.h"

#include "domain/dates/StoredAdjust.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/SessionTriggers.h"

namespace AdjustBounds {

namespace {

const char AdjustFunction[] = "hv_adjust_write";

// hv_adjust_write(table, value): 1, or the statement fails with the refusal.
QVariant adjustWrite(const QVariantList &args, QString *error)
{
    const QVariant value = args.value(1);
    if (days::IsStoredAdjust(value))
        return 1;
    *error = days::StoredAdjustRefusal(args.value(0).toString(), value);
    return {};
}

QStringList triggersOf(const QString &table)
{
    const QString call = QStringLiteral("Select %1('%2', New.iAdjust); End").arg(QLatin1String(AdjustFunction), table);
    return {
        QStringLiteral("Create Temp Trigger If Not Exists hv_adjust_insert_%1 Before Insert On main.%1 Begin ")
                .arg(table)
            + call,
        QStringLiteral("Create Temp Trigger If Not Exists hv_adjust_update_%1 Before Update Of iAdjust On main.%1 "
                       "When New.iAdjust Is Not Old.iAdjust Begin ")
                .arg(table)
            + call,
    };
}

} // namespace

const QStringList &AdjustedTables()
{
    static const QStringList tables{
        QStringLiteral("Bills_a"),    QStringLiteral("Vouchers"),          QStringLiteral("Reservations"),
        QStringLiteral("Customers"),  QStringLiteral("company_Contracts"), QStringLiteral("Company_Claims"),
        QStringLiteral("Analysis_a"), QStringLiteral("UltraSoundTrans"),   QStringLiteral("XRays"),
    };
    return tables;
}

bool Install(sql::SqlConnection &connection, QString *error)
{
    QStringList triggers;
    for (const QString &table : AdjustedTables()) {
        if (connection.fieldExists(table, QStringLiteral("iAdjust")))
            triggers << triggersOf(table);
    }
    if (triggers.isEmpty())
        return true;
    return SessionTriggers::Install(connection, {{QLatin1String(AdjustFunction), 2, adjustWrite}}, triggers, error);
}

void InstallOn(remote::ServerClassRegistry &registry)
{
    // Without them a client's statement could store any adjustment.
    SessionTriggers::InstallOn(
        registry, QStringLiteral("The adjustments' triggers"),
        [](remote::Session &, sql::SqlConnection &connection, QString *error) { return Install(connection, error); });
}

} // namespace AdjustBounds
