// The dental laboratories list: the master-data list over DentalLab. A new
// laboratory is numbered at saving, a blank name is copied from the other,
// and a laboratory a transaction names cannot be deleted. Adding, editing
// and deleting follow the screen key's rights.
#pragma once

#include "client/core/MasterList.h"

class TDentalLabList : public TMasterList
{
public:
    explicit TDentalLabList(QWidget *parent = nullptr) : TMasterList(ListSpec(), parent) {}

    static MasterListSpec ListSpec();
};

// The list of one of the dental laboratory's name tables (laboratories,
// technicians): `keyField` numbered at saving when 0, the rows in key order,
// kept from deletion while DentalLabTrans names them by `transField`.
MasterListSpec DentalNameListSpec(const QString &unitName, const QString &objectName, const QString &caption_e,
                                  const QString &caption_a, const QString &table, const QString &keyField,
                                  const QString &selectSql, const QString &transField);

// Opens the laboratories list once; without the screen key's Open right it
// says so and stays closed.
void ShowDentalLabList();
