// The service picker of the invoice editors: the active services of the
// clinic's service group (of every group when the clinic has none), with the
// offer price column when the editor asks for it and the choice "Use Offer
// Price". Only one service picker is open at a time.
#pragma once

#include "PickerForm.h"

class TvelCheckBox;

class TFormSelectService : public TPickerForm
{
public:
    TFormSelectService(int clinicId, bool showOffer, QWidget *parent = nullptr);

    // The clinic's service group; 0 when it has none.
    int GroupId() const { return m_groupId; }
    bool UseOfferPrice() const;

    TvelCheckBox *xUseOffer = nullptr;

protected:
    QString listSql(const QString &search, PickerRules::Sort sort) const override;
    QString keyField() const override { return QStringLiteral("Proc_id"); }

private:
    int m_groupId = 0;
};

// Shows the picker for the clinic: the chosen service and, in *useOffer,
// whether its offer price is to be used; 0 when nothing was chosen, when the
// list is empty, or when a service picker is open already (it comes to the
// front). The picker stands over `owner` (the active window when none is
// given), which must outlive the call.
int SelectServiceItem(int clinicId, bool *useOffer, bool showOffer, QWidget *owner = nullptr);
