// The clinics list: the master-data list over LClinic, with the department
// codes of the DHS switch and the e-claims service and the claim form kind,
// each shown only while its switch is on. A clinic an invoice or a voucher
// names cannot be deleted.
#pragma once

#include "client/core/MasterList.h"

class TListClinic : public TMasterList
{
public:
    explicit TListClinic(QWidget *parent = nullptr);

    static MasterListSpec ListSpec();

    ClientDataSet &FormTypes() { return m_formTypes; }

protected:
    void openLookups() override;

private:
    ClientDataSet m_formTypes, m_dhsDepartments, m_waseelDepartments;
};

// Opens the clinics list once; it does not open without its Open right.
void ShowListClinic();
