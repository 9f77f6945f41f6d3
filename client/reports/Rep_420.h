// The money still due per doctor (screen key Rep_420, template "420"): the
// bills of the detailed report 419 summed per doctor, TotalCost their net
// cost and TotalAmount what was paid; printed at once from the browser.
#pragma once

void PrintRep420();
