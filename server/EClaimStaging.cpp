// TEClaimService's staging write.
#include "EClaimStaging.h"

#include "DataOperation.h"
#include "UserRights.h"
#include "common/ProgramLog.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"

#include <QDateTime>
#include <QStringList>

using namespace billing;
using remote::Call;

namespace {

const QString screenKey = QStringLiteral("Waseel_Navigator");

class EClaimStaging : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Runs write() in one transaction and turns its end into an answer. A refusal has set its own
    // outcome before throwing; whatever else stops the transaction counts as Failed. The line
    // count goes back to 0 because the rows it counted were rolled back.
    EClaimStageAnswer Stage(const EClaim &claim)
    {
        m_answer = {};
        const bool done = inTransaction([&] { write(claim); });
        if (done)
            return m_answer;
        if (m_answer.outcome != EClaimStaged::Refused)
            m_answer.outcome = EClaimStaged::Failed;
        m_answer.servicesWritten = 0;
        m_answer.message = m_error;
        return m_answer;
    }

private:
    // Stages one claim: a first staging writes invoice, service lines, diagnoses, general
    // information and illness, while a repeated one adds service lines alone. Rows are looked up
    // before they are inserted, so staging again makes no duplicates.
    void write(const EClaim &claim)
    {
        const QString invoiceNo = claim.invoice.invoiceNo;
        bool number = false;
        const int billId = invoiceNo.toInt(&number);
        // The invoice number must be an integer, equal the claim number, and belong to a bill of
        // type 2 that is not deleted. The outcome is set before refuse(), since the throw leaves
        // Stage() no other way to tell a refusal from a failure.
        if (!number || claim.claimNo() != invoiceNo
            || !exists(
                QStringLiteral("Select Bill_id From Bills_a Where Bill_type = 2 And Bill_id = ? And Deleted = 0"),
                {billId})) {
            m_answer.outcome = EClaimStaged::Refused;
            refuse(QStringLiteral("Invoice %1 is no company invoice in force.").arg(invoiceNo));
        }
        if (exists(QStringLiteral("Select INVOICENO From wsl_invoices Where INVOICENO = ?"), {invoiceNo})) {
            // Staged before: only the service lines it lacks.
            writeServices(claim);
            m_answer.outcome = m_answer.servicesWritten > 0 ? EClaimStaged::LinesAdded : EClaimStaged::NothingNew;
            return;
        }
        insert(QStringLiteral("wsl_invoices"), claim.invoice.columns());
        WriteTransaction::checkpoint("e-claim invoice written");
        writeServices(claim);
        // The lookup also sees rows inserted by this loop, so a code listed twice in the claim is
        // stored once.
        for (const EClaimDiagnosis &d : claim.diagnoses)
            if (!exists(QStringLiteral("Select PROVCLAIMNO From wsl_claim_diagnosis Where PROVCLAIMNO = ? And "
                                       "DIAGNOSISCODE = ?"),
                        {claim.claimNo(), d.code}))
                insert(QStringLiteral("wsl_claim_diagnosis"), d.columns(claim.claimNo()));
        WriteTransaction::checkpoint("e-claim lines written");
        // General information already present for the claim gets its four totals replaced; its
        // other columns stay as they are.
        if (exists(QStringLiteral("Select PROVCLAIMNO From wsl_geninfo Where PROVCLAIMNO = ?"), {claim.claimNo()})) {
            const EClaimAmounts &t = claim.info.totals;
            run(QStringLiteral("Update wsl_geninfo Set TOTCLAIMGRSAMT = ?, TOTCLAIMDISC = ?, TOTCLAIMPATSHARE = ?, "
                               "TOTCLAIMNETAMT = ? Where PROVCLAIMNO = ?"),
                {QVariant::fromValue(t.gross), QVariant::fromValue(t.discount), QVariant::fromValue(t.patientShare),
                 QVariant::fromValue(t.net), claim.claimNo()});
        } else {
            insert(QStringLiteral("wsl_geninfo"), claim.info.columns(claim.claimNo()));
        }
        WriteTransaction::checkpoint("e-claim information written");
        // The substitute is used for both the lookup and the insert, so a claim without an illness
        // type also finds its earlier row.
        const QString illness = claim.illnessType.isEmpty() ? QStringLiteral("N/A") : claim.illnessType;
        if (!exists(
                QStringLiteral("Select PROVCLAIMNO From wsl_claim_illness Where PROVCLAIMNO = ? And ILLNESSTYPE = ?"),
                {claim.claimNo(), illness}))
            run(QStringLiteral("Insert Into wsl_claim_illness (PROVCLAIMNO, ILLNESSTYPE) Values (?, ?)"),
                {claim.claimNo(), illness});
        m_answer.outcome = EClaimStaged::Staged;
    }

