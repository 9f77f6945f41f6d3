// The company periodic invoice editor ("Insurance Periodic Invoice", screen
// key Edit_InsurPeriodic_Invoice): the company invoice editor (TEditInvoice)
// on a company invoice with IsPeriodic set, with the sessions of the current
// line beside its lines (the cash periodic editor's sessions panel for bill
// type 2). A line of quantity N is saved with its N sessions planned one
// working day apart and the patient's visit of that contract and day
// rewritten, all in one SaveInvoice; a one-session line is completed here; a
// line goes with its sessions after "All procedures will be deleted.", on
// today's invoice only and while none of its sessions is completed; the
// day-complement line stays. Lines need the Edit right of the screen key,
// deletes its Delete right; any service's price may be typed on a line being
// entered, a consultation's quantity not; Ctrl+Shift+Delete does nothing;
// every activation reads the patient and the invoice again. "Edit patient
// record" (Open right) opens the invoice's patient in the company patient
// form of the invoice's contract and class. A save that wrote a receipt
// prints it twice: with the invoice's voucher count and no contract, then
// with the count the Print button last took and the contract.
#pragma once

#include "client/billing/Edit_Invoice.h"

class TEditInsurPeriodicInvoice : public TEditInvoice
{
public:
    // `billId` 0 starts a new periodic invoice for the patient under the
    // contract, class and medical card given.
    TEditInsurPeriodicInvoice(int billId, int contractId, int classId, const QString &cardId, Currency custId,
                              QWidget *parent = nullptr);

    // The invoice's patient in the company patient form ("EditCompanyCust"
    // run by name); his data is read again afterwards.
    void EditPatientRecord();

    TvelSpeedButton *btnEditPatient = nullptr;

protected:
    void printSavedReceipt(int receipt) override;
};

InvoiceEditorFrame InsurPeriodicInvoiceFrame();

// The open procedure of the front desk and the doctors' waiting list: the
// Open right of Edit_InsurPeriodic_Invoice; the patient, contract, class and
// card from the contracted-patient picker when `CustId` is 0 (none chosen:
// nothing opens); the patient's last visit; then a new window on the invoice
// `BillId` (0: a new periodic invoice).
void ShowEditInsurPeriodicInvoice(int BillId, int ContractId, int ClassId, const QString &CardId, Currency CustId);
