/*
 * Spells an amount in Arabic words with currency words from the settings.
 */
#include "AmountWords.h"

AmountInWords::CurrencyNames CurrencyWordsOf(const TCurrNames &names)
{
    return {names[1], names[2], names[3], names[4]};
}

QString AmountToArabicWords(Currency amount)
{
    return AmountInWords::arabic(amount, CurrencyWordsOf(CurrNames));
}
