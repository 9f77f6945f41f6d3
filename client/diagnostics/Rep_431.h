// The laboratory analysis's result sheet (screen key Rep_431, template
// "431"): one row per result row of the analysis (a header without rows
// still gives one) with the patient, both doctors, the laboratory, the test,
// item, normal value, result and item type, ordered by item type, display
// order and item, as dataset "db" under the provider "Rep_431", with the
// calculated agestr, Sex ("Female" or "Male") and "Deleted Status". The
// variable HasNormal ('1' or '0') hides the Normal column and NoTable ('1')
// the frames. A template that cannot be loaded leaves the built-in layout.
// Without the Open right: "You do not have permission to do this task".
#pragma once

void PrintRep431(int transId, bool hasNormal, bool noTable);
