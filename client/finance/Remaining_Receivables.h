// The receivables list: every patient whose account moved, with what he
// owes (Debit) or has in credit (Credit), in one of four orders, the total
// of the dues summed exactly, a search by name among the patients who owe
// money, and the collecting, adjustment and outlay vouchers of the selected
// patient's invoices. Exists once, as "RemainingReceivables"; the Open
// right of Remaining_Receivables guards it.
#pragma once

#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>

class QMenu;
class TqalDBGrid;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;

class TRemainingReceivables : public QWidget
{
public:
    explicit TRemainingReceivables(QWidget *parent = nullptr);
    ~TRemainingReceivables() override;

    // Reads the list; false, having said why, when it cannot be read.
    bool Open();
    void LoadReceivables();
    ClientDataSet &db() { return m_db; }
    QString Order() const { return m_order; }
    // The menu item's order (one of ReceivablesOrders), then the list again.
    void SortBy(const QString &order);
    // The list's total of dues as last read.
    Currency TotalDues() const { return m_total; }

    // Asks for a name and goes to the first patient owing money whose name
    // is like it.
    void Find();
    // Finds the typed name (the search without the prompt).
    void FindName(const QString &typed);
    void Collect();
    void Adjust();
    void Outlay();
    void Print();

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    TvelSpeedButton *btnClose2 = nullptr;
    TvelSpeedButton *btnPrint = nullptr;
    TvelSpeedButton *btnSort = nullptr;
    TvelSpeedButton *btnFind = nullptr;
    TvelSpeedButton *btnCollect = nullptr;
    TvelSpeedButton *btnAdjust = nullptr;
    TvelSpeedButton *btnOutlay = nullptr;
    TvelSpeedButton *btnRefresh = nullptr;
    QMenu *SortMenu = nullptr;
    TvelLabel *lbDues = nullptr;
    TvelLabel *lbCount = nullptr;

private:
    void buildToolbar(class QBoxLayout *layout);
    void buildGrid();
    // The selected patient's invoice in the picker's mode; false when none.
    bool pickBill(int mode, int &billType, int &billId);

    QString m_order;
    Currency m_total;
    ClientDataSet m_db;
    DataSource m_source;
};

// Brings the list to the front or opens it; refused with "You do not have
// permission to do this task" without the Open right.
void ShowRemainingReceivables();
