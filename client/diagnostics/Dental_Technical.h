// The dental laboratories' technicians list: the master-data list over
// Technicians, with the laboratories list's rules (see Dental_Lab_list.h).
#pragma once

#include "client/core/MasterList.h"

class TDentalTechnical : public TMasterList
{
public:
    explicit TDentalTechnical(QWidget *parent = nullptr) : TMasterList(ListSpec(), parent) {}

    static MasterListSpec ListSpec();
};

// Opens the technicians list once; without the screen key's Open right it
// says so and stays closed.
void ShowDentalTechnical();
