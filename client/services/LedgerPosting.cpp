// Ledger posting through the data module's TMethodAdmin proxy.
#include "client/services/LedgerPosting.h"

#include "client/core/DataModule.h"
#include "client/core/RemoteCallError.h"
#include "platform/dataset/Field.h"

namespace {

// Asks the server for the cash amount at a date. Both overloads end in one call through
// methodAdmin, which throws when the data module or its proxy is missing.
TMethodAdminClient &methodAdmin()
{
    if (!DM || !DM->MethodAdminClient())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return *DM->MethodAdminClient();
}

} // namespace

Currency CashAmountOfDate(int transDate)
{
    return methodAdmin().CashAmountDate(transDate);
}

Currency CashAmountOfDate(const Field &dateField)
{
    // A null field is sent as date 0.
    return CashAmountOfDate(dateField.IsNull() ? 0 : dateField.AsInteger());
}
