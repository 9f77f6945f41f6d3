// The cash periodic invoice editor's own decisions, beside those of the cash
// invoice editor it is built on (TNormalInvoiceState with `periodic` set):
// the sessions panel (which line shows the Completed button, what a session
// shows), the session query, and the editor's messages. The company
// periodic editor takes the same panel rules with bill type 2. The server
// plans the sessions of a saved line (billing::PlanLineSessions).
#pragma once

#include "domain/billing/PeriodicSessions.h"
#include "toolkit/core/TxBiStrings.h"

#include <QString>
#include <QVector>

// The session list of one line: numbered text 8 of the periodic editors
// ("@1" the invoice number, "@2" the line's Row_id), for bill type 1 or 2.
QString PeriodicSessionsSql(int billType, int billId, int procRowId);
// The criteria of the line's completed sessions (Status 2).
QString CompletedSessionsCriteria(int billType, int billId, int procRowId);

// The Completed button's panel: only a one-session line not completed.
bool SessionPanelShown(bool hasLine, int qty, bool isCompleted);
// The Completed button acts on the current session when the line is shown
// with its panel and the session is still planned.
bool MayCompleteInEditor(bool hasLine, int qty, bool isCompleted, int sessionStatus);
// A planned session may be re-dated; a completed or deleted one never.
inline bool MayRedateSession(int status)
{
    return status == billing::SessionPlanned;
}
// The date a session shows: its completion date once completed, else its
// planned date.
inline int ShownSessionDate(int status, int plannedDate, int dateAct)
{
    return status == billing::SessionCompleted ? dateAct : plannedDate;
}

// The messages of the periodic editor beyond the cash editor's own.
enum PeriodicProcsMessage {
    MsgRecordDeleted = 11, // "This record has been deleted."
    MsgAllProceduresDeleted = 131, // "All procedures will be deleted."
};
TxBiStrings PeriodicProcsMessages();
