// The services list ("Detail medical services"): the services of one group,
// chosen in the read-only list of groups beside them, with their cost,
// offer cost, VAT percent and active flag. A service is saved by one server
// transaction with what depends on it: a renumbered service's class prices,
// coverage rows and contract costs move with it (refused while invoice lines
// name it), and every contract class and contract lacking its coverage or
// cost row gets one. Once any invoice line exists no service is deleted or
// renumbered. A save that fails on the server says "Error While Saving
// data." and keeps the row being edited. "Apply VAT" gives the service's
// VAT to its class, coverage and contract cost rows.
#pragma once

#include "client/core/MasterList.h"

class TListProc_b : public TMasterDetailList
{
public:
    explicit TListProc_b(QWidget *parent = nullptr);

    static MasterListSpec ListSpec();
    static MasterDetailSpec GroupsSpec();

    void ApplyVat();

    TveldbSpeedButton *btnApplyVat = nullptr;

protected:
    void newRecord() override;
    void checkRow() override;
    void saveRow() override;
    void beforeDelete() override;
    void afterDelete() override;
    bool rowInUse() override;

private:
    [[noreturn]] void refuseSave(const QString &reason);
};

// Opens the services list once; it does not open while there is no group.
void ShowListProcB();
