// Text fields: a string field of a declared size (longer texts are cut to
// the size, as the column would keep them) and a memo field without a limit.
#pragma once

#include "Field.h"

class StringField : public Field
{
public:
    explicit StringField(const QString &name, int size = 20);
    QString stringRule() const override;
    QVariant toStored(const QVariant &value) const override;

protected:
    StringField(const QString &name, FieldType type, int size);
    DirectRead directRead() const override { return DirectRead::Text; }
    int defaultDisplayWidth() const override { return Size() > 0 ? Size() : 20; }
};

class MemoField : public StringField
{
public:
    explicit MemoField(const QString &name);
};
