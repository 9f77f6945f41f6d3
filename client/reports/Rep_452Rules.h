// Report 452, the teeth file, without a window: the SQL text of its dataset
// for the picked patient.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

namespace Rep452 {

// "db": the patient with the names of his nationality and normal class:
// Cust_name, Cust_name_e, File_id, Birth_date, NationalNameA,
// NationalNameE, Phone, Female, RegDate, Class_NameA, Class_NameE. A patient
// number of 0 (a name typed without a pick) selects no row.
QString Sql(Currency patient);

} // namespace Rep452
