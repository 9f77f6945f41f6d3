// TCompanyClaimService's methods over Company_Claims and the invoices' stamps.
#include "server/services/contracts/CompanyClaimService.h"

#include "server/services/DataOperation.h"
#include "server/services/GuardedOperation.h"
#include "server/core/SaveRequests.h"
#include "server/core/ServerCalendar.h"
#include "domain/dates/DaySql.h"

#include <QJsonDocument>

using namespace billing;
using remote::Call;

namespace {

// Saves and deletes company claims and keeps the contract's invoices in Bills_a stamped with the
// claim that covers their day. TCompanyClaimService reads the call, names the right needed on this
// screen and hands a CompanyClaims operation to AnswerGuardedOperation. Save and Delete each run
// as one transaction through answer(), filling m_answer as they go; a refusal leaves the body at
// once and answer() turns it into what the client gets. GuardedAnswer gives the guard's own
// refusals the same shape, so the client reads one kind of JSON.
const QString screenKey = QStringLiteral("Company_Claim");

// One operation on one connection. The queries, the transaction and the error text come from
// DataOperation; this class adds the claim's rules and the answer being built.
class CompanyClaims : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Saves the claim; under a request id, once (SaveRequests).
    ClaimAnswer Save(const ClaimSaveRequest &request, const std::optional<SaveRequestKey> &key)
    {
        // All reading and checking comes before the first write: the stored claim, its contract,
        // the contract's other claims, then the period check. Only then is the row written and the
        // invoices stamped, since the stamps need the final number and dates.
        return answer(key, [&] {
            ClaimPeriod claim = request.claim;
            // The period is written under the adjustment in force; a saved
            // claim's dates that come back as stored keep their days.
            const int adjust = servercalendar::ReadWorkingCalendar(m_conn).iHijriAdjust;
            // Replaces whatever adjustment the request carried, so the check, the row and the
            // stamping all use the server's.
            claim.adjust = adjust;
            // A claimId of 0 means a new claim, which has no stored row to compare with.
            if (claim.claimId != 0) {
                // A saved claim keeps its contract; dates changed by another
                // user since the screen read them refuse the save.
                const sql::SqlResult stored = run(QStringLiteral("Select Contract_id, Claim_Date, Date_From, Date_To, "
                                                                 "IsNull(iAdjust, 0) From Company_Claims "
                                                                 "Where Claim_id = ?"),
                                                  {claim.claimId});
                if (stored.rows.isEmpty())
                    refuseWith(ClaimRefusal::RecordMissing);
                const QVariantList &row = stored.rows.first();
                const ClaimPeriod *read = request.original ? &*request.original : nullptr;
                // Without the dates the screen first read there is nothing to compare, and the
                // save goes on. Changed dates give the same refusal as a deleted claim.
                if (read
                    && (row[1].toInt() != read->claimDate || row[2].toInt() != read->dateFrom
                        || row[3].toInt() != read->dateTo))
                    refuseWith(ClaimRefusal::RecordMissing);
                // The stored contract overrides the client's, so an edit cannot move a claim, or
                // its invoice stamps, to another contract.
                claim.contractId = row[0].toInt();
                const int storedAdjust = row[4].toInt();
                // If the claim was stored under adjustment 0 and 1 is now in force, the same date
                // number would name another real day. A date equal to the stored one is therefore
                // rewritten to keep its day, while a date the user changed is taken as meant under
                // the adjustment in force.
                const auto keepDay = [&](int &date, const QVariant &storedDate) {
                    if (date == storedDate.toInt())
                        date = days::SameDayUnder(date, storedAdjust, adjust);
                };
                keepDay(claim.claimDate, row[1]);
                keepDay(claim.dateFrom, row[2]);
                keepDay(claim.dateTo, row[3]);
            }
            const sql::SqlResult contract =
                run(QStringLiteral("Select Date_Start, Date_Stop, IsNull(iAdjust, 0) From Company_Contracts "
                                   "Where Contract_id = ?"),
                    {claim.contractId});
            // Must come before the check below, which reads the contract's first row.
            if (contract.rows.isEmpty())
                refusePeriod(ClaimPeriodFault::ContractMissing);
            QList<ClaimPeriod> others;
            const sql::SqlResult stored =
                run(QStringLiteral("Select Claim_id, Contract_id, Claim_Date, Date_From, Date_To, IsNull(iAdjust, 0) "
                                   "From Company_Claims Where Contract_id = ?"),
                    {claim.contractId});
            // The values fill ClaimPeriod by position, so the order of the Select's columns must
            // match the order of its fields. When a saved claim is edited, its own stored row is
            // in this list too, recognizable by its Claim_id.
            for (const QVariantList &r : stored.rows)
                others.append({r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt(), r[4].toInt(), r[5].toInt()});
            // The period is checked against the server's today, never a client's.
            const ClaimPeriodCheck check(servercalendar::TodayRealDay(), contract.rows[0][0].toInt(),
                                         contract.rows[0][1].toInt(), contract.rows[0][2].toInt(), others);
            // Returns only when the period has no fault; otherwise the body ends here with nothing
            // written.
            refusePeriod(check.check(claim));

            if (claim.claimId == 0) {
                // Numbers follow the highest one stored: claims 3 and 7 give 8, an empty table
                // gives 1. If 7 is deleted, the next claim is 4, so numbers can come back.
                claim.claimId =
                    scalar(QStringLiteral("Select IsNull(Max(Claim_id), 0) + 1 From Company_Claims")).toInt();
                run(QStringLiteral("Insert Into Company_Claims (Claim_id, Contract_id, Date_From, Date_To, Claim_Date, "
                                   "iAdjust) Values (?, ?, ?, ?, ?, ?)"),
                    {claim.claimId, claim.contractId, claim.dateFrom, claim.dateTo, claim.claimDate, adjust});
            } else {
                // The contract is not among the columns written, because a saved claim keeps it.
                run(QStringLiteral("Update Company_Claims Set Date_From = ?, Date_To = ?, Claim_Date = ?, iAdjust = ? "
                                   "Where Claim_id = ?"),
                    {claim.dateFrom, claim.dateTo, claim.claimDate, adjust, claim.claimId});
            }
            // Days the period no longer covers are released; the period's
            // invoices are stamped, those of the day another claim ended on
            // taken over from it (the check lets no other day be shared).
            // Both go by the real day each invoice names, in either calendar.
            const QString period =
                days::DaysSql({QStringLiteral("Bill_date"), QStringLiteral("iAdjust")},
                              {days::RealDay(claim.dateFrom, adjust), days::RealDay(claim.dateTo, adjust)});
            // If claim 5 shrinks from days 1 to 31 to days 1 to 20, invoices of days 21 to 31 go
            // back to 0 here and the next statement stamps the rest. `Not` stands directly before
            // the period's text, so that text must be one condition that is negated as a whole.
            run(QStringLiteral("Update Bills_a Set Claim_id = 0 Where Claim_id = ? And Contract_id = ? And Not ")
                    + period,
                {claim.claimId, claim.contractId});
            run(QStringLiteral("Update Bills_a Set Claim_id = ? Where Deleted = 0 And Contract_id = ? And ") + period,
                {claim.claimId, claim.contractId});
            m_answer.claimId = claim.claimId;
            // Counted after both updates, so it is the number of undeleted invoices the claim now
            // holds, not just those newly stamped.
            m_answer.invoiceCount =
                scalar(QStringLiteral("Select Count(*) From Bills_a Where Deleted = 0 And Claim_id = ?"),
                       {claim.claimId})
                    .toInt();
        });
    }

