// The visit sheet of a patient (screen key Rep_418b, template "418"): the
// patient's name, file number, birth date, nationality and phone, with the
// doctor's and clinic's names; `OnePhone` and `AgeName` only for a patient
// with a birth date. A missing Open right is refused with the shared
// message; a patient that cannot be read prints nothing.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

void PrintRep418b(int doctor, int clinic, Currency patient);

namespace Rep418b {
QString Sql(Currency patient);
}
