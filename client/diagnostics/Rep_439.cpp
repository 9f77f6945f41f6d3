// The ultrasound report's print.
#include "client/diagnostics/Rep_439.h"

#include "client/diagnostics/RadiologyPrint.h"

// Prints an ultrasound report by handing its number to the shared radiology print.
void PrintRep439(int record)
{
    PrintRadiologyReport(diagnostics::DiagnosticKind::UltraSound, record);
}
