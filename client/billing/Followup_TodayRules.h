// Today's follow-ups without a window: the list of consultation lines whose
// free follow-up visit is still open, for every doctor or for one. A line
// is marked done by the server (TMoneyService.MarkFollowupDone).
#pragma once

#include <QString>
#include <optional>

// The consultation lines (service group 1) of cash and company invoices whose
// follow-up date is `today` or later and that are not done yet, voided
// invoices' lines included, oldest invoice first; only the lines of invoices
// of `doctor` when one is given. `today` is an Integer date of the working
// calendar, as the invoices store their follow-up dates.
QString FollowupTodaySql(int today, std::optional<int> doctor = std::nullopt);
