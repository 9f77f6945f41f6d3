// Starting another program: the file is started directly (no shell), with the
// parameters split into arguments as a command line is.
#pragma once

#include <QString>

namespace Vel {

// Starts `program` with `parameters`. With `wait` set, waits without time limit
// and answers the program's exit code; -1 when it cannot be started, when it
// crashed, and at once when not waiting.
int RunAndWait(const QString &program, const QString &parameters, bool wait);

} // namespace Vel
