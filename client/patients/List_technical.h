// The technicians list: the technicians of one clinic, chosen in the
// read-only list of clinics beside them, with their names, job and active
// flag. A saved technician keeps his number; once any invoice line exists
// no technician is deleted and numbers are locked. Saving and deleting go
// through the list's provider.
#pragma once

#include "client/core/MasterList.h"

class TListtechnical : public TMasterDetailList
{
public:
    explicit TListtechnical(QWidget *parent = nullptr);

    static MasterListSpec ListSpec();
    static MasterDetailSpec ClinicsSpec();

protected:
    void newRecord() override;
    void checkRow() override;
    bool rowInUse() override;
};

// Opens the technicians list once; it does not open while there is no clinic.
void ShowListTechnical();
