// The print of one X-ray (report 433) or ultrasound report (report 439): the
// report's columns with the patient's names, birth date and sex and the
// names of the referring doctor (RefDocNameA/E) and the radiologist
// (RadDocNameA/E), as dataset "db" under the provider "Rep_433" or
// "Rep_439", with the calculated DeletedStatus, AgeStr and Sex in the
// interface language; template "433" or "439" on the report printer, shown
// in the preview (the built-in layout when the template cannot be loaded).
#pragma once

#include "domain/diagnostics/RadiologyReport.h"

#include <QString>

// Prints the report; silent without the Open right of Rep_433 or Rep_439.
void PrintRadiologyReport(diagnostics::DiagnosticKind kind, int number);
