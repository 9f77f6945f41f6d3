// The analysis waiting list: the patients of one day whom the front desk or
// a doctor sent to the laboratory (state 4) or to radiology (state 3), as
// far as the current user serves them, and below them the selected
// patient's diagnostic records of that day, newest first. New records for
// the patient, a record opened, voided or printed, the patient sent on
// through the state menu (2 to 6). Exists once, as "AnalysisWaitingList".
#pragma once

#include "client/billing/WaitingListForm.h"

class TAnalysisWaitingList : public TWaitingListForm
{
public:
    explicit TAnalysisWaitingList(QWidget *parent = nullptr);
    ~TAnalysisWaitingList() override;

    ClientDataSet &lower() { return m_lower; }
    // The lower list for the waiting row (empty without one).
    void RefreshLower();
    void EditRecord();
    void DeleteRecord();
    void Print();
    // The last visit of the waiting row's invoice.
    void ShowLastVisit();

    TqalDBGrid *g2 = nullptr;
    TvelSpeedButton *btnAnlysis = nullptr, *btnAnalysisSens = nullptr, *btnXRay = nullptr, *btnUltraSound = nullptr,
                    *btnEdit = nullptr, *btnDel = nullptr, *btnPrint = nullptr;

protected:
    QString listFilter(int gregorianDay) const override;
    QString stateMenuSql() const override;
    void rowChanged() override;

private:
    ClientDataSet m_lower;
    DataSource m_lowerSource;
};

void ShowAnalysisWaitingList();
