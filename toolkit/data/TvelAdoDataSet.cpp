// Dataset with edit rules, column sum and apply-to-all.
#include "toolkit/data/TvelAdoDataSet.h"

#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"

#include <exception>

// Guards a client dataset's delete, edit and insert with rules and adds a column sum and a fill of
// one column. The constructor hangs the rules on the Before events; each handler checks its rules
// first, and only an operation that passes reaches the matching OnBefore handler. A refusal ends
// in Abort(), which the checks rely on not to return. Texts, error display and confirmation come
// from callbacks the owner sets.
TvelAdoDataSet::TvelAdoDataSet()
{
    BeforeDelete = [this](ClientDataSet &) { beforeDelete(); };
    BeforeEdit = [this](ClientDataSet &) { beforeEdit(); };
    BeforeInsert = [this](ClientDataSet &) { beforeInsert(); };
}

QString TvelAdoDataSet::Message(int number) const
{
    if (!OwnerFormMessage)
        return QStringLiteral("Can't find TvelForm component in the form!.");
    return OwnerFormMessage(number);
}

void TvelAdoDataSet::showError(const QString &text) const
{
    if (ShowError)
        ShowError(text);
}

void TvelAdoDataSet::refuseLockedRow()
{
    if (_LockedField.trimmed().isEmpty())
        return;
    const Field *locked = FindField(_LockedField);
    // A missing lock field or a Null in it counts as unlocked.
    if (!locked || locked->IsNull() || !locked->AsBoolean())
        return;
    showError(Message(_LockedMsgID));
    Abort();
}

void TvelAdoDataSet::beforeDelete()
{
    if (!_AllowDelete)
        Abort();
    refuseLockedRow();
    // Asked after the lock check, so nobody confirms a delete that is then refused. With
    // _ConfirmDel set but no Confirm callback, the delete is refused.
    if (_ConfirmDel && !(Confirm && Confirm(Message(_ConfirmMsgID))))
        Abort();
    if (OnBeforeDelete)
        OnBeforeDelete(*this);
}

void TvelAdoDataSet::beforeEdit()
{
    refuseLockedRow();
    if (OnBeforeEdit)
        OnBeforeEdit(*this);
}

void TvelAdoDataSet::beforeInsert()
{
    if (!_AllowInsert)
        Abort();
    if (OnBeforeInsert)
        OnBeforeInsert(*this);
}

double TvelAdoDataSet::Sum(const QString &fieldName)
{
    const Field *field = FindField(fieldName);
    if (!field || !Active())
        return 0;
    double total = 0;
    // The row being inserted is left out of the sum; -1 matches no row in other states.
    const int inserting = State() == DataSetState::Insert ? CurrentRow() : -1;
    for (int row = 0; row < RowCount(); ++row) {
        if (row == inserting)
            continue;
        // Makes the field read this row, so one Field pointer serves the whole loop. Values 2,
        // Null and 3.5 give 5.5.
        ActiveRecordScope scope(*this, row);
        if (!field->IsNull())
            total += field->AsFloat();
    }
    return total;
}

bool TvelAdoDataSet::ApplyValue(const QString &fieldName, const QVariant &value, QString *error)
{
    // Nothing to change counts as success, and so does a read-only dataset.
    if (!Active() || ReadOnly() || IsEmpty())
        return true;
    const Bookmark mark = GetBookmark();
    DisableControls();
    bool ok = true;
    try {
        First();
        while (!Eof()) {
            Edit();
            FieldByName(fieldName).SetValue(value);
            Post();
            Next();
        }
    } catch (const std::exception &e) {
        // Leaves the half-made edit before the position is restored. Rows already posted keep the
        // new value.
        if (State() != DataSetState::Browse)
            Cancel();
        auto quoted = [](QString s) {
            return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        };
        const QString text = Name + QStringLiteral(".ApplyValue(") + quoted(fieldName) + QStringLiteral(", ")
                             + quoted(value.toString()) + QStringLiteral(")\r\n") + QString::fromUtf8(e.what());
        showError(text);
        if (error)
            *error = text;
        ok = false;
    }
    if (BookmarkValid(mark))
        GotoBookmark(mark);
    // Stands after the catch block so that the controls come back after a handled error too.
    EnableControls();
    return ok;
}
