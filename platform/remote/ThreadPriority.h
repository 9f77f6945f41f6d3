// The scheduling priority of the server's threads. Linux keeps a nice value
// for each thread, and without privileges a thread's can only go up (its
// priority down), never back; a thread it starts inherits it. So only the
// threads of a pool kept for low-priority work are lowered, each once, and
// no such thread starts a thread of another pool.
#pragma once

namespace remote {

// Lowers the calling thread's priority to `nice` (1 to 19) when it is not
// that low already.
void lowerThisThread(int nice);
// Whether the calling thread was lowered.
bool isThisThreadLowered();

} // namespace remote
