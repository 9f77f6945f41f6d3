// The technicians list.
#include "client/reports/Rep_508.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/ReportAtOnce.h"

// Passes the template number and SQL text to the shared print routine.
void PrintRep508()
{
    PrintReportAtOnce(QStringLiteral("508"), Rep508::Sql());
}
