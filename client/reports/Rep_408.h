// The cash draw voucher's print (screen key Rep_408, template "408"); the
// Open right is checked silently.
#pragma once

void PrintRep408(int voucherId);
