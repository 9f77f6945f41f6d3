// Amounts in words for printed vouchers and statements: the whole part of an
// amount in Arabic, with the currency names of the settings and Arabic number
// grammar (singular, dual, plural and the accusative after eleven to
// ninety-nine), or in English without a currency name. The amount is first
// rounded to two decimals; the decimals themselves are never spelt out. The
// texts keep their historical spacing (two blanks after the teens, trailing
// blanks in English), which printed forms rely on.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

class AmountInWords
{
public:
    // The four currency names of the settings: singular (one, with hundreds),
    // dual (two), plural (three to ten) and singular accusative (eleven to
    // ninety-nine).
    struct CurrencyNames
    {
        QString single;
        QString dual;
        QString plural;
        QString accusative;

        // The names in force until the settings are loaded: the riyal.
        static CurrencyNames initial();
    };

    // Largest amount that has words: twelve digits before the decimal point.
    static constexpr int64_t MaxUnits = 999'999'999'999;

    // The words of the amount's whole part; a negative amount gives the words
    // of its magnitude. Empty for an amount above MaxUnits after rounding.
    static QString arabic(Currency amount, const CurrencyNames &names);
    static QString english(Currency amount);
};

inline QString AmountToArabicWords(Currency amount, const AmountInWords::CurrencyNames &names)
{
    return AmountInWords::arabic(amount, names);
}

inline QString AmountToEnglishWords(Currency amount)
{
    return AmountInWords::english(amount);
}
