// The print of one medical history record (template "507"): every column
// of the record with the patient's names (CustNameA, CustNameE), the four
// dates as dd-mm-yyyy texts (empty for none: StrTheDate,
// StrLastEyeExamDate, StrLasTxRayDate, StrLastDenistyTestDate) and the
// constants Btrue and BFalse for the template's check boxes, as dataset
// "db" (with one tick per character of the check texts, "Arthritis_1" to
// "Mental_state_47") under the provider "Pat_Historydb", on the report printer
// (Printer[3]); previewed, or opened in the report designer.
#pragma once

#include <QtGlobal>

void PrintRep507(qint64 custId, int rowId, bool design);
