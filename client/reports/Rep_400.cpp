// The services list.
#include "client/reports/Rep_400.h"

#include "client/reports/ReportAtOnce.h"

QString Rep400::Sql()
{
    return QStringLiteral("Select Proc_b.*, Proc_a.Name_a As GroupNameA, Proc_a.Name_e As GroupNameE\r\n"
                          "From Proc_b Inner Join Proc_a On Proc_a.Item_id = Proc_b.Group_id\r\n"
                          "Order By Proc_b.Group_id, Proc_b.Proc_id");
}

void PrintRep400()
{
    PrintReportAtOnce(QStringLiteral("400"), Rep400::Sql());
}
