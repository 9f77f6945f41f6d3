// The credit cards list.
#include "List_Credit_Card.h"

MasterListSpec TListCreditCard::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_Credit_Card");
    spec.objectName = QStringLiteral("ListCreditCard");
    spec.caption_e = QStringLiteral("Credit cards");
    spec.caption_a = QStringLiteral("بطاقات الإئتمان");
    spec.table = QStringLiteral("LCreditCard");
    spec.keyField = QStringLiteral("Item_id");
    spec.selectSql = QStringLiteral("Select * From LCreditCard Order By Item_id;");
    spec.openCheck = OpenRightCheck::ByOpenProcedure;
    spec.usage = {{QStringLiteral("Vouchers"), QStringLiteral("Card_type=")}};
    spec.deleteQuestion_e = QStringLiteral("This record will be deleted.");
    spec.deleteQuestion_a = QStringLiteral("سيتم حذف هذا السجل.");
    spec.columns = KeyAndNameColumns(spec.keyField);
    return spec;
}

void ShowListCreditCard()
{
    OpenMasterList(TListCreditCard::ListSpec(), [] { return new TListCreditCard; });
}
