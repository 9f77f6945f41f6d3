// How money and percentages are written wherever a program shows or exports
// them, so that one amount reads the same on every screen, print and sheet.
//
// Money takes the places the settings give: two, rounded half away from
// zero, while "Round to nearest two decimal point" is on (the default);
// with it off every place the amount has, at least two ("208.725"). The
// settings loader sets the choice once the settings are read; reading it is
// safe from any thread.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

namespace MoneyDisplay {

// The choice of the setting; true until the settings say otherwise.
void setRoundedToTwo(bool rounded);
bool roundedToTwo();

// The display picture of money ("#,0.00", or "#,0.00##" with more places),
// for fields, grids and report columns.
QString picture();
// The places an amount is shown with at most: 2, or 4.
int maxPlaces();

// The amount as money is shown: grouped by thousands ("1,208.73", "-3.00")
// or plain ("1208.73") for a box the user types into.
QString text(Currency amount, bool grouped = true);
// The amount as it is shown, as a value: rounded to the shown places.
Currency shown(Currency amount);

// A percentage with its fraction, at most two places and no trailing zeros:
// "1.65", "12.5", "10", "0".
QString percentText(Currency percent);

} // namespace MoneyDisplay
