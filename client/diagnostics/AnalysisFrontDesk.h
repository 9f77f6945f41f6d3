// The diagnostics front desk: everything diagnostic of one day (laboratory
// and culture-sensitivity analyses, X-ray and ultrasound reports, voided
// ones greyed), by kind. New records of each kind, a row's record opened or
// voided by its kind and number, a patient found by name or file number, the
// day printed (424), the days stepped; refreshes every 50 seconds keeping
// the row by kind and number. Exists once, as "AnalysisFrontDesk".
#pragma once

#include "client/billing/DayListForm.h"

class TAnalysisFrontDesk : public TDayListForm
{
public:
    explicit TAnalysisFrontDesk(QWidget *parent = nullptr);

    // Shows today; false, having said why, when the list cannot be read.
    bool Open();

    void EditRecord();
    void DeleteRecord();
    void Print();

    TvelSpeedButton *btnAnlysis = nullptr, *btnAnalysisSens = nullptr, *btnXRay = nullptr, *btnUltraSound = nullptr,
                    *btnEdit = nullptr, *btnDel = nullptr, *btnPrint = nullptr;

protected:
    QString listSql(int day) const override;
};

void ShowAnalysisFrontDesk();
