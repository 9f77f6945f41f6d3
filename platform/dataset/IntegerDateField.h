// A date kept as the integer YYYYMMDD. A year from 1300 to 1500 marks a
// Hijri date, from 1900 to 2100 a Gregorian one. The text is day-month-year
// without leading zeros ("5-3-2024"); typed text may use "-", ".", "/", ":"
// or "\" between the parts.
#pragma once

#include "IntegerField.h"

#include <functional>

class IntegerDateField : public IntegerField
{
public:
    explicit IntegerDateField(const QString &name);

    QString AsString() const override;
    // Empty text clears the field; other text must be a valid date, else
    // DatabaseError "Invalid date value." or "Invalid Hijri date.".
    void SetAsString(const QString &text) override;
    // The Gregorian date of the value (Hijri dates through the installed
    // converter); invalid when Null or when no converter is installed.
    QDateTime AsDateTime() const override;
    void SetAsDateTime(const QDateTime &value) override;
    bool IsValidChar(QChar c) const override;

    // Parses a typed date into YYYYMMDD; raises DatabaseError.
    static int parseText(const QString &text);
    static QString textOfValue(int value);
    // The toolkit's Hijri calendar, for reading Hijri dates as date-times.
    static void setHijriToGregorian(std::function<QDate(int year, int month, int day)> convert);

protected:
    QString textOf(bool display) const override;
    // A control that writes an empty text shows "Incorrect number." and
    // leaves the field Null.
    void setTextRule(const QString &text) override;
};