    ClaimAnswer Delete(int claimId)
    {
        return answer([&] {
            // The contract is read first because the update needs it and the row is gone
            // afterwards.
            const QVariant contract =
                scalar(QStringLiteral("Select Contract_id From Company_Claims Where Claim_id = ?"), {claimId});
            if (!contract.isValid())
                refuseWith(ClaimRefusal::RecordMissing);
            // The stamps are cleared along with the claim because Save can give its number out
            // again, and a later claim would then inherit these invoices.
            run(QStringLiteral("Update Bills_a Set Claim_id = 0 Where Contract_id = ? And Claim_id = ?"),
                {contract.toInt(), claimId});
            run(QStringLiteral("Delete From Company_Claims Where Claim_id = ?"), {claimId});
            m_answer.claimId = claimId;
        });
    }

private:
    // For work that carries no request id, such as Delete; it runs in the same way but keeps no
    // record.
    template <typename F>
    ClaimAnswer answer(F &&body)
    {
        return answer(std::nullopt, std::forward<F>(body));
    }
    // Runs `body` in one transaction; a request id answered before is
    // answered from its record and nothing is written, one used for another
    // request is refused.
    template <typename F>
    ClaimAnswer answer(const std::optional<SaveRequestKey> &key, F &&body)
    {
        m_answer = {};
        const auto json = [](const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); };
        bool replayed = false;
        // The first lambda makes the JSON kept under the request id, the second rebuilds m_answer
        // from it when the id was answered before. The two must stay inverse, or a repeated save
        // would answer differently from the first.
        const bool done = inTransactionOnce(
            key, body, [&] { return json(ClaimAnswerToJson(m_answer)); },
            [&](const QJsonObject &stored) {
                m_answer = ClaimAnswerFromJson(QString::fromUtf8(QJsonDocument(stored).toJson()));
            },
            &replayed);
        if (done || replayed)
            return m_answer;
        // Starts from an empty answer so that a claim number or count set before the failure does
        // not reach the client. When no rule named a refusal, as with a database error, it becomes
        // Failure with the text in m_error.
        ClaimAnswer a;
        a.refusal = m_answer.refusal == ClaimRefusal::None ? ClaimRefusal::Failure : m_answer.refusal;
        a.fault = m_answer.fault;
        a.message = m_error;
        return a;
    }
    [[noreturn]] void refuseWith(ClaimRefusal refusal)
    {
        // Set before refuse, which does not return, and before ClaimAnswerText, which words the
        // message from m_answer.
        m_answer.refusal = refusal;
        refuse(ClaimAnswerText(m_answer, false));
    }
    void refusePeriod(ClaimPeriodFault fault)
    {
        if (fault == ClaimPeriodFault::None)
            return;
        // The fault has to be in place before refuseWith, which makes the message from it and
        // leaves the body.
        m_answer.fault = fault;
        refuseWith(ClaimRefusal::Period);
    }

    // Written by the body and read by answer() once the transaction has ended, whether by commit,
    // refusal or replay.
    ClaimAnswer m_answer;
};

} // namespace

