// Today's follow-ups without a window: the list of consultation lines whose
// free follow-up visit is still open, for every doctor or for one. A line
// is marked done by the server (TMoneyService.MarkFollowupDone).
#pragma once

#include <QString>
#include <optional>

// The consultation lines (service group 1) of cash and company invoices whose
// follow-up date is `today` or later and that are not done yet, voided
// invoices' lines included, oldest invoice first (by the real day of its
// date, then its time); only the lines of invoices
// of `doctor` when one is given. `today` is an Integer date of the working
// calendar read with the adjustment of the day `adjust`; a line's follow-up
// date is read in its own calendar with its invoice's adjustment, so the
// follow-ups written before a switch of calendar are due on their real days.
QString FollowupTodaySql(int today, int adjust, std::optional<int> doctor = std::nullopt);
