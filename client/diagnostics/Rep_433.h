// The X-ray report's print (screen key Rep_433, template "433"); silent
// without its Open right. See RadiologyPrint.h.
#pragma once

void PrintRep433(int record);
