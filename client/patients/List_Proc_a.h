// The service groups list ("Master medical services"): the master-data list
// over Proc_a with each group's clinic and VAT. A group is saved by one
// server transaction together with the coverage rows every contract class
// lacks for it; the seeded group 15 (medicines) can be neither saved nor
// deleted here. "Delete and procs" deletes a group with its services and
// every row that depends on them while none of them is on an invoice line;
// "Apply VAT" gives the group's VAT to everything priced under it.
#pragma once

#include "client/core/MasterList.h"

class TListProc_a : public TMasterList
{
public:
    explicit TListProc_a(QWidget *parent = nullptr);

    static MasterListSpec ListSpec();

    void DeleteWithServices();
    void ApplyVat();

    TveldbSpeedButton *btnDeleteAndProcs = nullptr;
    TveldbSpeedButton *btnApplyVat = nullptr;

protected:
    void openLookups() override;
    void checkRow() override;
    void saveRow() override;
    void beforeDelete() override;
    void afterDelete() override;

private:
    void reload();

    ClientDataSet m_clinics;
};

// Opens the service groups list once.
void ShowListProcA();
