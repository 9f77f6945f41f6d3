// The cash deposit voucher: cash put into the box, without patient or
// invoice (Vouchers of Trans_type 3, the amount in Credits). "Cash :" shows the
// cash of the voucher's date, read when the window opens and when the date
// changes. Screen key Voucher_Deposit, whose Add, Edit and
// Delete rights guard the form.
#pragma once

#include "client/finance/VoucherForm.h"

class TVoucherDeposit : public TVoucherForm
{
public:
    explicit TVoucherDeposit(int voucherNumber, QWidget *parent = nullptr)
        : TVoucherForm(finance::Deposit, voucherNumber, 0, 0, Currency(-1), parent)
    {}
};

// Opens the voucher of that number, 0 for a new one; each call a new
// window. Without the Open right of Voucher_Deposit nothing happens and nothing
// is said.
void ShowVoucherDeposit(int voucherNumber);
