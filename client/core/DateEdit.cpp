/*
 * Builds a date editor bound to one dataset field and gives that field the date look, at once and
 * again when the data link's active state changes.
 */
#include "DateEdit.h"

#include "platform/dataset/IntegerField.h"
#include "toolkit/TveldbEditButton.h"

namespace {

void giveDateLook(TveldbEditButton &edit)
{
    // A look other than Number is left alone, so one set elsewhere survives.
    if (auto *number = dynamic_cast<IntegerField *>(edit.Field()); number && number->Look() == IntegerLook::Number)
        number->SetLook(IntegerLook::Date);
}

} // namespace

TveldbEditButton *NewDateEdit(QWidget *parent, DataSource *source, const QString &field)
{
    auto *edit = new TveldbEditButton(parent);
    edit->setObjectName(QStringLiteral("x") + field);
    edit->setDataSource(source);
    edit->setDataField(field);
    edit->setDataEntry(TxDataEntry::DeAnything);
    edit->setFixedSizeIndex(2);
    // The field is made when its dataset first opens: it takes the look then.
    edit->dataLink().OnActiveChange = [edit] { giveDateLook(*edit); };
    giveDateLook(*edit);
    return edit;
}
