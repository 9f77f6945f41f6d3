// The adjustment voucher's print.
#include "client/reports/Rep_406.h"

#include "client/core/RightsChecks.h"
#include "client/reports/PrintQueries.h"
#include "client/reports/VoucherPrint.h"

// Prints an adjustment voucher, type 2; CheckOpen's outcome is not tested here, so a refusal has
// to end the call itself.
void PrintRep406(int voucherId)
{
    CheckOpen(QStringLiteral("Rep_406"));
    TVoucherPrint unit(false);
    unit.run(QStringLiteral("Rep_406"), VoucherPrintQueries::WithPatientSql(2, voucherId), QStringLiteral("406"));
}
