// The dental laboratory's name lists' queries.
#include "client/diagnostics/Dental_Lab_listRules.h"

namespace DentalLabListRules {

QString LabsSql()
{
    return QStringLiteral("Select * From DentalLab Order By [Lab_id]");
}

QString TechniciansSql()
{
    return QStringLiteral("Select * From [Technicians] Order By [Techn_id]");
}

} // namespace DentalLabListRules
