// The credit cards list.
#include "List_Credit_Card.h"

// The closing pair gives the Vouchers table and a condition that ends at the equals sign, so a
// card's key has to be added to complete it.
MasterListSpec TListCreditCard::ListSpec()
{
    return NameListSpec(QStringLiteral("List_Credit_Card"), QStringLiteral("ListCreditCard"),
                        QStringLiteral("Credit cards"), QStringLiteral("بطاقات الإئتمان"),
                        QStringLiteral("LCreditCard"), OpenRightCheck::ByOpenProcedure,
                        {{QStringLiteral("Vouchers"), QStringLiteral("Card_type=")}});
}

void ShowListCreditCard()
{
    OpenMasterList(TListCreditCard::ListSpec(), [] { return new TListCreditCard; });
}
