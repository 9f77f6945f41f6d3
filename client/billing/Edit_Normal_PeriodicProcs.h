// The cash periodic invoice editor ("Normal Periodic Procs", screen key
// Edit_Normal_PeriodicProcs): the cash invoice editor on an invoice with
// IsPeriodic set, with the sessions of the current line beside its lines
// (TPeriodicSessionsPanel, which the editor base builds for a periodic
// frame). A line of quantity N is saved with its N sessions planned one
// working day apart (the same SaveInvoice call); a one-session line is
// completed here, longer courses from the follow-up list; a planned session
// is re-dated with the calendar; a line goes with its sessions, and stays
// while one of them is completed. Every session change is one call of the
// money service. No Collect All, and the discount is the lines' own.
#pragma once

#include "client/billing/Edit_Normal_Invoice.h"

class TEditNormalPeriodicProcs : public TEditNormalInvoiceForm
{
public:
    TEditNormalPeriodicProcs(int billId, int doctorId, Currency custId, QWidget *parent = nullptr);
};

InvoiceEditorFrame PeriodicInvoiceFrame();

// The open procedure of the front desk, the doctors' waiting list and the
// follow-up list: the Open right of Edit_Normal_PeriodicProcs, the patient
// from the picker when `CustId` is 0, the patient's last visit, then a new
// window on the invoice `BillId` (0: a new periodic invoice).
void ShowEditNormalPeriodicProcs(int BillId, int DoctorId, Currency CustId);
