// The client's date and time helpers.
#include "common/ClientDates.h"

#include "toolkit/core/CoreNotice.h"
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelDefaults.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/core/VelText.h"

#include <QRegularExpression>

#include <limits>

namespace {

const QString DateSeparators = QStringLiteral(" -./:\\");

// The width is a minimum: 7 becomes "07" at width 2, while a longer number is kept whole.
QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The English short week-day names of the long date text, Saturday first.
QString englishWeekDay(int position)
{
    static const char *const names[] = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};
    // A position outside 1 to 7 gives an empty name instead of reading past the table.
    return position >= 1 && position <= 7 ? QString::fromLatin1(names[position - 1]) : QString();
}

// The English text must not be empty, since ok() tests errorE alone. Both dates keep their default
// 0.
DateRange refusedRange(const char *english, const QString &arabic)
{
    DateRange range;
    range.errorE = QString::fromLatin1(english);
    range.errorA = arabic;
    return range;
}

} // namespace

int TodayIntDate(const WorkingCalendar &calendar, QDate today)
{
    if (!calendar.UseHijri)
        return Vel::QDateToIntDate(today);
    // The shift is made on the real day before it is converted, so it crosses month ends
    // correctly: -1 on 1 March 2023 converts 28 February, where arithmetic on the Integer date
    // would give 20230300.
    return SwapIntDateCalendar(Vel::QDateToIntDate(today.addDays(calendar.iHijriAdjust)));
}

int ParseIntDate(QStringView text)
{
    QString rest = text.toString();
    // Each NextToken call cuts its part off `rest`, so the three calls must stay separate
    // statements in the order day, month, year. "5/3/2024" gives 2024 * 10000 + 3 * 100 + 5 =
    // 20240305.
    const int64_t day = Vel::StrToIntZero(Vel::NextToken(rest, DateSeparators));
    const int64_t month = Vel::StrToIntZero(Vel::NextToken(rest, DateSeparators));
    const int64_t year = Vel::StrToIntZero(Vel::NextToken(rest, DateSeparators));
    // Computed in 64 bits because a typed year can overflow an int: year 300000 alone gives
    // 3000000000, which the check below turns into 0.
    const int64_t date = year * 10000 + month * 100 + day;
    if (date < std::numeric_limits<int>::min() || date > std::numeric_limits<int>::max())
        return 0;
    return int(date);
}

void GregorianToHijriParts(int16_t &day, int16_t &month, int16_t &year)
{
    // The toolkit converts int references in place, so the 16-bit parts go through int copies and
    // back.
    int d = day, m = month, y = year;
    Vel::GregorianToHijri(d, m, y);
    day = int16_t(d);
    month = int16_t(m);
    year = int16_t(y);
}

void HijriToGregorianParts(int16_t &day, int16_t &month, int16_t &year)
{
    int d = day, m = month, y = year;
    Vel::HijriToGregorian(d, m, y);
    day = int16_t(d);
    month = int16_t(m);
    year = int16_t(y);
}

double AnyIntDateToDate(int intDate)
{
    if (Vel::IsHijriIntDate(intDate))
        return Vel::IntDateToDate(SwapIntDateCalendar(intDate));
    return Vel::IntDateToDate(intDate);
}

int SwapIntDateCalendar(int intDate)
{
    if (Vel::IsHijriIntDate(intDate)) {
        int year = 0, month = 0, day = 0;
        Vel::SplitIntDate(intDate, year, month, day);
        // QDate's validity check knows Gregorian days only, so the Hijri parts are checked by
        // range, 30 being the longest Hijri month. The converted day is checked again below.
        if (month < 1 || month > 12 || day < 1 || day > 30)
            return 0;
        const int gregorian = Vel::SwapCalendar(intDate);
        return Vel::IntDateToQDate(gregorian).isValid() ? gregorian : 0;
    }
    // A date such as 20230230 stops here and is not converted.
    if (!Vel::IntDateToQDate(intDate).isValid())
        return 0;
    return Vel::SwapCalendar(intDate);
}

QString LongDateText(int intDate, int shiftDays, bool withTime, const WorkingCalendar &calendar, bool arabic)
{
    if (!calendar.UseHijri)
        return Vel::IntDateToLongText(intDate, arabic);
    const double day = AnyIntDateToDate(intDate);
    // Takes back the shift that TodayIntDate adds. With a shift of 1, a Sunday is stored as the
    // Hijri date of Monday; one day less gives Sunday again.
    const double x = day - shiftDays;
    QString weekDay;
    // Without a real day the week day stays empty, and the text then begins with a blank.
    if (day > 0) {
        const int position = Vel::WeekDayPosition(Vel::DateToIntDate(x));
        weekDay = arabic ? Vel::WeekDayName(position, true) : englishWeekDay(position);
    }
    // The parts come from the date as written, not from the shifted day: 14450917 gives month 917
    // / 100 = 9, day 17 and year 1445.
    const int month = intDate % 10000 / 100;
    const QString monthName =
        Vel::IsHijriIntDate(intDate) ? Vel::HijriMonthName(month, arabic) : Vel::GregorianMonthName(month, arabic);
    QString text = QStringLiteral("%1 %2 %3 %4").arg(weekDay).arg(intDate % 100).arg(monthName).arg(intDate / 10000);
    if (withTime)
        text += QStringLiteral(" (") + Vel::FormatTimeOfDay(x) + QLatin1Char(')');
    return text;
}

