// The silent abort: thrown after an error box has told the user what went wrong,
// it ends the current operation without a further message. Before-events of
// datasets treat it as "cancel this operation"; the screens' one guard catches
// it at every slot and event boundary.
#pragma once

#include <exception>

class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Ends the current operation silently.
[[noreturn]] inline void Abort()
{
    throw SilentAbort();
}
