// The age the laboratory and radiology prints show: the whole months from a
// birth date (an Integer date of either calendar) to today, a month counted
// as 30.4375 days, in words of the interface language: 1 "One month", 2 "Two
// Months", 3 to 10 and 11 or 12 the number and "Months", any other count the
// years, a comma, the months left and "Year" ("2,6Year" for 30 months, no
// blanks). The Arabic words are those of the visit sheet's age.
#pragma once

#include <QDate>
#include <QString>

// The words of an age of `months` whole months.
QString AgeWords(int months, bool arabic);
// The age text of a birth date at `today`; empty for a birth date of 0 or
// one that is no real day.
QString AgeText(int birthIntDate, QDate today, bool arabic);
