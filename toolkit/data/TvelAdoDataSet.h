// TvelAdoDataSet: a dataset that a form configures, without code, to refuse
// deletes and inserts, to ask before a delete, and to refuse editing or deleting
// rows that a Boolean column marks as locked. Refusals are silent aborts: the
// delete, edit or insert simply does not happen. The texts of the locked-row
// message and of the question are numbered messages of the owning form, reached
// through hooks, so the dataset itself shows no box and needs no widget.
// It also sums a numeric column and writes one value into a column of every row.
#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QString>
#include <QVariant>
#include <functional>

class TvelAdoDataSet : public ClientDataSet
{
public:
    TvelAdoDataSet();

    QString Name; // the component's name, shown in errors
    bool _ConfirmDel = false; // ask before deleting a row
    int _ConfirmMsgID = 0; // number of the message that asks
    QString _LockedField; // Boolean column marking locked rows; empty: no rule
    int _LockedMsgID = 0; // number of the message shown for a locked row
    bool _AllowDelete = true;
    bool _AllowInsert = true;

    // The owning form's message of that number in the current language.
    std::function<QString(int number)> OwnerFormMessage;
    // Shows an error text (the form's error box).
    std::function<void(const QString &text)> ShowError;
    // Asks the text with "Are you sure?" appended, No being the default; true for Yes.
    std::function<bool(const QString &text)> Confirm;
    // The form's own handlers, run after the rules let the operation go on.
    Event OnBeforeDelete, OnBeforeEdit, OnBeforeInsert;

    // Total of a column over all rows (Null counts as 0); 0 without such a column.
    // The cursor and the state stay as they are.
    double Sum(const QString &fieldName);
    // Writes `value` into that column of every row, then returns to the row it
    // was on. Nothing happens on a read-only or empty dataset. The first failing
    // row stops the walk (the rows before keep the value): the error is shown
    // and kept in *error, and the answer is false.
    bool ApplyValue(const QString &fieldName, const QVariant &value, QString *error = nullptr);

    // The message text of that number, or the text saying no form manager is there.
    QString Message(int number) const;

private:
    void beforeDelete();
    void beforeEdit();
    void beforeInsert();
    void refuseLockedRow();
    void showError(const QString &text) const;
};
