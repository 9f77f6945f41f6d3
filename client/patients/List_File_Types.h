// The patient file types list: the master-data list over FileTypes. A file
// type a patient file has cannot be deleted.
#pragma once

#include "client/core/MasterList.h"

class TListFileTypes : public TMasterList
{
public:
    explicit TListFileTypes(QWidget *parent = nullptr) : TMasterList(ListSpec(), parent) {}

    static MasterListSpec ListSpec();
};

// Opens the file types list once; it does not open without its Open right.
void ShowListFileTypes();
