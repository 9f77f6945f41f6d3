// The non-visual routines of the Qal utility unit: Base64 of texts whose
// characters are single bytes, the Arabic-letter test that picks the language
// of a system box, the blank test, and the log-line writer with its error-log
// switch (off unless a program turns it on). The boxes themselves are the
// widget layer's.
#pragma once

#include "toolkit/core/TextResult.h"

#include <QString>

namespace Qal {

// RFC 4648 Base64 (standard alphabet, "=" fill, no line breaks) of the text's
// characters taken as one byte each. A character above 255 is refused.
TextResult Base64Encode(QStringView text);
// Decodes Base64, one character per byte. A length that is not a multiple of 4
// fails with "Base64: Incorrect string format"; a character outside the
// alphabet counts as "/".
TextResult Base64Decode(QStringView text);

// True when the text holds an Arabic letter: U+0621..U+063A, U+0640..U+064A or
// U+00D7 (the letters of the Windows-1256 code page).
bool HasArabicLetters(QStringView text);
// True when nothing is left after trimming blanks and control characters.
bool QalIsBlank(QStringView text);

// Appends the text as one line to the program's log file (ProgramPaths.h).
bool QalAppendLog(const QString &text, QString *error = nullptr);

// The error-log switch: while on, every Qal error box also writes a log line.
void SetQalErrorLog(bool on);
bool QalErrorLog();
// Writes "Error (" + today's short date + "): " + text when the switch is on;
// the Qal error box calls it before showing.
void QalLogError(const QString &text);

} // namespace Qal
