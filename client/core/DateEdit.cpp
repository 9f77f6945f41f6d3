#include "DateEdit.h"

#include "DatePickers.h"
#include "client/shared/SetupData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerField.h"
#include "toolkit/Guard.h"
#include "toolkit/TveldbEditButton.h"

namespace {

void giveDateLook(TveldbEditButton &edit)
{
    if (auto *number = dynamic_cast<IntegerField *>(edit.Field()); number && number->Look() == IntegerLook::Number)
        number->SetLook(IntegerLook::Date);
}

} // namespace

TveldbEditButton *NewDateEdit(QWidget *parent, DataSource *source, const QString &field, bool pickOnButton)
{
    auto *edit = new TveldbEditButton(parent);
    edit->setObjectName(QStringLiteral("x") + field);
    edit->setDataSource(source);
    edit->setDataField(field);
    edit->setDataEntry(TxDataEntry::DeAnything);
    edit->setFixedSizeIndex(2);
    // The field is made anew when its dataset first opens: it takes the look then.
    edit->dataLink().OnActiveChange = [edit] { giveDateLook(*edit); };
    giveDateLook(*edit);
    if (pickOnButton)
        QObject::connect(edit, &TveldbEditButton::OnButtonClick, edit,
                     [edit] { RunGuarded([edit] { PickDateInto(*edit); }); });
    return edit;
}

void PickDateInto(TveldbEditButton &edit)
{
    Field *field = edit.Field();
    if (!field || field->ReadOnly() || !edit.dataLink().CanModify())
        return;
    const int picked = PickDateFrom(SetupData.UseHijri, field->IsNull() ? 0 : field->AsInteger());
    if (picked == 0 || !edit.dataLink().Edit())
        return;
    field->SetAsInteger(picked);
}
