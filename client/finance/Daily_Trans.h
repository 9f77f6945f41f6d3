// The day journal: every voucher of one day of the working calendar, the
// deleted ones greyed and left out of the day's totals, with steps to the
// day before and after, a date pick, an Add menu of the five kinds (each
// behind the Add right of its screen, silently), Edit opening a voucher in
// its own window (behind its Edit right), Delete through the server's
// DeleteVoucher (behind its Delete right; a refusal says the server's
// reason) and the day's print. Activation reads the day again and keeps the
// row, so a voucher saved in another window shows up. Exists once, as
// "DailyTrans".
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>

class QMenu;
class TqalDBGrid;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;

class TDailyTrans : public QWidget
{
public:
    explicit TDailyTrans(QWidget *parent = nullptr);
    ~TDailyTrans() override;

    // Reads today's vouchers; false, having said why, when they cannot be read.
    bool Open();
    // Reads the shown day again.
    void LoadDay();
    int ShownDate() const { return m_date; }
    void SetShownDate(int date);
    ClientDataSet &db() { return m_db; }

    void Prior();
    void Next();
    void PickDate();
    void EditVoucher();
    void DeleteVoucher();
    void Print();
    void Activate();
    // The Add menu's items, by voucher kind.
    void AddVoucher(int kind);

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    TvelSpeedButton *btnPrior = nullptr;
    TvelSpeedButton *btnNext = nullptr;
    TvelSpeedButton *btnDelete = nullptr;
    TvelSpeedButton *btnEdit = nullptr;
    TvelSpeedButton *btnPrint = nullptr;
    TvelSpeedButton *btnDate = nullptr;
    TvelSpeedButton *btnAdd = nullptr;
    TvelSpeedButton *btnRefresh = nullptr;
    QMenu *AddMenu = nullptr;
    TvelLabel *lbDate = nullptr;
    TvelLabel *lbDebits = nullptr;
    TvelLabel *lbCredits = nullptr;
    TvelLabel *lbCount = nullptr;

private:
    void buildToolbar(class QBoxLayout *layout);
    void buildGrid();
    void buildFooter(class QBoxLayout *layout);
    void afterScroll();

    int m_date = 0;
    ClientDataSet m_db;
    DataSource m_source;
};

// Brings the journal to the front or opens it; without the Open right of
// Daily_Trans nothing happens and nothing is said.
void ShowDailyTrans();
