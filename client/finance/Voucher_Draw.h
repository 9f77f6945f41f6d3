// The cash draw voucher: cash taken out of the box, without patient or
// invoice (Vouchers of Trans_type 4, the amount in Debits). "Cash :" shows
// the cash of the voucher's date, read when the window opens and when the
// date changes. A new draw, or a raised one, takes at most the cash of its
// date ("Not enough cash to draw."); lowering a draw on its day always fits.
// Screen key Voucher_Draw, whose Add, Edit and Delete rights guard the form.
#pragma once

#include "client/finance/VoucherForm.h"

class TVoucherDraw : public TVoucherForm
{
public:
    explicit TVoucherDraw(int voucherNumber, QWidget *parent = nullptr)
        : TVoucherForm(finance::Draw, voucherNumber, 0, 0, Currency(-1), parent)
    {}
};

// Opens the voucher of that number, 0 for a new one; each call a new
// window. Without the Open right of Voucher_Draw nothing happens and nothing
// is said.
void ShowVoucherDraw(int voucherNumber);
