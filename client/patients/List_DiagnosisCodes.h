// The diagnosis codes list: the master-data list over DiagnosisCodes, open to
// every user with no right checked, ordered by code, in a window of its own.
// A new row takes its number at once; a code needs its description and its
// type, while the code itself may stay empty or repeat another's. Deleting
// asks nothing; the Space key starts editing the row.
#pragma once

#include "client/core/MasterList.h"

class TListDignosisCodes : public TMasterList
{
public:
    explicit TListDignosisCodes(QWidget *parent = nullptr);

    static MasterListSpec ListSpec();

protected:
    void openLookups() override;
    void newRecord() override;
    void checkRow() override;
    int nameColumn() const override { return 1; }

private:
    ClientDataSet m_types;
};

// Opens the diagnosis codes list once (also the command "ListDiagnosisCode").
void ShowDiagnosisCodes();