// How the claim service answers what its guard refuses.
template <>
struct GuardedAnswer<ClaimAnswer>
{
    static ClaimAnswer noRight()
    {
        ClaimAnswer a;
        a.refusal = ClaimRefusal::NoPermission;
        return a;
    }
    static ClaimAnswer failure(const QString &reason)
    {
        ClaimAnswer a;
        a.refusal = ClaimRefusal::Failure;
        a.message = reason;
        return a;
    }
    // Only Failure counts as failed; a faulty period, a missing record or a missing right is an
    // ordinary answer.
    static bool failed(const ClaimAnswer &a) { return a.refusal == ClaimRefusal::Failure; }
    static QString reason(const ClaimAnswer &a) { return a.message; }
    static QString toJson(const ClaimAnswer &a) { return ClaimAnswerToJson(a); }
};

// Runs the save on the caller's connection. Rights are asked in TCompanyClaimService::SaveClaim,
// not here.
ClaimAnswer SaveCompanyClaim(sql::SqlConnection &connection, const ClaimSaveRequest &request,
                             const std::optional<SaveRequestKey> &key)
{
    return CompanyClaims(connection).Save(request, key);
}

ClaimAnswer DeleteCompanyClaim(sql::SqlConnection &connection, int claimId)
{
    return CompanyClaims(connection).Delete(claimId);
}

void TCompanyClaimService::SaveClaim(Call &call)
{
    QString why;
    QString text = call.argText(0);
    std::optional<SaveRequestKey> key;
    // Text that is no JSON object is passed on unchanged, so that ClaimSaveRequestFromJson states
    // what is wrong with it.
    if (const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8()); document.isObject()) {
        QJsonObject body = document.object();
        if (!SaveRequests::Take(&body, QStringLiteral("TCompanyClaimService.SaveClaim"), call.session().user().id, &key,
                                &why)) {
            call.fail(QStringLiteral("SaveClaim: ") + why);
            return;
        }
        // Written out again after Take has handled the body, so the parser reads the request as
        // Take left it.
        text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    const std::optional<ClaimSaveRequest> request = ClaimSaveRequestFromJson(text, &why);
    if (!request) {
        call.fail(QStringLiteral("SaveClaim: ") + why);
        return;
    }
    // The right follows the same test on claimId by which Save chooses between insert and update,
    // so Add cannot be used to alter a saved claim.
    AnswerGuardedOperation<CompanyClaims>(
        call, "SaveClaim", screenKey, {request->claim.claimId == 0 ? QStringLiteral("Add") : QStringLiteral("Edit")},
        [&](CompanyClaims &op) { return op.Save(*request, key); });
}

// Takes no request id: a deletion sent twice finds no claim the second time, is answered
// RecordMissing and changes nothing.
void TCompanyClaimService::DeleteClaim(Call &call)
{
    AnswerGuardedOperation<CompanyClaims>(call, "DeleteClaim", screenKey, {QStringLiteral("Delete")},
                                          [&](CompanyClaims &op) { return op.Delete(int(call.argInt(0))); });
}

// Both methods return text, the JSON of a ClaimAnswer; SaveClaim also takes its request as JSON
// text, while DeleteClaim takes just the claim's number.
void TCompanyClaimService::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    const auto T = remote::ValueType::Text;
    auto spec = remote::ServerClassInfo::of<TCompanyClaimService>(QStringLiteral("TCompanyClaimService"));
    spec.method(QStringLiteral("SaveClaim"), {in(T)}, T, &TCompanyClaimService::SaveClaim)
        .method(QStringLiteral("DeleteClaim"), {in(remote::ValueType::Integer)}, T, &TCompanyClaimService::DeleteClaim);
    registry.add(std::move(spec));
}
