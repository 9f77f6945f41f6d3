// The adjustment voucher's print (screen key Rep_406, template "406"); a
// missing Open right is refused with the shared message.
#pragma once

void PrintRep406(int voucherId);
