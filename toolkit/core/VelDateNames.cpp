// The three name tables and the long date text.
#include "VelDateNames.h"

#include "HijriCalendar.h"
#include "VelDates.h"
#include "VelLanguage.h"

#include <array>

namespace {

// Supplies week-day and month names in two languages and joins them into a long date text. The
// three name functions share pick, which turns a position counted from 1 into a table row.
// IntDateToLongText splits the date, chooses the month table by calendar and takes the week day
// from the Gregorian date, so a Hijri date goes through SwapCalendar first.
struct NamePair
{
    const char16_t *english;
    const char16_t *arabic;
};

// The row order is tied to the arithmetic in WeekDayPosition; change one and the other must
// follow.
const std::array<NamePair, 7> weekDays{{
    {u"Sat.", u"السبت"},
    {u"Sun.", u"الأحد"},
    {u"Mon.", u"الإثنين"},
    {u"Tue.", u"الثلاثاء"},
    {u"Wed.", u"الأربعاء"},
    {u"Thu.", u"الخميس"},
    {u"Fri.", u"الجمعة"},
}};

const std::array<NamePair, 12> gregorianMonths{{
    {u"January", u"يناير"},
    {u"February", u"فبراير"},
    {u"March", u"مارس"},
    {u"April", u"أبريل"},
    {u"May", u"مايو"},
    {u"June", u"يونيو"},
    {u"July", u"يوليو"},
    {u"August", u"أغسطس"},
    {u"September", u"سبتمبر"},
    {u"October", u"أكتوبر"},
    {u"November", u"نوفمبر"},
    {u"December", u"ديسمبر"},
}};

const std::array<NamePair, 12> hijriMonths{{
    {u"Muharram", u"محرم"},
    {u"Safar", u"صفر"},
    {u"Rabei 1st", u"ربيع أول"},
    {u"Rabei 2nd", u"ربيع ثان"},
    {u"Jumada 1st", u"جماد أول"},
    {u"Jumada 2nd", u"جماد ثان"},
    {u"Rajab", u"رجب"},
    {u"Sha'ban", u"شعبان"},
    {u"Ramadan", u"رمضان"},
    {u"Shawwal", u"شوال"},
    {u"Dul-Quida", u"ذوالقعدة"},
    {u"Dul-Hija", u"ذوالحجة"},
}};

template <size_t N>
QString pick(const std::array<NamePair, N> &table, int position, bool arabic)
{
    // Checked while still signed: position 0 would wrap to a huge index in the cast below.
    if (position < 1 || position > int(N))
        return {};
    const NamePair &pair = table[size_t(position - 1)];
    return QString::fromUtf16(arabic ? pair.arabic : pair.english);
}

} // namespace

namespace Vel {

QString WeekDayName(int position, bool arabic)
{
    return pick(weekDays, position, arabic);
}

QString GregorianMonthName(int month, bool arabic)
{
    return pick(gregorianMonths, month, arabic);
}

QString HijriMonthName(int month, bool arabic)
{
    return pick(hijriMonths, month, arabic);
}

// 1 January 2020 is a Wednesday, 3 in QDate, and gives (3 + 1) % 7 + 1 = 5, the fifth row.
// Saturday, 6, wraps to 1.
int WeekDayPosition(int gregorianIntDate)
{
    const QDate date = IntDateToQDate(gregorianIntDate);
    // Position 0 lies outside the table, so pick answers an empty name for it.
    if (!date.isValid())
        return 0;
    // QDate counts Monday = 1 ... Sunday = 7; the table starts on Saturday.
    return (date.dayOfWeek() + 1) % 7 + 1;
}

QString IntDateToLongText(int intDate, bool arabic)
{
    int year = 0, month = 0, day = 0;
    SplitIntDate(intDate, year, month, day);
    const bool hijri = IsHijriIntDate(intDate);
    const QString monthName = hijri ? HijriMonthName(month, arabic) : GregorianMonthName(month, arabic);
    const int weekDay = WeekDayPosition(hijri ? SwapCalendar(intDate) : intDate);
    // The blanks are added even around an empty name, so a text without a week day starts with a
    // blank.
    return WeekDayName(weekDay, arabic) + u' ' + QString::number(day) + u' ' + monthName + QStringLiteral(", ")
           + QString::number(year);
}

QString IntDateToLongText(int intDate)
{
    return IntDateToLongText(intDate, AppRightToLeft());
}

} // namespace Vel
