// The front desk: every invoice of one day with its patient, doctor,
// waiting-list state, net and paid amount, voided ones greyed and left out
// of the total. New invoices, the editors, the follow-ups, the reservations
// and the print are reached by command name (a button stays hidden while its
// procedure is not registered); a void is the server's one VoidInvoice; a
// state goes through AddToWaitingList. Refreshes every 50 seconds keeping
// the row. Exists once, as "FrontDesk".
#pragma once

#include "client/billing/DayList.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>

class QMenu;
class QTimer;
class TqalDBGrid;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;

class TfrxontDesk : public QWidget
{
public:
    explicit TfrxontDesk(QWidget *parent = nullptr);
    ~TfrxontDesk() override;

    // Shows today; false, having said why, when the list cannot be read.
    bool Open();
    void RefreshFrontDesk();
    int ShownDay() const { return m_day.ShownDay(); }
    void SetShownDay(int day);
    const QString &LastSql() const { return m_lastSql; }
    ClientDataSet &db() { return m_db; }

    void Prior();
    void Next();
    void PickDate();
    void EditInvoice();
    void DeleteInvoice();
    // The search menu's items after the text was asked.
    void FindByName(const QString &typed);
    void FindByFile(const QString &typed);
    // A state menu item: the row's patient gets `state` on today's list.
    void SetWaitState(int state);
    // Fills the state menu from Wait_Status.
    void FillStateMenu();
    // What the 50-second timer does.
    void TimerRefresh();
    void Print();

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    QTimer *Timer1 = nullptr;
    TvelSpeedButton *btnNormalPat = nullptr, *btnPeriodicPat = nullptr, *btnInvoice = nullptr,
                    *btnInsurPeriodicInvoice = nullptr, *btnfollowup = nullptr, *btnPeriodicFollowUp = nullptr,
                    *btnEdit = nullptr, *btnDel = nullptr, *btnFind = nullptr, *btnDayPrior = nullptr,
                    *btnDayNext = nullptr, *btnGoto = nullptr, *btnPrint = nullptr, *btnRes = nullptr,
                    *btnWaiting = nullptr, *btnrefresh = nullptr, *btnClose = nullptr;
    QMenu *Menu = nullptr;  // search
    QMenu *Menu2 = nullptr; // states
    TvelLabel *LDate = nullptr, *LCost = nullptr, *LCount = nullptr;

private:
    void buildToolbar(class QBoxLayout *layout);
    void buildGrid();
    void locateCustomer(Currency custId);
    void runOpen(const QString &screenKey, const QString &command, const QString &argument = {});

    DayList m_day;
    QString m_lastSql;
    ClientDataSet m_db;
    DataSource m_source;
};

void ShowFrontDesk();
