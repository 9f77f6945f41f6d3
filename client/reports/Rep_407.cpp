// The cash deposit voucher's print.
#include "client/reports/Rep_407.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/VoucherPrint.h"
#include "common/CurrentAccount.h"

// Prints a cash deposit, voucher type 3, through the shared TVoucherPrint, with the query that
// adds the user's columns.
void PrintRep407(int voucherId)
{
    if (!HasPermission(u"Rep_407", u"Open"))
        return;
    TVoucherPrint unit(false);
    unit.run(QStringLiteral("Rep_407"), VoucherPrintQueries::WithUserSql(3, voucherId), QStringLiteral("407"));
}
