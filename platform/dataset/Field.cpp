/*
 * Gives typed access to a field's value in its dataset's active record. Reads that the inline
 * column access does not answer go from stored() through fromStored to AsVariant, whose result the
 * typed rules convert. The typed setters go the other way and meet in SetAsVariant, which hands
 * the value to the dataset. Null travels as an invalid QVariant, and the typed rules turn it into
 * zero, false or an empty value.
 */
#include "Field.h"

#include "ClientDataSet.h"
#include "DatabaseError.h"

#include <cmath>

Field::Field(const QString &name, FieldType type, StorageKind storage, int size)
    : m_name(name), m_type(type), m_storage(storage), m_size(size)
{}

Field::~Field() = default;

void Field::SetLookup(ClientDataSet *lookupDataSet, const QString &keyFields, const QString &lookupKeyFields,
                      const QString &resultField)
{
    m_kind = FieldKind::Lookup;
    // A lookup value does not come from a data column, so typed reads must go through the rules.
    m_direct = DirectRead::None;
    m_lookupDataSet = lookupDataSet;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = resultField;
}

QVariant Field::stored() const
{
    return m_dataSet ? m_dataSet->storedValue(*this) : QVariant();
}

bool Field::storedNull() const
{
    return !stored().isValid();
}

QVariant Field::AsVariant() const
{
    const QVariant s = stored();
    // Null is caught before the conversion, so fromStored overrides reached from here get a real
    // value.
    return s.isValid() ? fromStored(s) : QVariant();
}

QVariant Field::fromStored(const QVariant &stored) const
{
    return stored;
}

void Field::SetAsVariant(const QVariant &value)
{
    if (!m_dataSet)
        raiseDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(m_name));
    m_dataSet->writeField(*this, value);
}

void Field::raiseConversion(const QVariant &value, const QString &typeName) const
{
    raiseDatabaseError(QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), typeName),
                       QStringLiteral("'%1' ليست قيمة %2 صحيحة").arg(value.toString(), typeName));
}

// Reads that return a reference need a string that outlives the call when no record is active.
const QString Field::s_noText;

const QString &Field::keptText() const
{
    // Each call overwrites the one kept string, so an earlier reference from this field then shows
    // the new text.
    m_kept = stringRule();
    return m_kept;
}

QString Field::stringRule() const
{
    const QVariant v = AsVariant();
    return v.isValid() ? v.toString() : QString();
}

void Field::SetAsString(const QString &text)
{
    // By this rule an empty text is written as Null, so the two cannot be told apart afterwards.
    SetAsVariant(text.isEmpty() ? QVariant() : QVariant(text));
}

namespace {

// Any value as a 64-bit integer; false when it is no number.
bool toInt64(const QVariant &v, qint64 &out)
{
    // Currency is the program's own type without a constant for the switch below, so it is matched
    // by metatype first.
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        out = v.value<Currency>().rounded(0).units();
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        out = qint64(std::llround(v.toDouble()));
        return true;
    case QMetaType::Bool:
        out = v.toBool() ? 1 : 0;
        return true;
    case QMetaType::QString: {
        bool ok = false;
        // The text must be a whole number: " 12 " gives 12, while "12.5" fails.
        out = v.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    default: {
        bool ok = false;
        out = v.toLongLong(&ok);
        return ok;
    }
    }
}

} // namespace

int Field::integerRule() const
{
    return int(AsLargeInt());
}

void Field::SetAsInteger(int value)
{
    SetAsVariant(QVariant(value));
}

qint64 Field::largeIntRule() const
{
    const QVariant v = AsVariant();
    // Null reads as 0; IsNull tells it from a stored zero.
    if (!v.isValid())
        return 0;
    qint64 out = 0;
    if (!toInt64(v, out))
        raiseConversion(v, QStringLiteral("integer"));
    return out;
}

void Field::SetAsLargeInt(qint64 value)
{
    SetAsVariant(QVariant(qlonglong(value)));
}

double Field::AsFloat() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return 0;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toDouble();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        raiseConversion(v, QStringLiteral("floating point"));
    return d;
}

void Field::SetAsFloat(double value)
{
    SetAsVariant(QVariant(value));
}

Currency Field::currencyRule() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    // Text is parsed, a double is converted, and the remaining types are read as whole units, so
    // an integer 7 becomes an amount of 7.
    if (v.typeId() == QMetaType::QString) {
        const auto c = Currency::parse(v.toString());
        if (!c)
            raiseConversion(v, QStringLiteral("currency"));
        return *c;
    }
    if (v.typeId() == QMetaType::Double)
        return Currency::fromDouble(v.toDouble());
    return Currency::fromUnits(AsLargeInt());
}

void Field::SetAsCurrency(Currency value)
{
    SetAsVariant(QVariant::fromValue(value));
}

bool Field::booleanRule() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        if (t == u"true" || t == u"t" || t == u"yes" || t == u"y")
            return true;
        if (t == u"false" || t == u"f" || t == u"no" || t == u"n")
            return false;
    }
    // Text that is none of the words above must be an integer: "1" is true, "0" is false and
    // "maybe" raises. Numbers are rounded first, so 0.4 counts as false.
    qint64 n = 0;
    if (!toInt64(v, n))
        raiseConversion(v, QStringLiteral("boolean"));
    return n != 0;
}

void Field::SetAsBoolean(bool value)
{
    SetAsVariant(QVariant(value));
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return QDateTime();
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        raiseConversion(v, QStringLiteral("date and time"));
    return dt;
}

void Field::SetAsDateTime(const QDateTime &value)
{
    // An invalid date-time is written as Null.
    SetAsVariant(value.isValid() ? QVariant(value) : QVariant());
}

// AsString's text as a copy of its own, leaving the text AsString keeps.
QString Field::textOf(bool) const
{
    return m_direct == DirectRead::Text ? directTextRef() : stringRule();
}

QString Field::Text() const
{
    QString text = textOf(false);
    // The handler receives the finished text and may replace it. The cast is needed because it
    // takes a non-const Field while this read is const.
    if (OnGetText)
        OnGetText(const_cast<Field &>(*this), text, false);
    return text;
}

QString Field::DisplayText() const
{
    QString text = textOf(true);
    if (OnGetText)
        OnGetText(const_cast<Field &>(*this), text, true);
    return text;
}

void Field::SetText(const QString &text)
{
    // A handler takes the place of the field's rule entirely, so the value changes only if the
    // handler writes it.
    if (OnSetText)
        OnSetText(*this, text);
    else
        setTextRule(text);
}

QVariant Field::OldValue() const
{
    if (!m_dataSet)
        return QVariant();
    // The old value passes through the same conversion as the current one, so both come back in
    // the same form.
    const QVariant s = m_dataSet->oldStoredValue(*this);
    return s.isValid() ? fromStored(s) : QVariant();
}

bool Field::IsValidChar(QChar) const
{
    return true;
}

namespace FieldConvert {
bool toInt64(const QVariant &v, qint64 &out)
{
    // Without the leading "::" the name would resolve to this function itself and recurse without
    // end.
    return ::toInt64(v, out);
}
} // namespace FieldConvert

bool Field::FocusControl()
{
    return m_dataSet && m_dataSet->FocusControl(this);
}
