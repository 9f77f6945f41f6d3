// Numbers typed into the number edits: "." is the decimal point whatever the
// locale, Arabic-Indic digits count as the same digits, and a sign is a
// leading "-". Pure text rules, used by the edits and testable without them.
#pragma once

#include <QString>
#include <optional>

namespace NumberText {

// The character with Arabic-Indic and Extended Arabic-Indic digits made
// ASCII digits and the Arabic decimal separator made "."; others unchanged.
QChar normalized(QChar c);
QString normalized(const QString &text);

// A whole number within 64 bits ("-12", "٣٤"), blanks around allowed.
std::optional<qint64> toInt64(const QString &text);
// A number with an optional sign and at most one ".", at least one digit.
std::optional<double> toDouble(const QString &text);
// The shortest text of the number with "." (up to 15 significant digits).
QString fromDouble(double value);

} // namespace NumberText
