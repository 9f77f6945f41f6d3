// The claim-kind picker the main window shows before it opens a company
// claim: a modal list of the kinds of table TCliamType (0 "Paper",
// 2 "Waseel"); an empty table is first given those two kinds. The main
// window turns the chosen kind into the command it runs.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QDialog>

class TqalDBGrid;
class TvelBitBtn;
class TvelForm;

class TSelectClaimType : public QDialog
{
public:
    explicit TSelectClaimType(QWidget *parent = nullptr);

    // Opens the list of kinds, seeding an empty table first; false when the
    // list could not be opened (the reason has been shown).
    bool LoadKinds();
    // Item_id of the current row; 0 when the list has none.
    int SelectedKind() const;

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;
    ClientDataSet db;
    DataSource ds;
};

// Shows the picker; the Item_id of the chosen kind on Ok (0 when the list is
// empty), -1 on Cancel or Esc or when the kinds cannot be read.
int SelectClaimType();
