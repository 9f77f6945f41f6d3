// The item types of the laboratory catalogue (screen key Test_Item_Type):
// the master-data list over Test_Item_Type with two independent names. The
// open procedure checks Open; adding, editing and deleting check their rights
// with "You do not have permission to do this task". A type an item uses
// cannot be deleted: Delete is enabled only for an unused type, and deleting
// a used one shows "Can't delete or edit this record because it is already
// deployed." There is no question before a delete. Refresh reads the list again.
#pragma once

#include "client/core/MasterList.h"

class TTestItemType : public TMasterList
{
public:
    explicit TTestItemType(QWidget *parent = nullptr);

    static MasterListSpec ListSpec();

    // Reads the list again and returns to the current type.
    void Reload();

    TveldbSpeedButton *btnRefresh = nullptr;

protected:
    void checkRow() override;
    void beforeDelete() override;
};

// Opens the item types once; without the Open right "You do not have
// permission to do this task" and nothing opens.
void ShowTestItemType();
