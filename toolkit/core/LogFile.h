// Appending lines to the program's text logs (the trace log, the Qal and Zep
// log writers, the server's error lines). One process-wide lock orders the
// writes, so lines written from several session threads never mix.
//
// A log never floods the disk: a text longer than MaxTextChars keeps its
// head and says how long it was, and a file that would grow beyond its
// bound (MaxFileBytes unless set) is first moved aside to "<name>.old",
// replacing the one moved there before, and begun anew.
#pragma once

#include <QByteArray>
#include <QString>

namespace LogFile {

constexpr qsizetype MaxTextChars = 4096;
constexpr qsizetype HeadChars = 1024;
constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;

// What a log keeps of `text`: all of it, or when it is longer than
// MaxTextChars its first HeadChars characters and its length.
QString cutText(const QString &text);
// Appends `line` (cut) and CR LF to the file (UTF-8), creating the file when
// it is missing. False, with the reason in `error`, when it cannot be opened
// or written.
bool appendLine(const QString &path, const QString &line, QString *error = nullptr);
// Appends bytes as they are, within the file's bound.
bool appendBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The bound of every log file from now on (tests lower it).
void setMaxFileBytes(qint64 bytes);

} // namespace LogFile
