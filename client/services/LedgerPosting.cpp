// Ledger posting through the data module's TMethodAdmin proxy.
#include "client/services/LedgerPosting.h"

#include "client/core/DataModule.h"
#include "client/core/RemoteCallError.h"
#include "platform/dataset/Field.h"

namespace {

TMethodAdminClient &methodAdmin()
{
    if (!DM || !DM->MethodAdminClient())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return *DM->MethodAdminClient();
}

Currency currencyOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Currency();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    if (value.metaType().id() == QMetaType::Double)
        return Currency::fromDouble(value.toDouble());
    return Currency::parse(value.toString()).value_or(Currency());
}

int intOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toInt() : 0;
}

} // namespace

bool PostCustLedger(Currency custId, Currency oldCustId, int transDate, int oldTransDate, bool useOldValues,
                    Currency debits, Currency credits)
{
    return methodAdmin().UpdateCustLedgerF(custId, oldCustId, oldTransDate, transDate, debits, credits,
                                           useOldValues);
}

bool PostCustLedger(const Field &custField, const Field &dateField, bool useOldValues, Currency debits,
                    Currency credits)
{
    return PostCustLedger(custField.IsNull() ? Currency() : custField.AsCurrency(),
                          currencyOf(custField.OldValue()), dateField.IsNull() ? 0 : dateField.AsInteger(),
                          intOf(dateField.OldValue()), useOldValues, debits, credits);
}

bool PostCashLedger(int transDate, int oldTransDate, bool useOldValues, Currency debits, Currency credits)
{
    return methodAdmin().UpdateCashLedgerF(transDate, oldTransDate, debits, credits, useOldValues);
}

bool PostCashLedger(const Field &dateField, bool useOldValues, Currency debits, Currency credits)
{
    return PostCashLedger(dateField.IsNull() ? 0 : dateField.AsInteger(), intOf(dateField.OldValue()),
                          useOldValues, debits, credits);
}

Currency CashAmountOfDate(int transDate)
{
    return methodAdmin().CashAmountDate(transDate);
}

Currency CashAmountOfDate(const Field &dateField)
{
    return CashAmountOfDate(dateField.IsNull() ? 0 : dateField.AsInteger());
}
