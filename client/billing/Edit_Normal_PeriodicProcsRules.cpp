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
    return QStringLiteral("Select * From Bills_C Where ") + lineSessionsCondition(billType, billId, procRowId)
           + QStringLiteral(" Order By Bill_type, Bill_id, Proc_Row_id, Row_id");
}

QString CompletedSessionsCriteria(int billType, int billId, int procRowId)
{
    return lineSessionsCondition(billType, billId, procRowId) + QStringLiteral(" And (Status=2)");
}

bool SessionPanelShown(bool hasLine, int qty, bool isCompleted)
{
    return hasLine && qty == 1 && !isCompleted;
}

bool MayCompleteInEditor(bool hasLine, int qty, bool isCompleted, int sessionStatus)
{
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
