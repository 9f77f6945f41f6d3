// The technicians list.
#include "client/reports/Rep_508.h"

#include "client/reports/ReportAtOnce.h"

QString Rep508::Sql()
{
    return QStringLiteral("Select technical_b.*, LClinic.Name_a, LClinic.Name_e\r\n"
                          "From technical_b Left Join LClinic On technical_b.Clinic_id = LClinic.Item_id\r\n"
                          "Order By technical_b.Clinic_id, technical_b.Tech_id");
}

void PrintRep508()
{
    PrintReportAtOnce(QStringLiteral("508"), Rep508::Sql());
}
