// The outlay voucher: money paid back to a patient on an invoice he paid
// beyond its net (Vouchers of Trans_type 1, the amount in Debits), in cash
// or by cheque. A cash refund needs the cash in the box: the server refuses
// one after which the month's cash would end below zero. Screen key
// Voucher_Outlay.
#pragma once

#include "client/finance/VoucherForm.h"

class TVoucherOutlay : public TVoucherForm
{
public:
    // The saved voucher of that number, or (number 0) a new one for the
    // invoice proposing what was paid beyond its net.
    TVoucherOutlay(int billType, int billId, int voucherNumber, QWidget *parent = nullptr)
        : TVoucherForm(finance::Outlay, voucherNumber, billType, billId, Currency(-1), parent)
    {}
};

// Opens the outlay voucher `voucherNumber`, or a new one for the invoice;
// each call a new window.
void ShowVoucherOutlay(int billType, int billId, int voucherNumber);
// The main window's "Patient Outlay": a patient, then one of his overpaid
// invoices, then a new outlay voucher for it.
void NewVoucherOutlay();
