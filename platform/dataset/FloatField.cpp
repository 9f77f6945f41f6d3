/*
 * Holds a double and converts between it, its text and incoming variants. Writes pass through
 * toStored, which yields an invalid QVariant for Null, and reads go through AsFloat and textOf.
 */
#include "FloatField.h"

#include "ClientDataSet.h"
#include "NumberFormat.h"

FloatField::FloatField(const QString &name) : Field(name, FieldType::Float, StorageKind::Double)
{
    SetAlignment(TextAlignment::RightJustify);
}

double FloatField::AsFloat() const
{
    const QVariant v = stored();
    return v.isValid() ? v.toDouble() : 0.0;
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3".
QString FloatField::stringRule() const
{
    return IsNull() ? QString() : QString::number(AsFloat(), 'g', 15);
}

QVariant FloatField::toStored(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Currency is taken first because QVariant has no built-in conversion from that type to
    // double.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toDouble();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            raiseConversion(value, QStringLiteral("floating point"));
        return d;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        raiseConversion(value, QStringLiteral("floating point"));
    return d;
}

// Judges single characters only, so "1e-5" can be typed; whether the whole text is a number is
// settled in toStored.
bool FloatField::IsValidChar(QChar c) const
{
    return c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

QString FloatField::textOf(bool display) const
{
    if (IsNull())
        return QString();
    if (display && !DisplayFormat().isEmpty())
        return NumberFormat::formatFloat(DisplayFormat(), AsFloat());
    return stringRule();
}