QString IntDateToSlashText(int intDate)
{
    return pad(intDate % 100, 2) + QLatin1Char('/') + pad(intDate % 10000 / 100, 2) + QLatin1Char('/')
           + pad(intDate / 10000, 4);
}

QString IntDateToDashText(int intDate)
{
    return pad(intDate % 100, 2) + QLatin1Char('-') + pad(intDate % 10000 / 100, 2) + QLatin1Char('-')
           + pad(intDate / 10000, 4);
}

QString IntDateToISOText(int intDate)
{
    return pad(intDate / 10000, 4) + QLatin1Char('-') + pad(intDate % 10000 / 100, 2) + QLatin1Char('-')
           + pad(intDate % 100, 2);
}

QString IntTimeToText(int intTime, const WorkingCalendar &calendar)
{
    // Midnight is itself the time value 0, so it is accepted by a test of its own; other times
    // count as valid only with a value above 0.
    const bool valid = Vel::IntTimeToTime(intTime) > 0 || intTime == 0;
    const int hour = valid ? intTime / 100 : 0;
    const int minute = valid ? intTime % 100 : 0;
    if (!calendar.TimeAM_PM)
        return QStringLiteral("%1:%2").arg(hour).arg(pad(minute, 2));
    // Hours 0 and 12 both show as 12, and 15 shows as 3. The morning or afternoon word is chosen
    // from the 24-hour value, which still tells them apart.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(pad(minute, 2))
        .arg(hour < 12 ? Vel::TimeAmSymbol() : Vel::TimePmSymbol());
}

QString MinutesToTimeText(int minutes, bool twelveHour, const WorkingCalendar &calendar, bool arabic)
{
    // Midnight itself, 0 minutes, also gives the empty text.
    if (minutes <= 0)
        return {};
    int hour = minutes / 60;
    QString suffix;
    // The suffix is chosen before the hour is reduced below. For 795 minutes, hour 13 gives "p"
    // and then becomes 1: "01:15p".
    if (twelveHour && calendar.TimeAM_PM) {
        if (arabic)
            suffix = hour > 11 ? Vel::TimePmSymbol() : Vel::TimeAmSymbol();
        else
            suffix = hour > 11 ? QStringLiteral("p") : QStringLiteral("a");
    }
    if (twelveHour && hour > 12)
        hour -= 12;
    return pad(hour, 2) + QLatin1Char(':') + pad(minutes % 60, 2) + suffix;
}

QString MinutesToTimeTextBySetting(int minutes, bool twelveHour, const WorkingCalendar &calendar, bool arabic)
{
    // With TimeAM_PM off this keeps the 24-hour clock: 795 gives "13:15", where MinutesToTimeText
    // with twelveHour would give "01:15" without a suffix.
    return MinutesToTimeText(minutes, twelveHour && calendar.TimeAM_PM, calendar, arabic);
}

DateRange ParseDateRange(QStringView text)
{
    if (Vel::IsBlank(text))
        return refusedRange("No date(s) enetered.", QStringLiteral("لم يتم إدخال التاريخ."));
    QString rest = text.toString().trimmed();
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    rest.replace(blanks, QStringLiteral(" "));
    // Only blanks separate dates here. "1 2 2024" counts as three parts and is refused, although
    // ParseIntDate alone would read it as one date.
    const int count = Vel::TokenCount(rest, u" ");
    if (count != 1 && count != 2)
        return refusedRange(
            "Incorrect date range. You can only enter one date or two dates separated by blank space.",
            QStringLiteral("مجال التاريخ غير صحيح. يمكن فقط كتابة تاريخ واحد أو تاريخين يفصل بينهما مسافة."));
    DateRange range;
    range.single = count == 1;
    // `from` must be read before `to`, because NextToken removes the first date from `rest`.
    range.from = ParseIntDate(Vel::NextToken(rest, u" "));
    range.to = range.single ? range.from : ParseIntDate(Vel::NextToken(rest, u" "));
    return range;
}

DateFilter DateRangeFilter(QStringView text, const QString &field)
{
    const DateRange range = ParseDateRange(text);
    // The condition stays empty on refusal, so callers must test ok() before they put it into a
    // statement.
    if (!range.ok())
        return DateFilter{{}, range.errorE, range.errorA};
    // The condition takes up only the integers from ParseIntDate, none of the typed text:
    // "5/3/2024" ends in " = 20240305".
    if (range.single)
        return DateFilter{field + QStringLiteral(" = ") + QString::number(range.from), {}, {}};
    return DateFilter{field + QStringLiteral(" Between ") + QString::number(range.from) + QStringLiteral(" And ")
                          + QString::number(range.to),
                      {},
                      {}};
}

DateRange ParseDateRangeOrAbort(QStringView text)
{
    const DateRange range = ParseDateRange(text);
    if (!range.ok())
        CoreNotice::errorAbort(Vel::LangText(range.errorA, range.errorE), CoreNotice::Style::Vel);
    return range;
}

QString DateRangeFilterOrAbort(QStringView text, const QString &field)
{
    const DateFilter filter = DateRangeFilter(text, field);
    if (!filter.ok())
        CoreNotice::errorAbort(Vel::LangText(filter.errorA, filter.errorE), CoreNotice::Style::Vel);
    return filter.condition;
}
