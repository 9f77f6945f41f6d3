// The nationalities list: the master-data list over LNational, open to every
// user. A nationality a doctor or a patient has cannot be deleted.
#pragma once

#include "client/core/MasterList.h"

class TListNational : public TMasterList
{
public:
    explicit TListNational(QWidget *parent = nullptr) : TMasterList(ListSpec(), parent) {}

    static MasterListSpec ListSpec();
};

// Opens the nationalities list once.
void ShowListNational();
