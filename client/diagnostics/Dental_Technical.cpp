// The dental laboratories' technicians list.
#include "Dental_Technical.h"

#include "client/diagnostics/Dental_Lab_list.h"
#include "client/diagnostics/Dental_Lab_listRules.h"

// Supplies the technicians' names to the spec builder shared with the laboratories list, so a
// change to that builder alters both lists; the last argument is the column in the transactions,
// not the key of Technicians.
MasterListSpec TDentalTechnical::ListSpec()
{
    return DentalNameListSpec(QStringLiteral("Dental_Technical"), QStringLiteral("DentalTechnical"),
                              QStringLiteral("Dental Labs Technicals"), QStringLiteral("فنيين معامل الاسنان"),
                              QStringLiteral("Technicians"), QStringLiteral("Techn_id"),
                              DentalLabListRules::TechniciansSql(), QStringLiteral("Techn_Id"));
}

void ShowDentalTechnical()
{
    OpenMasterList(TDentalTechnical::ListSpec(), [] { return new TDentalTechnical; });
}
