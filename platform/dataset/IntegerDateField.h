// A date kept as the integer YYYYMMDD. A year from 1300 to 1500 marks a
// Hijri date, from 1900 to 2100 a Gregorian one. The text is the working
// calendar's one form of a date, day/month/year zero-padded ("05/03/2024"),
// in the calendar the date is kept in; typed text may use "-", ".", "/", ":"
// or "\" between the parts.
#pragma once

#include "IntegerField.h"

#include <functional>

class IntegerDateField : public IntegerField
{
public:
    explicit IntegerDateField(const QString &name);

    QString stringRule() const override;
    // Empty text clears the field; other text must be a valid date, else
    // DatabaseError "Invalid date value." or "Invalid Hijri date.".
    void SetAsString(const QString &text) override;
    // The Gregorian date of the value (Hijri dates through the installed
    // converter); invalid when Null or when no converter is installed.
    QDateTime AsDateTime() const override;
    void SetAsDateTime(const QDateTime &value) override;
    bool IsValidChar(QChar c) const override;

    // Parses a typed date into YYYYMMDD; raises DatabaseError "Invalid date
    // value." (a Hijri day beyond its month: "Invalid Hijri date.").
    static int parseText(const QString &text);
    // "dd/mm/yyyy".
    static QString textOfValue(int value);
    static bool isSeparator(QChar c);
    // The Hijri calendar's rule for a real day (the month's length); without
    // one a Hijri day up to 30 is taken.
    static void setHijriDayCheck(std::function<bool(int year, int month, int day)> isRealDay);
    // The toolkit's Hijri calendar, for reading Hijri dates as date-times.
    static void setHijriToGregorian(std::function<QDate(int year, int month, int day)> convert);

protected:
    QString textOf(bool display) const override;
    // A control that writes an empty text shows "Incorrect number." and
    // leaves the field Null.
    void setTextRule(const QString &text) override;
};
