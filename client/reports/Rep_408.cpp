// The cash draw voucher's print.
#include "client/reports/Rep_408.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/VoucherPrint.h"
#include "common/CurrentAccount.h"

// Prints a cash draw, voucher type 4, along the same path as the deposit; the type number and
// template differ.
void PrintRep408(int voucherId)
{
    if (!HasPermission(u"Rep_408", u"Open"))
        return;
    TVoucherPrint unit(false);
    unit.run(QStringLiteral("Rep_408"), VoucherPrintQueries::WithUserSql(4, voucherId), QStringLiteral("408"));
}
