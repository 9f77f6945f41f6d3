// The periodic editors' session decisions.
#include "client/billing/Edit_Normal_PeriodicProcsRules.h"

namespace {

QString lineSessionsCondition(int billType, int billId, int procRowId)
{
    return QStringLiteral("(Bill_type=%1) And (Bill_id=%2) And (Proc_Row_id=%3)")
        .arg(billType)
        .arg(billId)
        .arg(procRowId);
}

} // namespace

QString PeriodicSessionsSql(int billType, int billId, int procRowId)
{
    // Each session with the adjustment its date is read with, in the order
    // of the real days the dates name.
    const QString sessions = QStringLiteral("Bills_C");
    // The alias BillAdjust is read by name in the sessions panel's OnCalcFields, so renaming it
    // here means changing it there too.
    return QStringLiteral("Select *, ") + billing::SessionAdjustSql(sessions)
           + QStringLiteral(" As BillAdjust From Bills_C Where ") + lineSessionsCondition(billType, billId, procRowId)
           + QStringLiteral(" Order By ") + billing::SessionOrderSql(sessions);
}

QString CompletedSessionsCriteria(int billType, int billId, int procRowId)
{
    // A bare criteria without the word Where, in the form RemoteDCount takes it in
    // ConfirmLineDelete.
    return lineSessionsCondition(billType, billId, procRowId) + QStringLiteral(" And (Status=2)");
}

bool SessionPanelShown(bool hasLine, int qty, bool isCompleted)
{
    // With Qty 3 the panel stays hidden even if just one session is still planned.
    return hasLine && qty == 1 && !isCompleted;
}

bool MayCompleteInEditor(bool hasLine, int qty, bool isCompleted, int sessionStatus)
{
    // sessionStatus must come from a real session row, so the caller checks for an empty session
    // list first.
    return SessionPanelShown(hasLine, qty, isCompleted) && sessionStatus == billing::SessionPlanned;
}

TxBiStrings PeriodicProcsMessages()
{
    return TxBiStrings{
        {MsgRecordDeleted, QStringLiteral("تم حذف هذا السجل."), QStringLiteral("This record has been deleted.")},
        {MsgAllProceduresDeleted, QStringLiteral("سيتم حذف جميع الجلسات."),
         QStringLiteral("All procedures will be deleted.")},
    };
}
