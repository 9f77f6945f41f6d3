// The discount list of one normal class: beside the read-only list of
// service groups, the class's discount row of each service of the current
// group, whose patient discount (a percentage, 0 to 100) is the only value
// edited here. "Discount" (F9) gives one discount to the group's services,
// or to all the class's services. The list keeps the class it was opened
// for; its datasets have provider names of their own, so the class list's
// saves never meet them. Editing needs the Edit right of List_Normal_Classes.
#pragma once

#include "client/core/MasterList.h"

class TListNormalDiscount : public TMasterDetailList
{
public:
    explicit TListNormalDiscount(int classId, QWidget *parent = nullptr);

    static MasterListSpec ListSpec();

    int ClassId() const { return m_classId; }
    // Asks for a discount and gives it to the group's or all the class's services.
    void BulkDiscount();
    // Gives the discount as the bulk dialog's Ok does.
    void ApplyBulkDiscount(Currency percent, bool allServices);

    TveldbSpeedButton *btnDiscount = nullptr;

protected:
    void openLookups() override;
    void checkRow() override;

private:
    int m_classId;
    ClientDataSet m_services;
};

// Opens the discount list of the class; an open discount list comes to the
// front unchanged, keeping its own class.
void ShowListNormalDiscount(int classId);
