// Small text and number helpers of the toolkit: "|"-separated token texts,
// Boolean texts, blank tests, forgiving number conversion, zero-padded
// numbers, text replacement and colour shading. They keep no state and never
// throw for their input.
#pragma once

#include "toolkit/core/TextResult.h"

#include <QString>
#include <functional>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace Vel {

// "TRUE" or "FALSE" for a Boolean variant, else the variant's own text form.
QString VarToText(const QVariant &value);
// True when the text equals "TRUE" without regard to case.
bool TextIsTrue(QStringView text);
// `whenTrue` when the flag is set, else `whenFalse`.
QVariant IfThenVar(bool flag, const QVariant &whenTrue, const QVariant &whenFalse);

// Separator sets hold characters 0..255; a character above 255 never separates.
bool IsSeparator(QChar c, QStringView separators);
// Number of maximal runs of characters that are not separators ("a,,b" holds 2).
int TokenCount(QStringView text, QStringView separators);
// Cuts the next token off the front of `text`: drops one leading separator,
// then takes the characters up to the next separator, which stays in `text`.
// "a|b" gives "a" and leaves "|b"; two separators in a row give an empty token.
QString NextToken(QString &text, QStringView separators);
// NextToken read as a whole number (0 when it is not one).
int NextTokenInt(QString &text, QStringView separators);
// NextToken compared with "TRUE" without regard to case.
bool NextTokenBool(QString &text, QStringView separators);

// Decimal text of `value`; when `width` is above 0 zeros go in front up to
// width mod 16 digits. A longer number is never cut.
QString IntToStrPad(int width, int64_t value);
// True when nothing but blanks and control characters is left after trimming.
bool IsBlank(QStringView text);
// The text as a 32-bit whole number (blanks around it allowed), 0 when it is not one.
int StrToIntZero(QStringView text);
// The text as a floating-point number in the current locale's format, 0 when it is not one.
double StrToFloatZero(QStringView text);

struct ReplaceFlags
{
    bool replaceAll = false;
    bool ignoreCase = false;
};
// The first occurrence of `pattern` (every one with replaceAll) replaced by
// `value`. An empty pattern leaves the text as it is.
QString ReplaceText(const QString &text, const QString &pattern, const QString &value, ReplaceFlags flags = {});
// ReplaceText for each pattern in order, pattern i by value i. Differing counts
// fail with "Replace: number of patterns doesn't match number of data elements.".
TextResult Replace(const QString &text, const QStringList &patterns, const QStringList &values,
                   ReplaceFlags flags = {});

// Adds `amount` to each of the three colour channels, clamping each to 0..255.
// The channel order does not matter (a Windows number 0x00BBGGRR or 0xRRGGBB).
// A system colour (0xFF0000nn or 0x800000nn, nn its index) is first resolved
// to the Windows number of the colour it stands for.
uint32_t ShiftColor(uint32_t color, int amount);

// Whether the number names a system colour, and the Windows number it stands
// for: through the resolver the widget layer installs (the application's
// palette), else the standard Windows colours. Other numbers are answered as
// they are.
bool IsSystemColor(uint32_t color);
uint32_t ResolveSystemColor(uint32_t color);
// Installs the resolver (index of the system colour to its Windows number);
// an empty function goes back to the standard colours.
void SetSystemColorResolver(std::function<uint32_t(int index)> resolver);

} // namespace Vel
