// Showing and writing the field of the fixed drop list.
#include "TveldbFixedDropList.h"

#include "Guard.h"
#include "platform/dataset/Field.h"

// Binds a fixed list to one field in both directions. A change notice from the link runs
// showField, which turns the field into text with fieldValue and selects the matching item; a
// user's choice runs chosen, which writes the item's value back. m_writing keeps the first path
// quiet while the second runs.
TveldbFixedDropList::TveldbFixedDropList(QWidget *parent) : TvelCustomLookupCombo(parent)
{
    setLimitToList(true);
    m_link.OnDataChange = [this] { showField(); };
    m_link.OnFocusControl = [this] { return TakeFieldFocus(this); };
    connect(this, &QComboBox::activated, this, [this] { RunGuarded([this] { chosen(); }); });
}

// A null Boolean gives empty text, so it stays distinct from false, which gives "0".
QString TveldbFixedDropList::fieldValue(const ::Field &field)
{
    if (field.DataType() == FieldType::Boolean)
        return field.IsNull() ? QString() : field.AsBoolean() ? QStringLiteral("-1") : QStringLiteral("0");
    return field.AsString();
}

void TveldbFixedDropList::showField()
{
    if (m_writing)
        return;
    const ::Field *field = m_link.Field();
    setData(field ? fieldValue(*field) : QString());
}

void TveldbFixedDropList::chosen()
{
    ::Field *field = m_link.Field();
    // When the field is missing or refuses editing, the list already displays the new choice, so
    // the field's value is shown again.
    if (!field || !m_link.CanModify() || !m_link.Edit()) {
        showField();
        return;
    }
    m_writing = true;
    try {
        if (field->DataType() == FieldType::Boolean)
            field->SetAsBoolean(Data().trimmed() != QLatin1String("0") && !Data().trimmed().isEmpty());
        else
            field->SetAsString(Data());
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}
