// Report 418, the patient visit card, without a window: the SQL text of its
// dataset and of the chosen doctor's clinic list.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

namespace Rep418 {

// "db": the patient with the names of his nationality: Cust_name,
// Cust_name_e, File_id, Birth_date, NationalNameA, NationalNameE, Phone.
QString Sql(Currency patient);

// The clinics the doctor (a list's code) has duty in, each once: Item_id,
// Name_a, Name_e. A blank code lists none.
QString ClinicsSql(const QString &doctorCode);

} // namespace Rep418
