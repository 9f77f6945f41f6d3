// The one form money takes on the wire (the remote values, the packets of
// datasets, the money requests): an optional "-", ASCII digits, and
// optionally "." with one to four decimals ("-1234.5"). Currency::parse reads
// what a person types (thousands commas, blanks, Arabic-Indic digits, "+");
// the wire's readers take this form alone, so "1,5" is refused rather than
// read as 15.
#pragma once

#include "platform/base/Currency.h"

#include <QStringView>
#include <optional>

// The amount `text` writes; nullopt for anything else (a comma, a blank, "+",
// an exponent, other digits, a fifth decimal, a bare point) and for a value
// beyond 64 bits.
std::optional<Currency> ParsePlainDecimal(QStringView text);
