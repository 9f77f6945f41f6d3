// Small text helpers of the screens: building SQL filter conditions from
// what the user typed (only numbers ever reach the SQL text), cleaning a
// phone number, and number and flag texts.
#pragma once

#include <QString>
#include <optional>

// Appends "(condition)" to the filter, behind " And " (andFlag) or " Or "
// when the filter already holds something; a blank condition adds nothing.
void AddCondition(const QString &condition, QString &filter, bool andFlag);

// The condition of a list of numbers and ranges typed by the user ("1-5,9"
// or "2-4 6"), items separated by blanks or commas: "(field = n)" per number
// and "(field Between a And b)" per range, joined by " Or ". A blank list
// shows "No numbers." and aborts silently; an item that is not a whole number
// or a range of two shows why and aborts silently, so no typed text other
// than digits reaches the SQL.
QString NumberListFilter(const QString &list, const QString &field);
// The same condition without a window: nullopt for a list with an item that
// is neither a number nor a range of two (*badItem takes it); a blank list
// gives the empty text.
std::optional<QString> NumberListCondition(const QString &list, const QString &field, QString *badItem = nullptr);

// Trims the text, closes up runs of blanks to one and keeps only blanks,
// "+", "-" and the digits 0 to 9.
void KeepPhoneChars(QString &text);

// True when the text is a whole number written exactly as the number's own
// decimal text (no leading zero, plus sign or blank).
bool IsIntegerText(const QString &text);

// The decimal text of the value, left-padded with "0" to the width (taken
// modulo 16).
QString IntToStrZeroPad(int width, qint64 value);

// "1" or "0".
QString BoolToDigit(bool value);
