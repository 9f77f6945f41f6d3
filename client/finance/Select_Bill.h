// The bill picker: a modal list of one patient's invoices (never voided
// ones) in a mode of SelectBillMode, with what is due on each on its side
// (Debits for money still due, Credits for money paid beyond the net). Ok
// (Enter) takes the current row, Cancel (Esc) none. With nothing to list it
// says "No deserved money left." and does not open.
#pragma once

#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QDialog>

class TqalDBGrid;
class TvelBitBtn;
class TvelForm;

class TSelectBill : public QDialog
{
public:
    explicit TSelectBill(QWidget *parent = nullptr);
    ~TSelectBill() override;

    // Lists the patient's invoices of the mode; false, having said why, when
    // there are none or they cannot be read.
    bool LoadBills(int mode, Currency custId);
    // The current row's invoice; false when there is none.
    bool SelectedBill(int &billType, int &billId) const;

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;
    ClientDataSet db;

private:
    void addFields();

    DataSource ds;
};

// Shows the picker for the patient's invoices of the mode; true with the
// chosen invoice when the user confirms one.
bool SelectBill(int &billType, int &billId, int mode, Currency custId);
