// The non-visual helpers of the Zep utility unit, which the diagnostics,
// dental-laboratory and e-claims screens call: blank tests, token cutting, a
// choice by flag, text replacement, number to text, Integer date to date
// without calendar conversion, and the Zep log writer with its error-log
// switch. Its boxes and form lookups are the widget layer's.
#pragma once

#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelText.h"

#include <QString>
#include <QVariant>

namespace Zep {

// True when the text is empty after trimming.
bool ZepIsBlank(QStringView text);
bool ZepHasArabicLetters(QStringView text);
// Drops ALL leading separators, then cuts off and returns the characters up to
// the next separator, which stays at the front of `text` (";;a;b" gives "a",
// leaving ";b"). Separators are characters 0..255.
QString ZepNextToken(QString &text, QStringView separators);
QVariant ZepIfThenVar(bool flag, const QVariant &whenTrue, const QVariant &whenFalse);
QString ZepReplaceText(const QString &text, const QString &oldText, const QString &newText,
                       Vel::ReplaceFlags flags = {});
QString ZepIntToStr(int64_t value);
// The Gregorian day year = d / 10000, month = d % 10000 / 100, day = d % 100,
// taken as they are (a Hijri year is not converted); 0 when no such day exists.
Vel::DateTimeValue ZepIntDateToDate(int intDate);

// Appends the text as one line to the program's log file.
bool ZepAppendLog(const QString &text, QString *error = nullptr);
// The Zep error-log switch (off unless a program turns it on).
void SetZepErrorLog(bool on);
bool ZepErrorLog();
// Writes "Exception (" + today's short date + "): " + text when the switch is on;
// the Zep raising error calls it before raising.
void ZepLogException(const QString &text);

} // namespace Zep
