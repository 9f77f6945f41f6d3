/*
 * Each thread remembers the nice value it last set: after 10, a call with 5 does nothing.
 */
#include "ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace remote {

namespace {

thread_local int lowered = 0;

} // namespace

void lowerThisThread(int nice)
{
    if (nice > lowered && ::setpriority(PRIO_PROCESS, id_t(::gettid()), nice) == 0)
        lowered = nice;
}

bool isThisThreadLowered()
{
    return lowered > 0;
}

} // namespace remote
