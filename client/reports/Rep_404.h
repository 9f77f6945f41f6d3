// The vouchers of one day (screen key Rep_404, template "404"): every type,
// deleted ones included, newest first, with `Db` and `Cr` empty for deleted
// vouchers so totals over them leave those out. The Open right is checked
// silently; the printer is the template's own.
#pragma once

void PrintRep404(int date);
