// The trace log; see TraceLog.h.
#include "TraceLog.h"

#include "LogFile.h"
#include "ProgramPaths.h"

#include <atomic>

namespace {

// Appends text to the log file behind an atomic indent that TraceIn raises, TraceOut lowers and
// TraceWrite reads.
std::atomic<int> indent{0};

} // namespace

namespace Vel {

void TraceIn(const QString &text)
{
    if (!text.isEmpty())
        TraceWrite(text);
    indent.fetch_add(4);
}

void TraceOut()
{
    int current = indent.load();
    // A failed exchange reloads the current value, so the floor of 0 is worked out afresh when
    // another thread changed the indent.
    while (!indent.compare_exchange_weak(current, current > 4 ? current - 4 : 0)) {
    }
}

bool TraceWrite(const QString &text, QString *error)
{
    const int blanks = indent.load();
    return LogFile::appendLine(LogFileName(), QString(blanks > 0 ? blanks : 0, u' ') + text, error);
}

int TraceIndent()
{
    return indent.load();
}

} // namespace Vel
