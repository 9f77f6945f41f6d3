/*
 * Converts money between the integer a record stores and the Currency, double and text forms that
 * callers see. Values come in through toStored, which turns text, numbers and Currency into a raw
 * count of ten-thousandths. Reads go back through currencyRule, and the text and double forms are
 * derived from its result.
 */
#include "CurrencyField.h"

#include "ClientDataSet.h"
#include "NumberFormat.h"

CurrencyField::CurrencyField(const QString &name) : CurrencyField(name, FieldType::Currency) {}

CurrencyField::CurrencyField(const QString &name, FieldType type) : Field(name, type, StorageKind::Int64)
{
    SetAlignment(TextAlignment::RightJustify);
}

Currency CurrencyField::currencyRule() const
{
    return DataSet() ? Currency::fromRaw(DataSet()->storedInteger(*this)) : Currency();
}

double CurrencyField::AsFloat() const
{
    return AsCurrency().toDouble();
}

QString CurrencyField::stringRule() const
{
    return IsNull() ? QString() : AsCurrency().toPlainString();
}

// Empty or blank input is stored as null, not zero, and text that Currency::parse refuses raises a
// conversion error.
QVariant CurrencyField::toStored(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return qlonglong(value.value<Currency>().raw());
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        const auto c = Currency::parse(text);
        if (!c)
            raiseConversion(value, QStringLiteral("currency"));
        return qlonglong(c->raw());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return qlonglong(Currency::fromDouble(value.toDouble()).raw());
    // Whole numbers count full units, so 5 is stored as 50000; fromStored expects the already
    // scaled number.
    default: {
        qint64 n = 0;
        if (!FieldConvert::toInt64(value, n))
            raiseConversion(value, QStringLiteral("currency"));
        return qlonglong(Currency::fromUnits(n).raw());
    }
    }
}

QVariant CurrencyField::fromStored(const QVariant &stored) const
{
    return QVariant::fromValue(Currency::fromRaw(stored.toLongLong()));
}

// Judges one character without its position, so "1-2" passes here and is left to the parse in
// toStored.
bool CurrencyField::IsValidChar(QChar c) const
{
    return c.isDigit() || c == u'+' || c == u'-' || c == u'.';
}

QString CurrencyField::textOf(bool display) const
{
    if (IsNull())
        return QString();
    if (display && !DisplayFormat().isEmpty())
        return NumberFormat::formatCurrency(DisplayFormat(), AsCurrency());
    // A BCD field without a display format shows the same plain text for display and edit, with no
    // padding.
    if (DataType() != FieldType::Currency)
        return stringRule();
    // Money shows its halalas: two decimals, grouped for reading; the edit
    // text keeps any further decimals the amount has.
    if (display)
        return NumberFormat::formatCurrency(NumberFormat::MoneyPicture(), AsCurrency());
    QString text = stringRule();
    const int point = text.indexOf(u'.');
    if (point < 0)
        return text + QStringLiteral(".00");
    // Pads to two decimals but never cuts: "12.5" has one digit after the point and becomes
    // "12.50", while "12.345" stays as it is.
    return text.size() - point - 1 < 2 ? text + QString(2 - (text.size() - point - 1), u'0') : text;
}

BCDField::BCDField(const QString &name, int precision) : CurrencyField(name, FieldType::BCD), m_precision(precision) {}
