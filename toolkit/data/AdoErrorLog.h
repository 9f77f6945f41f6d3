// The server's daily statement-error log: one file per day in the program's home
// folder, named like the program followed by the date as YYYYMMDD and ".log"
// ("HalvoranSvr20261212.log"). Each failed lookup, script or record set of the
// data layer appends the message and the statement, with no time stamp.
#pragma once

#include <QDate>
#include <QString>

// Path of the log file for `day` in the program's home folder.
QString AdoErrorLogFile(const QDate &day);

// Appends `text` and a line break to today's file, creating it when missing,
// cut and bounded as every log (LogFile.h). Safe to call from several
// threads; a file that cannot be written is skipped.
void WriteAdoErrorLog(const QString &text);
