// The medical history record's save.
#include "server/services/patients/MedHistoryStore.h"

#include "platform/base/Currency.h"

using patients::MedHistoryRecord;

// Checks the record before opening a transaction, then does its lookups and its one write inside
// it. The statements after each refuse rely on it not returning; without that an update or insert
// would follow a failed check.
int MedHistoryStore::Save(const MedHistoryRecord &r, qint64 userId)
{
    int rowId = 0;
    const QString refusal = patients::MedHistoryRefusal(r);
    if (!refusal.isEmpty()) {
        m_error = refusal;
        return 0;
    }
    const QVariant cust = QVariant::fromValue(Currency::fromUnits(r.custId));
    const bool saved = inTransaction([&] {
        if (!exists(QStringLiteral("Select Cust_id From Customers Where Cust_id = ?"), {cust}))
            refuse(QStringLiteral("The patient %1 does not exist").arg(r.custId));
        // Fourteen values in the column order with which both the Update and the Insert begin. A
        // new shown column has to go into this list and both statements at the same place, or
        // later values land in wrong columns.
        const QVariantList shown{r.theDate,     r.lists[0],        r.lists[1],     r.lists[2],
                                 r.lists[3],    r.lastEyeExamDate, r.lastXrayDate, r.lastBoneDensityTestDate,
                                 r.mentalState, r.diagnose,        r.ct,           r.cdt,
                                 r.mdt,         r.remarks};
        if (r.rowId > 0) {
            // Row_id counts within one patient, so two patients can both have a row 3; the lookup
            // and the Update need both keys.
            if (!exists(QStringLiteral("Select Row_id From Cust_Med_History Where Cust_id = ? And Row_id = ?"),
                        {cust, r.rowId}))
                refuse(QStringLiteral("The history record %1 of the patient %2 does not exist")
                           .arg(r.rowId)
                           .arg(r.custId));
            run(QStringLiteral("Update Cust_Med_History Set TheDate = ?, Arthritis = ?, PastMedical_1 = ?, "
                               "PastMedical_2 = ?, PastMedical_3 = ?, LasteyeExam_date = ?, LastXray_date = ?, "
                               "LastBoneDensityTest_date = ?, Mental_state = ?, Diagnose = ?, CT = ?, CDT = ?, "
                               "MDT = ?, Remarks = ? Where Cust_id = ? And Row_id = ?"),
                shown + QVariantList{cust, r.rowId});
            WriteTransaction::checkpoint("history updated");
            rowId = r.rowId;
            // Leaves the lambda, not Save, and so skips the insert.
            return;
        }
        // A patient whose largest Row_id is 3 gets 4; one without records has a null Max, which
        // becomes 0 and gives 1.
        rowId =
            scalar(QStringLiteral("Select IsNull(Max(Row_id), 0) + 1 From Cust_Med_History Where Cust_id = ?"), {cust})
                .toInt();
        const int doctor =
            scalar(QStringLiteral("Select IsNull(Doctor_id, 0) From secUsers Where User_id = ?"), {userId}).toInt();
        // The last seven values exist for a new record alone, so a later update keeps the first
        // saver's User_id and Doctor_id.
        run(QStringLiteral("Insert Into Cust_Med_History (TheDate, Arthritis, PastMedical_1, PastMedical_2, "
                           "PastMedical_3, LasteyeExam_date, LastXray_date, LastBoneDensityTest_date, Mental_state, "
                           "Diagnose, CT, CDT, MDT, Remarks, Cust_id, Row_id, User_id, Doctor_id, ResultLastTBTest, "
                           "Symp_wor_1, Symp_wor_2) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?)"),
            shown
                + QVariantList{cust, rowId, userId, doctor, QStringLiteral("000"), QString(14, u'0'),
                               QString(14, u'0')});
        WriteTransaction::checkpoint("history inserted");
    });
    // rowId may already be set when a later statement fails, so the transaction's outcome decides
    // the answer.
    return saved ? rowId : 0;
}
