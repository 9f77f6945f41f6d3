// Registers the finance folder's screens.
#include "client/finance/FinanceCommands.h"

#include "client/core/CommandRegistry.h"
#include "client/finance/VoucherFormRules.h"
#include "client/finance/Voucher_Collect.h"
#include "client/shared/ScreenRegistry.h"

void RegisterFinanceCommands()
{
    const VoucherScreen &collect = VoucherScreenOf(finance::Collecting);
    AddScreen(collect.screenKey, collect.titleE, collect.titleA);
    RegisterCommand(QStringLiteral("NewVoucherCollect"), CommandProc(&NewVoucherCollect));
}
