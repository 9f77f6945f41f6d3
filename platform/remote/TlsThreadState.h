// What OpenSSL keeps for each thread of the server that uses it.
#pragma once

namespace remote {

// OpenSSL keeps state for each thread that uses it (its error queue, its
// random generator) and frees it by itself only as the system ends the
// thread. A Qt thread is counted finished (QThread::wait returns) before
// that, so the process may begin to end first: OpenSSL's own clean-up at
// exit then no longer frees it, and it is lost. Called on a thread before
// it uses OpenSSL, this has the thread free that state as it finishes,
// before anyone waiting for it goes on (QThread::finished, emitted on the
// thread itself). The main thread's is freed by OpenSSL's clean-up at exit.
// Cheap after the first call on a thread.
void freeTlsStateWithThread();

} // namespace remote
