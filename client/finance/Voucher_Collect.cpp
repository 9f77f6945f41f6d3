// The collecting voucher's open procedures.
#include "client/finance/Voucher_Collect.h"

#include "client/finance/Select_BillRules.h"
#include "client/finance/VoucherPickers.h"

// Opens the window once VoucherMayOpen agrees; the "new" path picks an invoice with money due,
// then comes through here with no cap.
void ShowVoucherCollect(int billType, int billId, int voucherNumber, Currency cap)
{
    if (VoucherMayOpen(finance::Collecting, billId, voucherNumber))
        ShowVoucherWindow(new TVoucherCollect(billType, billId, voucherNumber, cap));
}

void NewVoucherCollect()
{
    // Asked before the pickers with -1 for the invoice; ShowVoucherCollect asks again with the
    // chosen one.
    if (!VoucherMayOpen(finance::Collecting, -1, 0))
        return;
    int billType = 0, billId = 0;
    if (PickPatientBill(BillsDue, billType, billId))
        ShowVoucherCollect(billType, billId, 0, Currency(-1));
}
