// The limits the list screens check, asked again by the server for every
// change a provider saves, before the row is written: every Integer date
// column (common/StoredColumns.h) empty or a day of its calendar; a discount or a
// company's percentage in a class's terms (Classes_cost, Classes_Group_Info,
// Classes_Service_Info) from 0 to 100 (-1 where a term is not set), a
// contract's service cost (Contract_Service_Cost) from 0 to 32767, and no
// tooth (DentalTeeth) or catalogue item type (Test_Item_Type) deleted or
// renumbered while a record uses it; a new patient's row (Customers) with
// balances of 0.
#pragma once

#include "platform/remote/DataPacket.h"

#include <QString>

namespace sql {
class SqlConnection;
}

namespace ProviderSaveRules {

// Whether the change may be written to `baseTable`; false and *why (the
// screen's own message) when it breaks a limit. Reads `db` for the in-use
// checks.
bool Check(sql::SqlConnection &db, const QString &baseTable, const remote::Change &change, QString *why);

} // namespace ProviderSaveRules
