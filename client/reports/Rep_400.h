// The services list (screen key Rep_400, template "400"): every service with
// its group's names, by group and service; printed at once from the browser.
#pragma once

void PrintRep400();
