// The cash deposit voucher's print (screen key Rep_407, template "407"); the
// Open right is checked silently.
#pragma once

void PrintRep407(int voucherId);
