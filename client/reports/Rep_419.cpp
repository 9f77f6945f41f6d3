// The money still due on bills, in detail.
#include "client/reports/Rep_419.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/ReportAtOnce.h"

void PrintRep419()
{
    PrintReportAtOnce(QStringLiteral("419"), Rep419::Sql());
}
