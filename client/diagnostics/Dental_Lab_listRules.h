// The dental laboratory's name lists without a window: the queries of the
// laboratories (Dental_Lab_list) and the technicians (Dental_Technical).
#pragma once

#include <QString>

namespace DentalLabListRules {

QString LabsSql();
QString TechniciansSql();

} // namespace DentalLabListRules
