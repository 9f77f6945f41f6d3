// The adjustment voucher: a debit or a credit on a patient's invoice that
// moves no cash (Vouchers of Trans_type 2, exactly one of Debits and Credits
// above 0). Screen key Voucher_Adjust, whose Add, Edit and Delete rights
// guard the form.
#pragma once

#include "client/finance/VoucherForm.h"

class TVoucherAdjust : public TVoucherForm
{
public:
    TVoucherAdjust(int billType, int billId, int voucherNumber, QWidget *parent = nullptr)
        : TVoucherForm(finance::Adjustment, voucherNumber, billType, billId, Currency(-1), parent)
    {}
};

// Opens the adjustment voucher `voucherNumber`, or a new one for the
// invoice; each call a new window.
void ShowVoucherAdjustFor(int billType, int billId, int voucherNumber);
// The main window's "Patient Adjust": a patient, then any of his invoices
// that is not voided, then a new adjustment voucher for it.
void NewVoucherAdjust();
