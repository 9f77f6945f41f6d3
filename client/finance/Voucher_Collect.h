// The collecting voucher: money a patient pays against an invoice (Vouchers
// of Trans_type 0, the amount in Credits), in cash, by cheque or by credit
// card. Screen key Voucher_Collect.
#pragma once

#include "client/finance/VoucherForm.h"

class TVoucherCollect : public TVoucherForm
{
public:
    // The saved voucher of that number, or (number 0) a new one for the
    // invoice, its amount at most `cap` when that is 0 or more (and then
    // proposed), else at most what is due (and that proposed).
    TVoucherCollect(int billType, int billId, int voucherNumber, Currency cap, QWidget *parent = nullptr)
        : TVoucherForm(finance::Collecting, voucherNumber, billType, billId, cap, parent)
    {}
};

// Opens the collecting voucher `voucherNumber`, or a new one for the invoice
// with the cap (-1: none); each call a new window. The invoice editors and
// the lists call it.
void ShowVoucherCollect(int billType, int billId, int voucherNumber, Currency cap);
// The main window's "Patient Collecting": a patient, then one of his
// invoices with money due, then a new collecting voucher for it; cancelling
// either picker opens nothing.
void NewVoucherCollect();
