// Whole-number fields: integer (32 bits), smallint (16 bits), word (0 to
// 65535) and largeint (64 bits). A value outside the type's range is refused
// with the allowed range in the message; DisplayFormat pictures such as "#,#"
// or "####-##-##" shape the display text.
#pragma once

#include "Field.h"

class IntegerField : public Field
{
public:
    explicit IntegerField(const QString &name);
    int AsInteger() const override;
    qint64 AsLargeInt() const override;
    QString AsString() const override;
    QVariant toStored(const QVariant &value) const override;
    bool IsValidChar(QChar c) const override;
    qint64 MinValue() const { return m_min; }
    qint64 MaxValue() const { return m_max; }

protected:
    IntegerField(const QString &name, FieldType type, StorageKind storage, qint64 min, qint64 max);
    QString textOf(bool display) const override;

private:
    qint64 m_min;
    qint64 m_max;
};

class SmallintField : public IntegerField
{
public:
    explicit SmallintField(const QString &name);

protected:
    using IntegerField::IntegerField;
};

class WordField : public IntegerField
{
public:
    explicit WordField(const QString &name);
};

class LargeintField : public IntegerField
{
public:
    explicit LargeintField(const QString &name);
};
