// The sessions panel of the periodic invoice editors (cash and company): the
// sessions of the editor's current line beside its lines grid ("Procs
// Time", the service's name, the sessions grid "#", "Date", "Status" and the
// Completed button of a one-session line). The bill type and screen key are
// the editor's frame's. Sessions are planned with a saved line (the dates go
// into the line's SaveInvoice request), completed and re-dated by one call
// of the money service each, and go only with their line, after a question
// and while none of them is completed.
#pragma once

#include "client/billing/InvoiceEditorFrame.h"
#include "domain/billing/InvoiceRequests.h"
#include "domain/billing/PeriodicSessions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>

class TvelForm;
class TqalDBGrid;
class TvelLabel;
class TvelSpeedButton;

// What the panel asks of the invoice editor it stands in.
class TPeriodicSessionsHost
{
public:
    virtual ~TPeriodicSessionsHost() = default;
    virtual const InvoiceEditorFrame &Frame() const = 0;
    virtual const TNormalInvoiceState &State() const = 0;
    virtual ClientDataSet &Lines() = 0;
    virtual QString ServiceNameOf(int procId) const = 0;
    // Reads the invoice again.
    virtual void Refresh() = 0;
};

class TPeriodicSessionsPanel : public QWidget
{
public:
    // A panel in `parent`, the editor `host` with the messages of `form`.
    TPeriodicSessionsPanel(QWidget *parent, TPeriodicSessionsHost &host, TvelForm *form);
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

    TPeriodicSessionsHost &m_form;
    TvelForm *m_fx;
    ClientDataSet m_db3;
    DataSource m_ds3;
};
