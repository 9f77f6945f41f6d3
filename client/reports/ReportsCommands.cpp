// Registers the reports folder's screens: the screen keys of the print units
// and the procedures the main window, the start-up and the report browser
// run by name.
#include "client/reports/ReportsCommands.h"

#include "client/core/CommandRegistry.h"
#include "client/reports/Rep_401.h"
#include "client/reports/Rep_503.h"
#include "client/reports/Rep_504.h"
#include "client/shared/ScreenRegistry.h"

void RegisterReportsCommands()
{
    AddScreen(QStringLiteral("Rep_503"), QStringLiteral("Collecting Voucher"),
              QStringLiteral("سند قبض لكشفية أو إحالة أو فاتورة شركة"));
    AddScreen(QStringLiteral("Rep_405"), QStringLiteral("Print outlay receipt"), QStringLiteral("طباعة سند صرف"));
    AddScreen(QStringLiteral("Rep_406"), QStringLiteral("Print adjustment transaction"), QStringLiteral("طباعة سند تسوية"));
    AddScreen(QStringLiteral("Rep_407"), QStringLiteral("Cash deposit transaction"), QStringLiteral("سند إيداع نقدي بالصندوق"));
    AddScreen(QStringLiteral("Rep_408"), QStringLiteral("Cash draw transaction"), QStringLiteral("سند سحب نقدي من الصندوق"));
    AddScreen(QStringLiteral("Rep_404"), QStringLiteral("Daily transactions"), QStringLiteral("السندات المالية ليوم محدد"));
    AddScreen(QStringLiteral("Rep_401"), QStringLiteral("Patient receivables report"), QStringLiteral("تقرير مستحقات مريض"));
    AddScreen(QStringLiteral("Rep_402"), QStringLiteral("Bills for a specific day"), QStringLiteral("المعاملات ليوم محدد"));
    AddScreen(QStringLiteral("Rep_504"), QStringLiteral("Print ContractCompany Status"),
              QStringLiteral("طباعة حالة تعاقد الشركات "));
    RegisterCommand(QStringLiteral("PrintRep504"), CommandProc(&PrintRep504));
    RegisterCommand(QStringLiteral("PrintRep401"), CommandProc(&PrintRep401));
    RegisterCommand(QStringLiteral("DesignRep503"), CommandProc(&DesignRep503));
    RegisterCommand(QStringLiteral("DesignCompanyRep503"), CommandProc(&DesignCompanyRep503));
}
