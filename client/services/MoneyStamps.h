// The stamps a screen sends with a money save, read from its own datasets:
// each field's value as the row was read (Field::OldValue), so a row the
// user is editing is stamped with what the server stored. A field the
// dataset does not hold reads as 0 (false, empty); the other fields a screen
// lets the user change (an invoice's duty, approval, follow-up and claim
// channel; a voucher's remarks and cheque data) are stamped when the dataset
// holds them all.
//
//     request.original = InvoiceStampOf(*header);          // saved invoice
//     change.original = LineStampOf(*lines);               // current line
//     voucherRequest.original = VoucherStampOf(*voucher);  // saved voucher
#pragma once

#include "domain/billing/InvoiceRequests.h"
#include "domain/finance/VoucherRequests.h"

class ClientDataSet;

// The current row of a dataset over Bills_a.
billing::InvoiceStamp InvoiceStampOf(const ClientDataSet &header);
// The current row of a dataset over Bills_b.
billing::LineStamp LineStampOf(const ClientDataSet &lines);
// The current row of a dataset over Vouchers.
finance::VoucherStamp VoucherStampOf(const ClientDataSet &voucher);
