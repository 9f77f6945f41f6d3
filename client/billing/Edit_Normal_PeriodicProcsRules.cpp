// The periodic editors' session decisions.
#include "client/billing/Edit_Normal_PeriodicProcsRules.h"

QString PeriodicSessionsSql(int billType, int billId, int procRowId)
{
    return QStringLiteral("Select * From Bills_C Where (Bill_type=%1) And (Bill_id=%2) And (Proc_Row_id=%3) "
                          "Order By Bill_type, Bill_id, Proc_Row_id, Row_id")
        .arg(billType)
        .arg(billId)
        .arg(procRowId);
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
