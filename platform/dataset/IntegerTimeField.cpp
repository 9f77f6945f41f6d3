/*
 * Turns clock times, typed as text or given as date-times, into the integer hour × 100 + minute
 * and back. SetAsString makes dots into colons, so 9.05 reads like 9:05, then splits 24-hour text
 * into plain integers or gives twelve-hour text to parseTime, and checks the range before storing.
 * Text from a control passes through setTextRule, which tries parseTime before handing it on to
 * SetAsString. The m_format24 flag steers reading, display and the accepted keys alike.
 */
#include "IntegerTimeField.h"

#include "ClientDataSet.h"
#include "ControlErrorBox.h"
#include "DatabaseError.h"

namespace {

const QDate PlatformEpoch(1899, 12, 30);

[[noreturn]] void invalidTime()
{
    raiseDatabaseError(QStringLiteral("Invalid Time value."), QStringLiteral("قيمة الوقت غير صحيحة."));
}

// An empty piece raises too, rather than counting as zero.
int toNumber(const QString &piece)
{
    bool ok = false;
    const int n = piece.trimmed().toInt(&ok);
    if (!ok)
        raiseDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(piece),
                           QStringLiteral("'%1' ليست قيمة عددية صحيحة").arg(piece));
    return n;
}

enum class Designator { None, Am, Pm };

// Splits a trailing am/pm word off the text.
Designator takeDesignator(QString &text)
{
    static const struct
    {
        const char16_t *word;
        Designator d;
    } words[] = {{u"am", Designator::Am}, {u"pm", Designator::Pm}, {u"a", Designator::Am},
                 {u"p", Designator::Pm},  {u"ص", Designator::Am},  {u"م", Designator::Pm}};
    for (const auto &w : words) {
        const QString word = QString::fromUtf16(w.word);
        if (text.endsWith(word, Qt::CaseInsensitive)) {
            text.chop(word.size());
            text = text.trimmed();
            return w.d;
        }
    }
    return Designator::None;
}

} // namespace

IntegerTimeField::IntegerTimeField(const QString &name)
    : SmallintField(name, FieldType::IntegerTime, StorageKind::Int32, -32768, 32767)
{
    SetAlignment(TextAlignment::LeftJustify);
}

std::optional<int> IntegerTimeField::parseTime(const QString &input)
{
    QString text = input.trimmed();
    const Designator designator = takeDesignator(text);
    const QStringList parts = text.split(u':');
    // A lone "pm" is empty once its designator is taken off, so it is unreadable.
    if (text.isEmpty() || parts.size() > 3)
        return std::nullopt;
    // Missing minutes and seconds stay 0, so "9" reads as 900.
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        bool ok = !p.isEmpty() && p.size() <= 2;
        for (QChar c : p)
            ok = ok && c >= u'0' && c <= u'9';
        if (!ok)
            return std::nullopt;
        values[i] = p.toInt();
    }
    int hour = values[0];
    // A designator needs a dial hour: "13 pm" is refused, "9:05 pm" gives 2105, and 12 stays noon
    // with pm but becomes 0 with am.
    if (designator != Designator::None) {
        if (hour > 12)
            return std::nullopt;
        if (designator == Designator::Pm && hour < 12)
            hour += 12;
        if (designator == Designator::Am && hour == 12)
            hour = 0;
    }
    if (hour > 23 || values[1] > 59 || values[2] > 59)
        return std::nullopt;
    // Seconds are range-checked above but not kept.
    return hour * 100 + values[1];
}

QString IntegerTimeField::textOfValue(int value, bool format24)
{
    const int hour = value / 100, minute = value % 100;
    if (format24)
        return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
    // Hours 0 and 12 both read 12 on the dial: 0 shows as 12:00 am, 1305 as 01:05 pm.
    const int dial = hour % 12 == 0 ? 12 : hour % 12;
    const bool pm = hour >= 12 && hour <= 23;
    const QString suffix = DatabaseError::arabicMessages() ? (pm ? QStringLiteral(" م") : QStringLiteral(" ص"))
                                                           : (pm ? QStringLiteral(" pm") : QStringLiteral(" am"));
    return QStringLiteral("%1:%2").arg(dial, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0')) + suffix;
}

QString IntegerTimeField::stringRule() const
{
    return IsNull() ? QString() : textOfValue(AsInteger(), m_format24);
}

// Display and edit text are the same, so the flag is ignored.
QString IntegerTimeField::textOf(bool) const
{
    return stringRule();
}

void IntegerTimeField::SetAsString(const QString &text)
{
    if (text.isEmpty()) {
        Clear();
        return;
    }
    int hour = 0, minute = 0;
    if (m_format24) {
        const QStringList pieces = QString(text).replace(u'.', u':').split(u':', Qt::SkipEmptyParts);
        hour = toNumber(pieces.value(0));
        minute = toNumber(pieces.value(1));
    } else {
        const auto parsed = parseTime(QString(text).replace(u'.', u':'));
        if (!parsed)
            invalidTime();
        hour = *parsed / 100;
        minute = *parsed % 100;
    }
    // The 24-hour branch arrives here unchecked, so 25:00 or a negative hour is stopped here;
    // parseTime has already limited its own result.
    if (hour < 0 || hour > 23 || minute < 0 || minute >= 60)
        invalidTime();
    SetAsInteger(hour * 100 + minute);
}

void IntegerTimeField::setTextRule(const QString &input)
{
    // parseTime splits on colons alone, so the dots must be replaced before the test.
    const QString text = QString(input).replace(u'.', u':');
    if (!parseTime(text)) {
        ControlErrorBox::show(QStringLiteral("Incorrect number."), QStringLiteral("الرقم غير صحيح."));
        Clear();
        return;
    }
    SetAsString(text);
}

QDateTime IntegerTimeField::AsDateTime() const
{
    if (IsNull())
        return QDateTime();
    const int v = AsInteger();
    return QDateTime(PlatformEpoch, QTime(v / 100, v % 100));
}

// The day and the seconds are dropped: 13:45:59 on any date stores 1345. An invalid date-time
// leaves the field Null.
void IntegerTimeField::SetAsDateTime(const QDateTime &value)
{
    if (!value.isValid())
        Clear();
    else
        SetAsInteger(value.time().hour() * 100 + value.time().minute());
}

bool IntegerTimeField::IsValidChar(QChar c) const
{
    if (c == u'.' || c == u':' || (c >= u'0' && c <= u'9'))
        return true;
    if (m_format24)
        return false;
    // The letters follow the interface language, as the suffix in textOfValue does. A blank is not
    // accepted, and parseTime reads "9pm" without one.
    if (DatabaseError::arabicMessages())
        return c == u'ص' || c == u'م';
    return QStringLiteral("AMPamp").contains(c);
}
