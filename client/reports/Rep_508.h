// The technicians list (screen key Rep_508, template "508"): every
// technician with the names of the clinic, by clinic; printed at once from
// the browser, whose page it receives and leaves empty.
#pragma once

void PrintRep508();
