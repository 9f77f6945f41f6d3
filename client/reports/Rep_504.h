// The company contracts nearing their end (screen key Rep_504, template
// "504"), run by the start-up's contracts notice: every contract whose agreed
// end (Date_End) lies after today and on or before the last day of the
// warning period of WarnDayInc days, with its company's names; one ending
// today is not listed. The Open right is checked silently.
#pragma once

void PrintRep504();
