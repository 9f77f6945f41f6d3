// The outlay voucher's open procedures.
#include "client/finance/Voucher_Outlay.h"

#include "client/finance/Select_BillRules.h"
#include "client/finance/VoucherPickers.h"

// Opens the window once VoucherMayOpen agrees; the "new" path picks an overpaid invoice first and
// then comes through here.
void ShowVoucherOutlay(int billType, int billId, int voucherNumber)
{
    if (VoucherMayOpen(finance::Outlay, billId, voucherNumber))
        ShowVoucherWindow(new TVoucherOutlay(billType, billId, voucherNumber));
}

void NewVoucherOutlay()
{
    // An early check with no invoice yet, so that a refusal comes before the pickers.
    if (!VoucherMayOpen(finance::Outlay, -1, 0))
        return;
    int billType = 0, billId = 0;
    if (PickPatientBill(BillsOverpaid, billType, billId))
        ShowVoucherOutlay(billType, billId, 0);
}
