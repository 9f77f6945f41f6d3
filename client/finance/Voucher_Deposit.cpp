// The cash deposit's open procedure.
#include "client/finance/Voucher_Deposit.h"

void ShowVoucherDeposit(int voucherNumber)
{
    if (VoucherMayOpen(finance::Deposit, 0, voucherNumber))
        ShowVoucherWindow(new TVoucherDeposit(voucherNumber));
}
