// The printed laboratory catalogue (screen key Rep_425, template "425"): every
// laboratory with its tests, each test's items and their item types, as
// dataset "db" under the provider "Rep_425", ordered by laboratory, test and
// item; shown in the preview only when the template loaded. Without the
// Open right: "You do not have permission to do this task". The report
// browser runs it under the key "PrintRep425".
#pragma once

void PrintRep425();
