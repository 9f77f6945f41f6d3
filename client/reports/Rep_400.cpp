// The services list.
#include "client/reports/Rep_400.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/ReportAtOnce.h"

// Passes the services query and template name "400" to PrintReportAtOnce.
void PrintRep400()
{
    PrintReportAtOnce(QStringLiteral("400"), Rep400::Sql());
}
