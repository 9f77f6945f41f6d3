// The laboratories and their tests.
#include "client/reports/Rep_432.h"

#include "client/reports/ReportAtOnce.h"

QString Rep432::Sql()
{
    return QStringLiteral("Select Labs.Lab_Id, Labs.NameA As LabNameA, Labs.NameE As LabNameE, Lab_Tests.Test_ID, "
                          "Lab_Tests.NameA As TestNameA, Lab_Tests.NameE As TestNameE, Lab_Tests.Price\r\n"
                          "From Labs Left Join Lab_Tests On Labs.Lab_Id = Lab_Tests.Lab_ID\r\n"
                          "Order By Labs.Lab_Id, Lab_Tests.Test_ID");
}

void PrintRep432()
{
    PrintReportAtOnce(QStringLiteral("432"), Rep432::Sql());
}
