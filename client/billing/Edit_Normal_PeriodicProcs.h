// The cash periodic invoice editor ("Normal Periodic Procs", screen key
// Edit_Normal_PeriodicProcs): the cash invoice editor on an invoice with
// IsPeriodic set, with the sessions of the current line beside its lines.
// A line of quantity N is saved with its N sessions planned one working day
// apart (the same SaveInvoice call); a one-session line is completed here,
// longer courses from the follow-up list; a planned session is re-dated
// with the calendar; a line goes with its sessions, and stays while one of
// them is completed. Every session change is one call of the money service.
#pragma once

#include "client/billing/Edit_Normal_Invoice.h"

class TvelLabel;

class TEditNormalPeriodicProcs : public TEditNormalInvoiceForm
{
public:
    TEditNormalPeriodicProcs(int billId, int doctorId, Currency custId, QWidget *parent = nullptr);
    ~TEditNormalPeriodicProcs() override;

    ClientDataSet &Sessions() { return m_db3; }
    // Completes the current session of a one-session line.
    void CompleteProc();
    // Re-dates the current planned session through the calendar.
    void RedateSession();

    TvelLabel *ProcsTime = nullptr;
    TvelLabel *ServiceName = nullptr;
    TqalDBGrid *G2 = nullptr;
    QWidget *ShowPanel = nullptr;
    TvelSpeedButton *btnCompleteProc = nullptr;

protected:
    void linesScrolled() override;
    void completeLineRequest(billing::InvoiceSaveRequest &request) override;
    bool confirmLineDelete() override;

private:
    void buildSessions();
    bool currentLineCompleted() const;
    int currentLineInt(const char *field) const;
    // The sessions of the current line again, the session `rowId` current.
    void loadSessions(int rowId = 0);

    ClientDataSet m_db3;
    DataSource m_ds3;
};

InvoiceEditorFrame PeriodicInvoiceFrame();

// The open procedure of the front desk, the doctors' waiting list and the
// follow-up list: the Open right of Edit_Normal_PeriodicProcs, the patient
// from the picker when `CustId` is 0, the patient's last visit, then a new
// window on the invoice `BillId` (0: a new periodic invoice).
void ShowEditNormalPeriodicProcs(int BillId, int DoctorId, Currency CustId);
