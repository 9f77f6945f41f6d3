// Reading and writing a check box's field.
#include "DbCheckBoxLink.h"

#include "platform/dataset/Field.h"

namespace {

// Splitting keeps empty parts, so the result holds at least one entry and taking its first text is
// valid for any list; blanks around a semicolon stay in the texts.
QStringList texts(const QString &list)
{
    return list.split(QLatin1Char(';'));
}

} // namespace

bool DbCheckBoxLink::FieldChecked() const
{
    const ::Field *field = Field();
    if (!field || field->IsNull())
        return false;
    if (field->DataType() == FieldType::Boolean)
        return field->AsBoolean();
    // The match ignores case but needs the whole text: with ValueChecked "True;Yes", a field text
    // of "yes" is checked and "y" is not.
    const QString text = field->Text();
    for (const QString &value : texts(ValueChecked))
        if (text.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void DbCheckBoxLink::WriteChecked(bool checked)
{
    ::Field *field = Field();
    if (!field)
        return;
    if (field->DataType() == FieldType::Boolean)
        field->SetAsBoolean(checked);
    else
        field->SetText(texts(checked ? ValueChecked : ValueUnchecked).first());
}
