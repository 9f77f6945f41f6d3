// The laboratory analysis's result sheet.
#include "client/diagnostics/Rep_431.h"

#include "client/core/RightsChecks.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "platform/dataset/ClientDataSet.h"

namespace Rep431 {

QString Sql(int transId)
{
    return QStringLiteral(
               "Select A.*, C.Cust_name, C.File_id, C.Cust_name_e, C.Birth_date, C.Female, C.Cust_Age, "
               "RD.Name_a As RefDocNameA, RD.Name_e As RefDocNameE, PD.Name_a As PathDocNameA, PD.Name_e As "
               "PathDocNameE, "
               "L.NameA As LabNameA, L.NameE As LabNameE, R.Test_ID, T.NameA As TestNameA, T.NameE As TestNameE, "
               "T.Price, "
               "R.Item_ID, I.NameA As ItemNameA, I.NameE As ItemNameE, I.Normal, R.Test_Result, Y.NameA As typeNameA, "
               "Y.NameE As TypeNameE, A.User_Id As TUserID\r\n"
               "From (((((((Analysis_a As A Left Join Customers As C On A.Cust_ID = C.Cust_id)"
               " Left Join Doctors As RD On A.Ref_Doctor_ID = RD.Doctor_id)"
               " Left Join Doctors As PD On A.Pathologist_ID = PD.Doctor_id)"
               " Left Join Labs As L On A.Lab_ID = L.Lab_Id)"
               " Left Join Analysis_Test_Items As R On R.Trans_Id = A.Trans_ID)"
               " Left Join Lab_Tests As T On (T.Test_ID = R.Test_ID) And (T.Lab_ID = R.Lab_ID))"
               " Left Join Test_Items As I On (I.Item_ID = R.Item_ID) And (I.Lab_ID = R.Lab_ID) And (I.Test_ID = "
               "R.Test_ID))"
               " Left Join Test_Item_Type As Y On Y.Type_Id = I.Item_Type\r\n"
               "Where A.Trans_ID = %1\r\n"
               "Order By I.Item_Type, I.Item_Order, R.Item_ID")
        .arg(transId);
}

} // namespace Rep431

namespace {

class TRep431 : public TDiagnosticsPrint
{
public:
    TRep431()
    {
        addPatientTexts(db, QStringLiteral("Deleted Status"), QStringLiteral("agestr"), false);
        bind(QStringLiteral("db"), db);
    }

    void run(int transId, bool hasNormal, bool noTable)
    {
        if (!open(db, QStringLiteral("Rep_431"), Rep431::Sql(transId)))
            return;
        bool builtIn = false;
        if (loadTemplate(QStringLiteral("431"), &builtIn) || builtIn)
            m_report.setTextVariable(QStringLiteral("HasNormal"),
                                     hasNormal ? QStringLiteral("1") : QStringLiteral("0"));
        m_report.setTextVariable(QStringLiteral("NoTable"), noTable ? QStringLiteral("1") : QStringLiteral("0"));
        show();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep431(int transId, bool hasNormal, bool noTable)
{
    CheckOpen(QStringLiteral("Rep_431"));
    TRep431 unit;
    unit.run(transId, hasNormal, noTable);
}
