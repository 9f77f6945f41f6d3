// The patient file's prints: the patient card (screen key Rep_427, "Patient
// details"), whose layout the program carries (a template in the report
// format, dataset "dbr"), and the browser's list of every patient by file
// type (template "Cust_432" of the Reports folder, dataset "db"). Both go to
// the preview; without right Open of Rep_427 the card does nothing.
#pragma once

#include <QString>
#include <functional>

class Report;

// Where prepared patient prints go: the preview window unless a test puts
// its own.
std::function<void(Report &)> &PatientPrintPreview();

// The card of the patient.
void PrintRep427(qint64 custId);
// The browser's list of patients.
void PrintCustList432();
