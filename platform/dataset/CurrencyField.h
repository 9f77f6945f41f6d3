// Money fields, exact: the value is a Currency (ten-thousandths in 64 bits)
// from the packet to the display text, never a double. The BCD field is the
// same with a declared precision.
#pragma once

#include "Field.h"

class CurrencyField : public Field
{
public:
    explicit CurrencyField(const QString &name);
    Currency currencyRule() const override;
    double AsFloat() const override;
    QString stringRule() const override;
    QVariant toStored(const QVariant &value) const override;
    QVariant fromStored(const QVariant &stored) const override;
    bool IsValidChar(QChar c) const override;

protected:
    CurrencyField(const QString &name, FieldType type);
    DirectRead directRead() const override { return DirectRead::Money; }
    QString textOf(bool display) const override;
};

class BCDField : public CurrencyField
{
public:
    explicit BCDField(const QString &name, int precision = 19);
    int Precision() const { return m_precision; }

private:
    int m_precision;
};
