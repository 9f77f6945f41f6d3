// The reservations' print (template "423"): the reservations where the
// caller's condition holds, with their doctor, clinic, patient, file and
// status names and the time as the settings write it (TransTimeStr),
// ordered by date and time, as dataset "db" under the provider "Rep_423",
// with the caller's title in the variable "_Title". Shown in the preview
// only when the template loaded.
#pragma once

#include <QString>

void PrintRep423(const QString &where, const QString &title);
