// The sessions of a periodic line written inside an invoice save: after
// every save of the line the server plans the sessions its quantity still
// needs from its own today (domain/billing/PeriodicSessions,
// PlanLineSessions), removes planned ones a lowered quantity no longer
// holds, and writes the line's counters from the stored sessions.
#pragma once

class WriteTransaction;

namespace periodiclines {

struct LineKey
{
    int billType = 1;
    int billId = 0;
    int rowId = 0;
};

// What the new sessions get from the save: the line's service, the header's
// doctor, the server's today in the working calendar written under the
// invoice's adjustment (billing::SessionDateUnder) and its time now.
struct NewSessions
{
    int procId = 0;
    int doctorId = 0;
    int today = 0;
    int time = 0;
};

// Brings the line's sessions and its Completed_Num and IsCompleted in line
// with its quantity `qty`. False, with nothing written, when fewer sessions
// are asked than were completed; a failing statement throws as exec() does.
bool SaveSessions(WriteTransaction &tx, const LineKey &line, int qty, const NewSessions &fresh);

} // namespace periodiclines
