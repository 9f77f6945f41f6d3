// The money still due per doctor.
#include "client/reports/Rep_420.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/ReportAtOnce.h"

void PrintRep420()
{
    PrintReportAtOnce(QStringLiteral("420"), Rep420::Sql());
}
