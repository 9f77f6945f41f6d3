// The sessions of a periodic line inside an invoice save. Every statement
// binds its values.
#include "server/money/PeriodicLines.h"

#include "domain/billing/PeriodicSessions.h"
#include "server/core/WriteTransaction.h"

namespace periodiclines {

// Reads the stored sessions, plans, deletes, inserts, then updates the counters. The refusal comes
// before the first write, so a false return leaves nothing to undo.
bool SaveSessions(WriteTransaction &tx, const LineKey &line, int qty, const NewSessions &fresh)
{
    // The order matches the placeholders of the select and the delete; the delete appends the
    // session's row, so line {1, 12, 3} and session 5 bind 1, 12, 3, 5.
    const QVariantList key{line.billType, line.billId, line.rowId};
    QVector<billing::StoredSession> stored;
    for (const auto &row : tx.exec(QStringLiteral("Select Row_id, Status From Bills_C Where (Bill_type = ?) And "
                                                  "(Bill_id = ?) And (Proc_Row_id = ?)"),
                                   key)
                               .rows)
        stored.push_back({row.value(0).toInt(), row.value(1).toInt()});
    const billing::LineSessionPlan plan = billing::PlanLineSessions(stored, qty, fresh.today);
    if (plan.belowCompleted)
        return false;
    // The Status condition repeats the plan's choice in the statement itself: a session with any
    // other status stays.
    for (const int rowId : plan.removed)
        tx.exec(QStringLiteral("Delete From Bills_C Where (Bill_type = ?) And (Bill_id = ?) And (Proc_Row_id = ?) "
                               "And (Row_id = ?) And (Status = 0)"),
                key + QVariantList{rowId});
    for (const auto &[rowId, date] : plan.added) {
        // A date of 0 means no day was found; stopping here keeps an undated session out of
        // Bills_C.
        if (date == 0)
            WriteTransaction::fail(QStringLiteral("No session day follows %1.").arg(fresh.today));
        tx.exec(QStringLiteral("Insert Into Bills_C (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, "
                               "Proc_Row_id, Proc_id, Row_id, Date_Act, Time_Act, Status) Values (?, ?, ?, ?, ?, ?, "
                               "?, ?, 0, 0, 0)"),
                {line.billType, line.billId, date, fresh.time, fresh.doctorId, line.rowId, fresh.procId, rowId});
        WriteTransaction::checkpoint("SaveInvoice.session");
    }
    // Runs even when no session was added or removed, so the counters are set afresh from the
    // recount rather than adjusted.
    tx.exec(QStringLiteral("Update Bills_b Set Completed_Num = ?, IsCompleted = ? Where (Bill_type = ?) And "
                           "(Bill_id = ?) And (Row_id = ?)"),
            {plan.recount.completedNum, plan.recount.isCompleted, line.billType, line.billId, line.rowId});
    return true;
}

} // namespace periodiclines
