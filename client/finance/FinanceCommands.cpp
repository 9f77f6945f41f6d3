// Registers the finance folder's screens: the five voucher keys, the day
// journal's and the receivables list's, and their open procedures. The
// procedures that take arguments are registered with one text, its parts
// separated by "|": "ShowVoucherCollect" "bill type|bill number|voucher
// number|cap", "ShowVoucherOutlay" and "ShowVoucherAdjustFor" "bill
// type|bill number|voucher number", "ShowVoucherDeposit" and
// "ShowVoucherDraw" the voucher number (empty for a new voucher).
#include "client/finance/FinanceCommands.h"

#include "client/core/CommandRegistry.h"
#include "client/finance/Daily_Trans.h"
#include "client/finance/Remaining_Receivables.h"
#include "client/finance/VoucherFormRules.h"
#include "client/finance/Voucher_Adjust.h"
#include "client/finance/Voucher_Collect.h"
#include "client/finance/Voucher_Deposit.h"
#include "client/finance/Voucher_Draw.h"
#include "client/finance/Voucher_Outlay.h"
#include "common/ScreenRegistry.h"

#include <QStringList>

// Fills the screen registry with the finance screens' keys and titles, and the command registry
// with the procedures that open them, so that other code can run them by name. Procedures without
// arguments are registered directly as CommandProc. Those with arguments go in as CommandTextProc
// lambdas, which cut their single text into numbers by position and pass these on.
void RegisterFinanceCommands()
{
    // The loop relies on the voucher kinds being consecutive integers from Collecting to Draw; a
    // kind numbered outside that range would get no screen entry here.
    for (int kind = finance::Collecting; kind <= finance::Draw; ++kind) {
        const VoucherScreen &screen = VoucherScreenOf(kind);
        AddScreen(screen.screenKey, screen.titleE, screen.titleA);
    }
    AddScreen(QStringLiteral("Daily_Trans"), QStringLiteral("Daily Vouchers Trans"),
              QStringLiteral("الحركات المالية "));
    AddScreen(QStringLiteral("Remaining_Receivables"), QStringLiteral("Patient receivables"),
              QStringLiteral("مستحقات مريض"));

    RegisterCommand(QStringLiteral("NewVoucherCollect"), CommandProc(&NewVoucherCollect));
    RegisterCommand(QStringLiteral("NewVoucherOutlay"), CommandProc(&NewVoucherOutlay));
    RegisterCommand(QStringLiteral("NewVoucherAdjust"), CommandProc(&NewVoucherAdjust));
    // Part 0 is the only one read, so the whole text is the voucher number.
    RegisterCommand(QStringLiteral("ShowVoucherDeposit"),
                    CommandTextProc([](const QString &number) { ShowVoucherDeposit(CommandIntArgument(number, 0)); }));
    RegisterCommand(QStringLiteral("ShowVoucherDraw"),
                    CommandTextProc([](const QString &number) { ShowVoucherDraw(CommandIntArgument(number, 0)); }));
    RegisterCommand(QStringLiteral("ShowDailyTrans"), CommandProc(&ShowDailyTrans));
    RegisterCommand(QStringLiteral("ShowRemainingReceivables"), CommandProc(&ShowRemainingReceivables));
    RegisterCommand(QStringLiteral("ShowVoucherCollect"), CommandTextProc([](const QString &a) {
                        // section counts from zero, so 3 is the fourth part. The text "2|15|0" has
                        // no such part and leaves cap empty.
                        const QString cap = a.section(QLatin1Char('|'), 3, 3).trimmed();
                        // Currency(-1) stands both for a cap left out and for one that does not
                        // parse. The receivables list passes the same value when it opens this
                        // voucher, so the two callers must stay in step.
                        ShowVoucherCollect(CommandIntArgument(a, 0), CommandIntArgument(a, 1), CommandIntArgument(a, 2),
                                           cap.isEmpty() ? Currency(-1) : Currency::parse(cap).value_or(Currency(-1)));
                    }));
    // Takes the same first three positions as ShowVoucherCollect but no cap: "2|15|0" means bill
    // type 2, bill 15, voucher 0.
    RegisterCommand(QStringLiteral("ShowVoucherOutlay"), CommandTextProc([](const QString &a) {
                        ShowVoucherOutlay(CommandIntArgument(a, 0), CommandIntArgument(a, 1), CommandIntArgument(a, 2));
                    }));
    // Has its own name beside NewVoucherAdjust because this one is given a bill, while the other
    // takes no arguments.
    RegisterCommand(QStringLiteral("ShowVoucherAdjustFor"), CommandTextProc([](const QString &a) {
                        ShowVoucherAdjustFor(CommandIntArgument(a, 0), CommandIntArgument(a, 1),
                                             CommandIntArgument(a, 2));
                    }));
}
