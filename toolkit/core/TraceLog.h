// The indented trace log: lines appended to the program's log file, each put
// behind as many blanks as the current indent. TraceIn writes a line and
// indents the following ones by 4; TraceOut takes the 4 back. The indent is
// process-wide; writes from several threads are safe (see LogFile.h).
#pragma once

#include <QString>

namespace Vel {

// Writes `text` (when not empty), then adds 4 to the indent.
void TraceIn(const QString &text = {});
// Subtracts 4 from the indent, never below 0.
void TraceOut();
// Appends one line to LogFileName(): the indent's blanks, then the text.
// False, with the reason in `error`, when the file cannot be written (the
// line is then lost).
bool TraceWrite(const QString &text, QString *error = nullptr);
// The number of blanks put before each trace line.
int TraceIndent();

} // namespace Vel
