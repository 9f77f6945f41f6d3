// The dates of a contract's extension, in the calendar its dates are written
// in: Hijri Integer dates are turned into their days and back, so a Hijri
// contract is extended by Hijri days and never read as a Gregorian one.
// The server's ExtendContract and the screens compute them alike.
#pragma once

struct ExtendedDates
{
    int start = 0, end = 0; // both 0 when a source date is no real day
    bool ok() const { return start > 0 && end > 0; }
};

// The follow-on period of a contract from `start` to `stop` (T+1 to
// T+1+(T-S)), written in the calendar of `stop`.
ExtendedDates ExtendedContractDates(int start, int stop);
