// Appending lines to the program's text logs (the trace log, the Qal and Zep
// log writers, the server's error lines). One process-wide lock orders the
// writes, so lines written from several session threads never mix.
#pragma once

#include <QString>

namespace LogFile {

// Appends `line` and CR LF to the file (UTF-8), creating the file when it is
// missing. False, with the reason in `error`, when it cannot be opened or written.
bool appendLine(const QString &path, const QString &line, QString *error = nullptr);

} // namespace LogFile