    // A line is known by invoice number and service code. With codes A and B in the claim and A
    // already stored, B is inserted and servicesWritten becomes 1, which write() reports as
    // LinesAdded.
    void writeServices(const EClaim &claim)
    {
        for (const EClaimService &s : claim.services) {
            if (exists(
                    QStringLiteral("Select INVOICENO From wsl_service_details Where INVOICENO = ? And SERVICECODE = ?"),
                    {claim.invoice.invoiceNo, s.serviceCode}))
                continue;
            insert(QStringLiteral("wsl_service_details"), s.columns(claim.invoice.invoiceNo));
            ++m_answer.servicesWritten;
        }
    }

    // One row of a staging table; the table and column names are this
    // file's own, every value a bound parameter.
    void insert(const QString &table, const EClaimColumns &columns)
    {
        // Names, marks and values grow together, so the nth question mark stands for the nth
        // column: two columns a and b give "(a,b) Values (?,?)".
        QStringList names, marks;
        QVariantList values;
        for (const auto &[name, value] : columns) {
            names.append(name);
            marks.append(QStringLiteral("?"));
            // A day is written as its midnight.
            values.append(value.metaType() == QMetaType::fromType<QDate>()
                              ? QVariant(QDateTime(value.toDate(), QTime(0, 0)))
                              : value);
        }
        run(QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(table, names.join(u','), marks.join(u',')), values);
    }

    EClaimStageAnswer m_answer;
};

} // namespace

EClaimStageAnswer StageEClaim(sql::SqlConnection &connection, const EClaim &claim)
{
    return EClaimStaging(connection).Stage(claim);
}

// Text that is no claim fails the call itself. Later obstacles, such as a missing right or an
// unreachable database, come back as a normal result with outcome and message.
void TEClaimService::StageClaim(Call &call)
{
    QString why;
    const std::optional<EClaim> claim = EClaimFromJson(call.argText(0), &why);
    if (!claim) {
        call.fail(QStringLiteral("StageClaim: ") + why);
        return;
    }
    EClaimStageAnswer a;
    QString error;
    sql::SqlConnection *db = nullptr;
    // Staging writes new rows for the outside service: the navigator's Add.
    if (!UserRights::Allows(call.session().user(), screenKey, QStringLiteral("Add"))) {
        a.outcome = EClaimStaged::Refused;
        a.message = QStringLiteral("You do not have permission to do this task");
    } else if (!(db = call.session().database(&error))) {
        a.message = error;
    } else {
        a = StageEClaim(*db, *claim);
    }
    // Failures go to the log; a refusal is told to the caller alone.
    if (a.outcome == EClaimStaged::Failed)
        AppendLog(QStringLiteral("StageClaim:") + a.message);
    call.setResult(EClaimStageAnswerToJson(a));
}

void TEClaimService::Publish(remote::ServerClassRegistry &registry)
{
    const auto T = remote::ValueType::Text;
    auto spec = remote::ServerClassInfo::of<TEClaimService>(QStringLiteral("TEClaimService"));
    spec.method(QStringLiteral("StageClaim"), {remote::in(T)}, T, &TEClaimService::StageClaim);
    registry.add(std::move(spec));
}
