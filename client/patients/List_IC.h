// The insurance companies list: the master-data list over InsuranceCompany.
// With the DHS switch on it shows the billing period and whether the company
// is contracted through the switch; with only the e-claims switch on, the
// payer id. While any company contract exists no company can be deleted:
// the check counts every contract, whichever company it names.
#pragma once

#include "client/core/MasterList.h"

class TListIC : public TMasterList
{
public:
    explicit TListIC(QWidget *parent = nullptr);

    static MasterListSpec ListSpec();

protected:
    void openLookups() override;

private:
    ClientDataSet m_claimTypes;
};

// Opens the insurance companies list once; without its Open right it
// refuses with "You do not have permission to do this task".
void ShowListIC();
