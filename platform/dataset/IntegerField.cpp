/*
 * Implements whole-number fields of several widths on one class: the subclasses at the end supply
 * only a type, a storage kind and a range. Values coming in pass through toStored, which enforces
 * the range. The look changes how a number is typed and shown, as a date or a time, while the
 * stored value stays an integer.
 */
#include "IntegerField.h"

#include "ClientDataSet.h"
#include "DatabaseError.h"
#include "IntegerDateField.h"
#include "IntegerTimeField.h"
#include "NumberFormat.h"

#include <QRegularExpression>
#include <limits>

IntegerField::IntegerField(const QString &name)
    : IntegerField(name, FieldType::Integer, StorageKind::Int32, std::numeric_limits<int32_t>::min(),
                   std::numeric_limits<int32_t>::max())
{}

// For Int32 storage the range must lie within 32 bits, because toStored relies on it when it
// narrows the number.
IntegerField::IntegerField(const QString &name, FieldType type, StorageKind storage, qint64 min, qint64 max)
    : Field(name, type, storage), m_min(min), m_max(max)
{
    SetAlignment(TextAlignment::RightJustify);
}

int IntegerField::integerRule() const
{
    return DataSet() ? int(DataSet()->storedInteger(*this)) : 0;
}

qint64 IntegerField::largeIntRule() const
{
    return DataSet() ? DataSet()->storedInteger(*this) : 0;
}

// Uses AsLargeInt because a value above 2147483647 does not fit in an int.
QString IntegerField::stringRule() const
{
    return IsNull() ? QString() : QString::number(AsLargeInt());
}

// Null and blank text become an invalid QVariant, the stored form of Null. A number outside the
// range raises and is not clipped: 40000 is refused by a Smallint, whose limit is 32767.
QVariant IntegerField::toStored(const QVariant &value) const
{
    if (!value.isValid() || value.isNull()
        || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QVariant();
    qint64 n = 0;
    if (!FieldConvert::toInt64(value, n))
        raiseConversion(value, QStringLiteral("integer"));
    if (n < m_min || n > m_max)
        raiseDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                               .arg(n)
                               .arg(DisplayName())
                               .arg(m_min)
                               .arg(m_max),
                           QStringLiteral("%1 ليست قيمة صحيحة للحقل '%2'. المدى المسموح من %3 إلى %4")
                               .arg(n)
                               .arg(DisplayName())
                               .arg(m_min)
                               .arg(m_max));
    if (storageKind() == StorageKind::Int64)
        return QVariant(qlonglong(n));
    return QVariant(int(n));
}

bool IntegerField::IsValidChar(QChar c) const
{
    switch (m_look) {
    case IntegerLook::Date:
        return c.isDigit() || IntegerDateField::isSeparator(c);
    case IntegerLook::Time:
        return c.isDigit() || c == u':' || c == u'.';
    case IntegerLook::Number:
        break;
    }
    return c.isDigit() || c == u'+' || c == u'-';
}

// A Date or Time look takes precedence over the display format and applies to the editing text as
// well.
QString IntegerField::textOf(bool display) const
{
    if (IsNull())
        return QString();
    // Zero shows as empty text instead of "00/00/0000", although the field is not Null.
    if (m_look == IntegerLook::Date)
        return AsInteger() == 0 ? QString() : IntegerDateField::textOfValue(AsInteger());
    if (m_look == IntegerLook::Time)
        return IntegerTimeField::textOfValue(AsInteger(), true);
    if (display && !DisplayFormat().isEmpty())
        return NumberFormat::formatFloat(DisplayFormat(), double(AsLargeInt()));
    return QString::number(AsLargeInt());
}

// Blank text goes to the base rule under every look, so the date and time parsers never receive an
// empty string.
void IntegerField::setTextRule(const QString &text)
{
    const QString typed = text.trimmed();
    if (m_look == IntegerLook::Number || typed.isEmpty()) {
        Field::setTextRule(typed.isEmpty() ? typed : text);
        return;
    }
    if (m_look == IntegerLook::Date) {
        SetAsInteger(IntegerDateField::parseText(typed));
        return;
    }
    // A dot is accepted as a colon, so "9.30" is parsed as "9:30". The pattern then refuses the
    // typed text if it holds anything but the digits 0 to 9, colons and dots, before any value is
    // set.
    const auto time = IntegerTimeField::parseTime(QString(typed).replace(u'.', u':'));
    if (!time || typed.contains(QRegularExpression(QStringLiteral("[^0-9:.]"))))
        raiseDatabaseError(QStringLiteral("Invalid Time value."), QStringLiteral("قيمة الوقت غير صحيحة."));
    SetAsInteger(*time);
}

SmallintField::SmallintField(const QString &name)
    : IntegerField(name, FieldType::Smallint, StorageKind::Int32, -32768, 32767)
{}

// The upper limit of 65535 needs more than a signed 16-bit number, and the Int32 storage holds it.
WordField::WordField(const QString &name) : IntegerField(name, FieldType::Word, StorageKind::Int32, 0, 65535) {}

// The range is that of qint64 itself, so the range test in toStored cannot fail here; only text or
// values that do not convert are refused.
LargeintField::LargeintField(const QString &name)
    : IntegerField(name, FieldType::Largeint, StorageKind::Int64, std::numeric_limits<qint64>::min(),
                   std::numeric_limits<qint64>::max())
{}
