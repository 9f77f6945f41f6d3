// The ultrasound report form (screen key UltraSound): the shared report
// window with eight memos of at most 200 characters (liver, gall bladder,
// left and right kidney, pancreas, spleen, others, conclusion). It checks
// the Open right again when it opens (a refusal keeps it closed, silently),
// and an edit meets the voided state before the Edit right (message 5).
// Print is report 439.
#pragma once

#include "client/diagnostics/RadiologyForm.h"
#include "domain/diagnostics/RadiologyReport.h"

#include <array>

class TUltraSoundForm : public TRadiologyForm
{
public:
    TUltraSoundForm(int number, Currency patient, QWidget *parent = nullptr);

    // In the order of UltraSoundTextColumns.
    std::array<TDbMemo *, diagnostics::UltraSoundTextCount> Memos{};

protected:
    void fillTexts(diagnostics::RadiologyReport &report) override;
    bool mayOpen() const override;
    void print(int number) override;
    QString timeField() const override { return QStringLiteral("Trans_time"); }
};

// Opens a new ultrasound window on report `record` (0: a new report) of the
// patient; a patient of 0 is asked for first.
void ShowUltraSound(int record, Currency patient);
