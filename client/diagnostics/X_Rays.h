// The X-ray report form (screen key X_Rays): the shared report window with
// the heading "X-RAY REPORT" and one memo for the report. An edit asks the
// Edit right before the voided state. Print is report 433.
#pragma once

#include "client/diagnostics/RadiologyForm.h"

class TvelRaysForm : public TRadiologyForm
{
public:
    TvelRaysForm(int number, Currency patient, QWidget *parent = nullptr);

    TDbMemo *xReport = nullptr;

protected:
    void fillTexts(diagnostics::RadiologyReport &report) override;
    void print(int number) override;
    QString timeField() const override { return QStringLiteral("Trans_Time"); }
};

// Opens a new X-ray window on report `record` (0: a new report) of the
// patient; a patient of 0 is asked for first.
void ShowXRays(int record, Currency patient);
