// The laboratories and their tests (screen key Rep_432, template "432"):
// every laboratory with its tests and their prices, by laboratory and test;
// printed at once from the browser.
#pragma once

void PrintRep432();
