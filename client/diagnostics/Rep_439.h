// The ultrasound report's print (screen key Rep_439, template "439"); silent
// without its Open right. See RadiologyPrint.h.
#pragma once

void PrintRep439(int record);
