// The outlay voucher's print (screen key Rep_405): template "405a" for an
// outlay paid in cash, "405b" otherwise, with the five audit lines of the
// settings; the Open right is checked silently.
#pragma once

void PrintRep405(int voucherId);
