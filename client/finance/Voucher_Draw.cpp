// The cash draw's open procedure.
#include "client/finance/Voucher_Draw.h"

void ShowVoucherDraw(int voucherNumber)
{
    if (VoucherMayOpen(finance::Draw, 0, voucherNumber))
        ShowVoucherWindow(new TVoucherDraw(voucherNumber));
}
