// Whole-number fields: integer (32 bits), smallint (16 bits), word (0 to
// 65535) and largeint (64 bits). A value outside the type's range is refused
// with the allowed range in the message; DisplayFormat pictures such as "#,#"
// shape the display text. A field whose number is an Integer date or an
// Integer time carries that look: controls then show and take it as a date
// or a clock time, while the value and AsString stay the number.
#pragma once

#include "Field.h"

#include <functional>

// Number: the digits; Date: "dd/mm/yyyy" in the calendar the date is kept in
// (0 and Null show nothing); Time: "HH:MM" on a 24-hour clock.
enum class IntegerLook { Number, Date, Time };

class IntegerField : public Field
{
public:
    explicit IntegerField(const QString &name);
    IntegerLook Look() const { return m_look; }
    void SetLook(IntegerLook look) { m_look = look; }
    int integerRule() const override;
    qint64 largeIntRule() const override;
    QString stringRule() const override;
    QVariant toStored(const QVariant &value) const override;
    bool IsValidChar(QChar c) const override;
    qint64 MinValue() const { return m_min; }
    qint64 MaxValue() const { return m_max; }

protected:
    IntegerField(const QString &name, FieldType type, StorageKind storage, qint64 min, qint64 max);
    DirectRead directRead() const override
    {
        return storageKind() == StorageKind::Int32   ? DirectRead::Int32
               : storageKind() == StorageKind::Int64 ? DirectRead::Int64
                                                     : DirectRead::None;
    }
    QString textOf(bool display) const override;
    // A date or time look parses the typed text and refuses one that is no
    // real day or time with the database error of the interface language,
    // so the control keeps the text for the user to mend.
    void setTextRule(const QString &text) override;

private:
    qint64 m_min;
    qint64 m_max;
    IntegerLook m_look = IntegerLook::Number;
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
