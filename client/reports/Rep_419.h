// The money still due on bills, in detail per doctor (screen key Rep_419,
// template "419"), and its total per doctor (Rep_420, template "420"): the
// bills not deleted whose net cost (Total_Cost - Co_disc - Pat_disc) exceeds
// what was paid on them (Amount), compared in exact money, so a bill paid to
// the last cent is never listed. Both print at once from the browser.
#pragma once

void PrintRep419();
