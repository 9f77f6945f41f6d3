/*
 * Turns values into the text a string or memo field stores, cut to the declared size, and asks the
 * field's data set, when it has one, for its stored text.
 */
#include "StringField.h"

#include "ClientDataSet.h"

StringField::StringField(const QString &name, int size) : StringField(name, FieldType::String, size) {}

StringField::StringField(const QString &name, FieldType type, int size) : Field(name, type, StorageKind::Text, size) {}

QString StringField::stringRule() const
{
    return DataSet() ? DataSet()->storedText(*this) : QString();
}

QVariant StringField::toStored(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    QString text;
    // Currency and bool need their own conversion: toString() would give a bool in lower case, as
    // "true".
    if (value.metaType() == QMetaType::fromType<Currency>())
        text = value.value<Currency>().toPlainString();
    else if (value.typeId() == QMetaType::Bool)
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else
        text = value.toString();
    // Size 0, as a memo has, means no limit; with size 20, a text of 25 keeps its first 20 UTF-16
    // units.
    if (Size() > 0 && text.size() > Size())
        text.truncate(Size());
    return text;
}

MemoField::MemoField(const QString &name) : StringField(name, FieldType::Memo, 0) {}
