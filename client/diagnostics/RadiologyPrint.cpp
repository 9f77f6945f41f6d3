// The X-ray and ultrasound prints.
#include "client/diagnostics/RadiologyPrint.h"

#include "client/diagnostics/DiagnosticsPrint.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/ClientDataSet.h"

using diagnostics::DiagnosticKind;

namespace RadiologyPrint {

QString Sql(DiagnosticKind kind, int number)
{
    const QString table = diagnostics::RadiologyTable(kind);
    return QStringLiteral(
               "Select %1.*, Customers.Cust_name, Customers.Cust_name_e, Customers.Birth_date, Customers.Female, "
               "RefDoc.Name_a As RefDocNameA, RefDoc.Name_e As RefDocNameE, RadDoc.Name_a As RadDocNameA, "
               "RadDoc.Name_e As RadDocNameE\r\n"
               "From ((%1 Left Join Customers On %1.Cust_ID = Customers.Cust_id)"
               " Left Join Doctors As RefDoc On %1.Ref_Doctor_ID = RefDoc.Doctor_id)"
               " Left Join Doctors As RadDoc On %1.Rad_Doctor_Id = RadDoc.Doctor_id\r\n"
               "Where %1.Trans_Id = %2")
        .arg(table)
        .arg(number);
}

} // namespace RadiologyPrint

namespace {

class TRadiologyPrint : public TDiagnosticsPrint
{
public:
    TRadiologyPrint()
    {
        addPatientTexts(db, QStringLiteral("DeletedStatus"), QStringLiteral("AgeStr"), true);
        bind(QStringLiteral("db"), db);
    }

    void run(DiagnosticKind kind, int number)
    {
        const QString key = kind == DiagnosticKind::UltraSound ? QStringLiteral("Rep_439") : QStringLiteral("Rep_433");
        if (!open(db, key, RadiologyPrint::Sql(kind, number)))
            return;
        loadTemplate(kind == DiagnosticKind::UltraSound ? QStringLiteral("439") : QStringLiteral("433"));
        show();
    }

    ClientDataSet db;
};

} // namespace

void PrintRadiologyReport(DiagnosticKind kind, int number)
{
    if (!HasPermission(kind == DiagnosticKind::UltraSound ? u"Rep_439" : u"Rep_433", u"Open"))
        return;
    TRadiologyPrint unit;
    unit.run(kind, number);
}
