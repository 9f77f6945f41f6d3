// The laboratories and their tests.
#include "client/reports/Rep_432.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/ReportAtOnce.h"

void PrintRep432()
{
    PrintReportAtOnce(QStringLiteral("432"), Rep432::Sql());
}
