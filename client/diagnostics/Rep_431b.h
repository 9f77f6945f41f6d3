// The culture-sensitivity result sheet (screen key Rep_431b, template
// "431b"): DbA, the analysis with the patient, both doctors and the
// laboratory (agestr, Sex, "Deleted Status" as for report 431); DBB, the
// analysis's tests as its detail, with the test's name (TestName) and, for
// the layout, its culture results as one text (CultureText) and whether it
// has culture or sensitivity rows (HasCulture, HasSen: '1' or '0');
// db_b_Cult and db_b_Sen, the culture and the sensitivity rows of the
// current test; and cds1, the sensitivity rows of the current test three to
// a line (Counter, Item1/Result1 to Item3/Result3, as long as the catalogue's
// names and the results). Shown only when the template loaded; silent
// without the Open right.
#pragma once

void PrintRep431b(int transId);
