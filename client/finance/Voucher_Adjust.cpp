// The adjustment voucher's open procedures.
#include "client/finance/Voucher_Adjust.h"

#include "client/finance/Select_BillRules.h"
#include "client/finance/VoucherPickers.h"

// Both ways in end at the right check and a new window; the "new" path first lets the user pick an
// invoice.
void ShowVoucherAdjustFor(int billType, int billId, int voucherNumber)
{
    if (VoucherMayOpen(finance::Adjustment, billId, voucherNumber))
        ShowVoucherWindow(new TVoucherAdjust(billType, billId, voucherNumber));
}

void NewVoucherAdjust()
{
    // Asked with -1 before an invoice is known, so a refused user isn't led through the pickers.
    if (!VoucherMayOpen(finance::Adjustment, -1, 0))
        return;
    int billType = 0, billId = 0;
    if (PickPatientBill(BillsAll, billType, billId))
        ShowVoucherAdjustFor(billType, billId, 0);
}
