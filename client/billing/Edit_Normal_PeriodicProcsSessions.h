// The sessions panel of the periodic invoice editors (cash and company): the
// sessions of the editor's current line beside its lines grid ("Procs
// Time", the service's name, the sessions grid "#", "Date", "Status" and the
// Completed button of a one-session line). The bill type and screen key are
// the editor's frame's. Sessions are planned with a saved line (the dates go
// into the line's SaveInvoice request), completed and re-dated by one call
// of the money service each, and go only with their line, after a question
// and while none of them is completed.
#pragma once

#include "domain/billing/InvoiceRequests.h"
#include "domain/billing/PeriodicSessions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>

class TEditNormalInvoiceForm;
class TqalDBGrid;
class TvelLabel;
class TvelSpeedButton;

class TPeriodicSessionsPanel : public QWidget
{
public:
    explicit TPeriodicSessionsPanel(TEditNormalInvoiceForm &form);
    ~TPeriodicSessionsPanel() override;

    ClientDataSet &Sessions() { return m_db3; }
    // Completes the current session of a one-session line.
    void CompleteProc();
    // Re-dates the current planned session through the calendar.
    void RedateSession();

    // The editor's moments: its current line moved (or the lines were read
    // again); a line is about to be deleted (false: it stays). The server
    // plans the sessions of a saved line itself.
    void LinesScrolled();
    bool ConfirmLineDelete();

    TvelLabel *ProcsTime = nullptr;
    TvelLabel *ServiceName = nullptr;
    TqalDBGrid *G2 = nullptr;
    QWidget *ShowPanel = nullptr;
    TvelSpeedButton *btnCompleteProc = nullptr;

private:
    bool currentLineCompleted() const;
    int currentLineInt(const char *field) const;
    int billType() const;
    // The sessions of the current line again, the session `rowId` current.
    void loadSessions(int rowId = 0);
    void refuseAnswer(const billing::SessionAnswer &answer) const;

    TEditNormalInvoiceForm &m_form;
    ClientDataSet m_db3;
    DataSource m_ds3;
};
