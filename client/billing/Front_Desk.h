// The front desk: every invoice of one day with its patient, doctor,
// waiting-list state, net and paid amount, voided ones greyed and left out
// of the total. New invoices, the editors, the follow-ups, the reservations
// and the print are reached by command name (a button stays hidden while its
// procedure is not registered); a void is the server's one VoidInvoice; a
// state goes through AddToWaitingList. Refreshes every 50 seconds keeping
// the row. Exists once, as "FrontDesk". The form class keeps the system's
// own name, TfrxontDesk.
#pragma once

#include "client/billing/DayListForm.h"

class TfrxontDesk : public TDayListForm
{
public:
    explicit TfrxontDesk(QWidget *parent = nullptr);

    // Shows today; false, having said why, when the list cannot be read.
    bool Open();

    void EditInvoice();
    void DeleteInvoice();
    // A state menu item: the row's patient gets `state` on today's list.
    void SetWaitState(int state);
    // Fills the state menu from Wait_Status.
    void FillStateMenu();
    void Print();

    TvelSpeedButton *btnNormalPat = nullptr, *btnPeriodicPat = nullptr, *btnInvoice = nullptr,
                    *btnInsurPeriodicInvoice = nullptr, *btnfollowup = nullptr, *btnPeriodicFollowUp = nullptr,
                    *btnEdit = nullptr, *btnDel = nullptr, *btnPrint = nullptr, *btnRes = nullptr,
                    *btnWaiting = nullptr;
    QMenu *Menu2 = nullptr; // states

protected:
    QString listSql(int day) const override;
    void showDayFigures() override;

private:
    void buildToolbar();
    void buildGrid();
    void runOpen(const QString &screenKey, const QString &command, const QString &argument = {});
};

void ShowFrontDesk();
