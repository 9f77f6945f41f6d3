// The technician picker of the invoice editors: the active technicians of
// exactly the given clinic (clinic 0 lists those of no clinic).
#pragma once

#include "PickerForm.h"

class TFormSelectTechnical : public TPickerForm
{
public:
    explicit TFormSelectTechnical(int clinicId, QWidget *parent = nullptr);

protected:
    QString listSql(const QString &search, PickerRules::Sort sort) const override;
    QString keyField() const override { return QStringLiteral("Tech_id"); }

private:
    int m_clinicId;
};

// Shows the picker for the clinic: the chosen technician; 0 when nothing was
// chosen or the list is empty. The picker stands over `owner` (the active
// window when none is given), which must outlive the call.
int SelectTechnical(int clinicId, QWidget *owner = nullptr);
