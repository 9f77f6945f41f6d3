// Amounts in words as the printed forms show them: the Arabic words take the
// currency words of the settings (CurrNames, the riyal until the settings are
// loaded); the English words have no currency name.
#pragma once

#include "SetupData.h"
#include "domain/finance/AmountInWords.h"

// The currency words of `names` (indexes 1 to 4) for the Arabic words.
AmountInWords::CurrencyNames CurrencyWordsOf(const TCurrNames &names);

// The Arabic words of the amount with the program's CurrNames.
QString AmountToArabicWords(Currency amount);
