// The text of a date-range box (one date, or two separated by a blank) after
// a date is picked with its calendar button.
#pragma once

#include <QString>

// An empty box gets the date alone ("dd/mm/yyyy"); any other keeps its first
// date and gets a blank and the picked date after it, giving a range.
QString DateRangeAfterPick(const QString &boxText, int picked);
