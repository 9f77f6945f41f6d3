// The normal classes list: the classes of patients without a contract
// (Classes with Company_id 0). A class is saved by one server transaction
// together with a discount row (both discounts 0) for every service it lacks;
// a class a patient has cannot be deleted, and deleting one removes its
// discount rows in the same transaction. "Discount" (F9) opens the class's
// discount list.
#pragma once

#include "client/core/MasterList.h"

class TListNormalClasses : public TMasterList
{
public:
    explicit TListNormalClasses(QWidget *parent = nullptr);

    static MasterListSpec ListSpec();

    // Reads the list again and returns to the current class.
    void Reload();

    TveldbSpeedButton *btnDiscount = nullptr;
    TveldbSpeedButton *btnRefresh = nullptr;

protected:
    void checkRow() override;
    void saveRow() override;
    void beforeDelete() override;
    void afterDelete() override;
};

// Opens the normal classes list once; without its Open right it refuses with
// "You do not have permission to do this task". Also the command "ListNormalClasses".
void ShowListNormalClasses();
