// TMoneyService: the session class of the saves that move money. Each method
// takes one JSON object as text and answers one JSON object as text (the
// structures of domain/billing/InvoiceRequests.h and
// domain/finance/VoucherRequests.h), and runs as one transaction of its own
// (MoneySaves) on the database file's writer connection, inside a
// transaction it may share with other sessions' saves (SaveBatches). Its methods run only after login, for the
// user bound to the session, and check that user's rights on the screen the
// save belongs to.
//
// A request may carry a "requestId" (a UUID text made by the client): the
// save is then made once, and the same request sent again gets the first
// answer (SaveRequests).
//
// A refusal or failure is in the answer (its "refusal" and "message"); a
// database failure is also logged as "<method>:<message>". Only a request
// that is not a JSON object fails the call itself.
#pragma once

#include "platform/remote/ServerClass.h"

#include <memory>

class SaveBatches;
namespace sql {
class SqlConnection;
}

namespace remote {
class ServerClassRegistry;
}

class TMoneyService : public remote::ServerClass
{
public:
    // Adds the class "TMoneyService" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);

    void SaveInvoice(remote::Call &call);
    void CloseInvoice(remote::Call &call);
    void SaveVoucher(remote::Call &call);
    void VoidInvoice(remote::Call &call);
    void CompleteSession(remote::Call &call);
    void RedateSession(remote::Call &call);
    void EndCourse(remote::Call &call);
    // Today's follow-ups: the line (bill type, bill, row) marked done on the
    // date (an Integer date); true when the line was marked. Not a JSON
    // request: a failure (no right Edit of Followup_Today, an impossible
    // date, a line that is not there) fails the call with its reason.
    void MarkFollowupDone(remote::Call &call);

private:
    template <typename Request, typename Save>
    void serve(remote::Call &call, const char *method, Save &&save);
    // The writer of the file `db` is open on, kept while the session lives.
    SaveBatches *batchesFor(const sql::SqlConnection &db, QString *error);

    std::shared_ptr<SaveBatches> m_batches;
    QString m_batchesFile;
};
