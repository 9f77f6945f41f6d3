// The doctors' waiting list: the current doctor's patients of one day who
// wait for him or are in a visit (states 2, 7 and 8), first come first. The
// doctor starts and ends visits, sends the patient on through the state menu,
// opens or creates the invoice, the patient's history, his follow-ups and
// reservations (each by command name; a button stays disabled while its
// procedure is not in the program). Exists once, as "DoctorWaitingList".
#pragma once

#include "client/billing/WaitingListForm.h"

class TDoctorWaitingList : public TWaitingListForm
{
public:
    explicit TDoctorWaitingList(QWidget *parent = nullptr);

    // The visit buttons: the row's state at once, the list at the next refresh.
    void VisitStart();
    void EndVisit();
    // Opens the row's invoice in its editor.
    void EditInvoice();
    void PatientHistory();

    TvelSpeedButton *btnVisitStart = nullptr, *btnEndVisit = nullptr, *btnEdit = nullptr, *btnNormalPat = nullptr,
                    *btnHistory = nullptr, *btnfollowup = nullptr, *btnPeriodicFollowUp = nullptr, *btnRes = nullptr;
    TvelLabel *LDoctor = nullptr;

protected:
    QString listFilter(int gregorianDay) const override;
    QString stateMenuSql() const override;
    void afterRefresh() override;

private:
    void setState(int state);
};

void ShowDoctorWaitingList();
