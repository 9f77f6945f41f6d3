// The X-ray report's print.
#include "client/diagnostics/Rep_433.h"

#include "client/diagnostics/RadiologyPrint.h"

void PrintRep433(int record)
{
    PrintRadiologyReport(diagnostics::DiagnosticKind::XRay, record);
}
