// Number display formats in the platform's picture language: "0" a digit
// always shown, "#" a digit shown when significant, "," thousands grouping,
// "." the decimal point, other characters kept as they are ("####-##-##"
// shows 20240305 as 2024-03-05, "00:00" shows 905 as 09:05). Up to three
// sections separated by ";" serve positive, negative and zero values.
#pragma once

#include "platform/base/Currency.h"
#include "platform/base/MoneyDisplay.h"

#include <QString>

namespace NumberFormat {

// Money as every screen shows it: thousands grouped, with the places the
// settings give (MoneyDisplay).
inline QString MoneyPicture()
{
    return MoneyDisplay::picture();
}

QString formatFloat(const QString &format, double value);
// Exact: the amount is rounded to the format's decimals without passing
// through a double.
QString formatCurrency(const QString &format, Currency value);

} // namespace NumberFormat
