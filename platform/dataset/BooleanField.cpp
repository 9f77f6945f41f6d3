/*
 * Holds a true/false value as the integer 1 or 0 and translates it to and from text. Typed text is
 * matched against the field's own display words first, and only what matches neither goes on as a
 * general value; toStored reduces accepted input to 1, 0 or null.
 */
#include "BooleanField.h"

#include "ClientDataSet.h"
#include "DatabaseError.h"

BooleanField::BooleanField(const QString &name) : Field(name, FieldType::Boolean, StorageKind::Int32) {}

bool BooleanField::booleanRule() const
{
    return DataSet() && DataSet()->storedInteger(*this) != 0;
}

QString BooleanField::stringRule() const
{
    return IsNull() ? QString() : (AsBoolean() ? m_trueText : m_falseText);
}

void BooleanField::SetAsString(const QString &text)
{
    const QString t = text.trimmed();
    // Empty text is a prefix of every word, so it must be caught first or it would set true. With
    // "Yes;No", "n" sets false; where both words share the typed start, true wins.
    if (t.isEmpty())
        Clear();
    else if (m_trueText.startsWith(t, Qt::CaseInsensitive))
        SetAsBoolean(true);
    else if (m_falseText.startsWith(t, Qt::CaseInsensitive))
        SetAsBoolean(false);
    else
        SetAsVariant(t);
}

void BooleanField::SetDisplayValues(const QString &values)
{
    const int split = values.indexOf(u';');
    m_trueText = split < 0 ? values : values.left(split);
    m_falseText = split < 0 ? QString() : values.mid(split + 1);
}

QVariant BooleanField::toStored(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        if (t.isEmpty())
            return QVariant();
        // These words work whatever the display texts are; other text goes on to the integer
        // conversion below.
        if (t == u"true" || t == u"t" || t == u"yes" || t == u"y")
            return 1;
        if (t == u"false" || t == u"f" || t == u"no" || t == u"n")
            return 0;
    }
    qint64 n = 0;
    if (!FieldConvert::toInt64(value, n))
        raiseConversion(value, QStringLiteral("boolean"));
    return n != 0 ? 1 : 0;
}

QVariant BooleanField::fromStored(const QVariant &stored) const
{
    return stored.toInt() != 0;
}
