// The printed laboratory catalogue.
#include "client/diagnostics/Rep_425.h"

#include "client/core/RightsChecks.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "platform/dataset/ClientDataSet.h"

namespace Rep425 {

QString Sql()
{
    return QStringLiteral(
        "Select Labs.Lab_Id, Labs.NameA As LabNameA, Labs.NameE As LabNameE, Lab_Tests.Test_ID, "
        "Lab_Tests.NameA As TestNameA, Lab_Tests.NameE As TestNameE, Lab_Tests.Price, Test_Items.Item_ID, "
        "Test_Items.NameA As ItemNameA, Test_Items.NameE As ItemNameE, Test_Items.Normal, "
        "Test_Item_Type.NameA As TypeNameA, Test_Item_Type.NameE As TypeNameE\r\n"
        "From ((Labs Left Join Lab_Tests On Labs.Lab_Id = Lab_Tests.Lab_ID)"
        " Left Join Test_Items On (Lab_Tests.Lab_ID = Test_Items.Lab_ID) And (Lab_Tests.Test_ID = Test_Items.Test_ID))"
        " Left Join Test_Item_Type On Test_Items.Item_Type = Test_Item_Type.Type_Id\r\n"
        "Order By Labs.Lab_Id, Lab_Tests.Test_ID, Test_Items.Item_ID");
}

} // namespace Rep425

namespace {

class TRep425 : public TDiagnosticsPrint
{
public:
    TRep425() { bind(QStringLiteral("db"), db); }

    void run()
    {
        if (open(db, QStringLiteral("Rep_425"), Rep425::Sql()) && loadTemplate(QStringLiteral("425")))
            show();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep425()
{
    CheckOpen(QStringLiteral("Rep_425"));
    TRep425 unit;
    unit.run();
}
