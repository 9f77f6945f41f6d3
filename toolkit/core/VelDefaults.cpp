// The toolkit's process-wide defaults; see VelDefaults.h.
#include "VelDefaults.h"

namespace Vel {

// Supplies fixed day-half words and keyboard layout codes, and shows a time of day from the packed
// integer that TimeToIntTime gives.
QString TimeAmSymbol()
{
    return QStringLiteral("ص");
}

QString TimePmSymbol()
{
    return QStringLiteral("م");
}

QString TimeFormat()
{
    return QStringLiteral("h:m ampm");
}

QString FormatTimeOfDay(DateTimeValue value)
{
    // A value that cannot be decoded arrives as 0 and reads 12:0 with the morning word.
    const int intTime = TimeToIntTime(value);
    const int hour = intTime / 100;
    const int minute = intTime % 100;
    // Hours 0 and 12 leave remainder 0 and show as 12; 23 gives 11.
    const int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3").arg(clockHour).arg(minute).arg(hour < 12 ? TimeAmSymbol() : TimePmSymbol());
}

QString RightToLeftKeyboardLayout()
{
    return QStringLiteral("00000401");
}

QString LeftToRightKeyboardLayout()
{
    return QStringLiteral("00000409");
}

} // namespace Vel
