// The field side of the data-aware check boxes: a Boolean field gives its
// value; any other field is checked when its text is one of the ";"-separated
// texts of ValueChecked and unchecked otherwise. Writing back puts the Boolean,
// or the first text of ValueChecked or ValueUnchecked, into the field.
#pragma once

#include "platform/dataset/DataLink.h"

class DbCheckBoxLink : public FieldDataLink
{
public:
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

    // The state the field gives; unchecked without a field.
    bool FieldChecked() const;
    void WriteChecked(bool checked);
};
