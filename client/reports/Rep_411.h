// Report 411 (screen key Rep_411, browser key "PrintRep411"), the patient
// statement: printed at once for a patient chosen in the picker, from
// template "411" over "db1" (his bills, provider Rep_411A), "db2" (his
// vouchers, provider Rep_411b) and "db", the two merged in date order with
// the running balance; the patient's file type, names, phones, class, card
// and balance text as variables.
#pragma once

#include "platform/base/Currency.h"

// The browser's entry: nothing happens without the Open right of Rep_411
// or when the picker is closed without a patient.
void PrintRep411();
// The statement of one patient (the picker skipped); a patient that cannot
// be read prints nothing.
void PrintRep411For(Currency patient);
