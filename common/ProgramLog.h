// The program's own log lines and its Temp folder, as both programs use them:
// AppendLog writes a whole line, built by the caller, to "<Program>.LOG" in the
// program's home folder; ClearTempFolder empties the "Temp" folder there at
// start. The server's lines (program HalvoranSvr) begin with the local time
// and the user whose call wrote them: "[2025-03-10 10:30:00] [Admin] ", with
// "[-]" for a line written outside a user's call.
#pragma once

#include <QString>

// Appends `line` and a line break to the program's log file, creating it when
// missing. False, with the reason in *error, when the file cannot be written.
bool AppendLog(const QString &line, QString *error = nullptr);

// Creates "<home>/Temp" when missing and deletes every file and file link in
// it; sub-folders stay. Errors are passed over.
void ClearTempFolder();
