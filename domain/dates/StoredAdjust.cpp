// The adjustments a row may keep; see StoredAdjust.h.
#include "domain/dates/StoredAdjust.h"

#include "domain/dates/RealDays.h"

namespace days {

// Decides whether a value may be kept as a Hijri adjustment and words the refusal. IsAdjustSetting
// parses texts itself and hands other types to IsStoredAdjust, which accepts no text.
bool IsStoredAdjust(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        // Compared at 64 bits, since narrowing to int first could turn 4294967297 into 1.
        const qlonglong adjust = value.toLongLong();
        return adjust >= MinAdjust && adjust <= MaxAdjust;
    }
    default:
        return false;
    }
}

bool IsAdjustSetting(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return IsStoredAdjust(value);
    bool ok = false;
    // Blanks around the number are allowed; an empty text or "1.5" fails to parse and is refused.
    const int adjust = value.toString().trimmed().toInt(&ok);
    return ok && adjust >= MinAdjust && adjust <= MaxAdjust;
}

QString StoredAdjustRefusal(const QString &table, const QVariant &value, const QString &column)
{
    QString shown = value.toString();
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    // The value and the column go in with one arg call, so a "%5" inside the value stays as text.
    return QStringLiteral("The Hijri adjustment (%5) of %1 is a whole number from %2 to %3: %4 is refused | "
                          "تعديل التاريخ الهجري (%5) في %1 عدد صحيح من %2 إلى %3: القيمة %4 مرفوضة")
        .arg(table)
        .arg(MinAdjust)
        .arg(MaxAdjust)
        .arg(shown, column);
}

} // namespace days
