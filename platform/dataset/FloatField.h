// A floating-point field; "." is its decimal point whatever the locale.
#pragma once

#include "Field.h"

class FloatField : public Field
{
public:
    explicit FloatField(const QString &name);
    double AsFloat() const override;
    QString stringRule() const override;
    QVariant toStored(const QVariant &value) const override;
    bool IsValidChar(QChar c) const override;

protected:
    QString textOf(bool display) const override;
};
