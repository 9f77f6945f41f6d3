// TDentalLabService's methods over the dental laboratory transactions.
#include "server/services/diagnostics/DentalLabService.h"

#include "server/services/diagnostics/DiagnosticsOperation.h"
#include "server/services/GuardedOperation.h"
#include "server/services/SaveOnce.h"
#include "domain/diagnostics/DentalLabTransaction.h"

using remote::Call;
using namespace diagnostics;

namespace {

// Takes dental laboratory calls from their arguments to a DiagnosticsAnswer in JSON. The service
// methods decode the request and choose the right to ask; the guard then builds a
// DentalLabTransactions and runs its Save or Delete. Both run their body inside answer(), so a
// refuseIf anywhere ends the body and the reply is made from the code it left. The number 0 means
// a new transaction throughout, in the right asked as well as in the statement run.
const QString screenKey = QStringLiteral("Dental_Trans");

// The transactions of DentalLabTrans.
class DentalLabTransactions : public DiagnosticsOperation
{
public:
    using DiagnosticsOperation::DiagnosticsOperation;

    DiagnosticsAnswer Save(const DentalLabTransaction &t)
    {
        return answer([&] {
            // The request's own checks come before the first query, so an incomplete transaction
            // is refused without a lookup.
            refuseIf(DentalLabTransactionRefusal(t));
            // What the row names must exist, in the order of the checks.
            const struct
            {
                // Table and key are literals of this list and go into the SQL text; the value
                // stays a bound parameter.
                const char *table, *key;
                QVariant value;
                DiagnosticsRefusal missing;
            } names[] = {
                {"DentalTeeth", "Tooth_id", t.toothId, DiagnosticsRefusal::DentalToothMissing},
                {"Customers", "Cust_id", QVariant::fromValue(Currency::fromUnits(t.custId)),
                 DiagnosticsRefusal::DentalPatientMissing},
                {"DentalLab", "Lab_id", t.labId, DiagnosticsRefusal::DentalLabMissing},
                {"Doctors", "Doctor_id", t.refDoctorId, DiagnosticsRefusal::DentalDoctorMissing},
                {"Technicians", "Techn_id", t.technId, DiagnosticsRefusal::DentalTechnicianMissing},
            };
            // The first missing name ends the save: with both tooth and patient unknown the answer
            // is DentalToothMissing.
            for (const auto &n : names) {
                if (intValue(QStringLiteral("Select Count(*) From %1 Where %2 = ?")
                                 .arg(QLatin1String(n.table), QLatin1String(n.key)),
                             {n.value})
                        .value_or(0)
                    == 0)
                    refuseIf(n.missing);
            }
            int id = t.transId;
            // An update of a missing number would change no row and still return that number as
            // saved, so the row is looked up first.
            if (id != 0) {
                if (!intValue(QStringLiteral("Select Trans_Id From DentalLabTrans Where Trans_Id = ?"), {id}))
                    refuseIf(DiagnosticsRefusal::RecordMissing);
            } else {
                // Read in the same transaction as the insert: a highest number of 41 gives 42, an
                // empty table gives 1.
                id = nextNumber(QStringLiteral("DentalLabTrans"), QStringLiteral("Trans_Id"));
            }
            // Nine values in the column order of both statements below. The insert adds two at the
            // end, the update one, so a new column must keep its place in all three.
            const QVariantList values{t.transDate,   t.transTime, QVariant::fromValue(Currency::fromUnits(t.custId)),
                                      t.refDoctorId, t.labId,     t.technId,
                                      t.toothId,     t.remarks,   QVariant::fromValue(t.cost)};
            // Tests the request's number, because id is already filled for a new transaction too.
            if (t.transId == 0) {
                run(QStringLiteral(
                        "Insert Into DentalLabTrans (Trans_date, Trans_Time, Cust_ID, Ref_doctor_ID, Lab_ID, "
                        "Techn_Id, Tooth_id, Remarks, Cost, User_ID, Trans_Id) "
                        "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values + QVariantList{m_userId, id});
            } else {
                // User_ID is not in this list, so an edit keeps the user who added the row.
                run(QStringLiteral("Update DentalLabTrans Set Trans_date = ?, Trans_Time = ?, Cust_ID = ?, "
                                   "Ref_doctor_ID = ?, Lab_ID = ?, Techn_Id = ?, Tooth_id = ?, Remarks = ?, Cost = ? "
                                   "Where Trans_Id = ?"),
                    values + QVariantList{id});
            }
            return id;
        });
    }

    DiagnosticsAnswer Delete(int transId)
    {
        return answer([&] {
            // Tells a missing transaction apart from a deleted one, since the delete itself does
            // not report it.
            if (!intValue(QStringLiteral("Select Trans_Id From DentalLabTrans Where Trans_Id = ?"), {transId}))
                refuseIf(DiagnosticsRefusal::RecordMissing);
            run(QStringLiteral("Delete From DentalLabTrans Where Trans_Id = ?"), {transId});
            return transId;
        });
    }
};

} // namespace

void TDentalLabService::SaveTransaction(Call &call)
{
    SaveOnce::Serve(call, QStringLiteral("TDentalLabService.SaveTransaction"), SaveOnce::IdIn::Row, {screenKey}, [&] {
        QString why;
        // Decoded before the rights are asked, because the number inside decides between Add and
        // Edit. Unreadable JSON fails the call instead of giving a DiagnosticsAnswer.
        const std::optional<DentalLabTransaction> t = DentalLabTransactionFromJson(call.argText(0), &why);
        if (!t) {
            call.fail(QStringLiteral("SaveTransaction: ") + why);
            return;
        }
        // Save branches on the same transId, so the right asked fits the statement run: 0 asks Add
        // and inserts, 12 asks Edit and updates.
        AnswerGuardedOperation<DentalLabTransactions>(
            call, "SaveTransaction", screenKey, {t->transId == 0 ? QStringLiteral("Add") : QStringLiteral("Edit")},
            [&](DentalLabTransactions &op) { return op.Save(*t); });
    });
}

void TDentalLabService::DeleteTransaction(Call &call)
{
    AnswerGuardedOperation<DentalLabTransactions>(
        call, "DeleteTransaction", screenKey, {QStringLiteral("Delete")},
        [&](DentalLabTransactions &op) { return op.Delete(int(call.argInt(0))); });
}

void TDentalLabService::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    const auto T = remote::ValueType::Text;
    auto spec = remote::ServerClassInfo::of<TDentalLabService>(QStringLiteral("TDentalLabService"));
    // The argument types listed must fit what each method reads: text at index 0 here, an integer
    // for the delete.
    spec.method(QStringLiteral("SaveTransaction"), {in(T)}, T, &TDentalLabService::SaveTransaction)
        .method(QStringLiteral("DeleteTransaction"), {in(remote::ValueType::Integer)}, T,
                &TDentalLabService::DeleteTransaction);
    registry.add(std::move(spec));
}
