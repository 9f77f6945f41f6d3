// The credit card kinds list: the master-data list over LCreditCard. A kind a
// voucher was paid with cannot be deleted.
#pragma once

#include "client/core/MasterList.h"

class TListCreditCard : public TMasterList
{
public:
    explicit TListCreditCard(QWidget *parent = nullptr) : TMasterList(ListSpec(), parent) {}

    static MasterListSpec ListSpec();
};

// Opens the credit cards list once; without its Open right it refuses with
// "You do not have permission to do this task".
void ShowListCreditCard();
