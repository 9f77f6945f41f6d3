// The claim-kind picker's SQL.
#include "client/core/Claim_Type_SelectRules.h"

QString ClaimKindsSql()
{
    return QStringLiteral("select * From TCliamType");
}

QStringList DefaultClaimKindsSql()
{
    // The ids matter beyond this table: the main window's CompanyClaim opens the company claim for
    // 0 and the Waseel window for 2.
    return {QStringLiteral("Insert Into [TCliamType]([Item_id] , [Name_e]) Values (0,'Paper')"),
            QStringLiteral("Insert Into [TCliamType]([Item_id] ,  [Name_e]) Values (2,'Waseel')")};
}
