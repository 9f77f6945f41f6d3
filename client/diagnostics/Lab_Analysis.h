// The laboratory analysis (screen key Lab_Analysis): the shared analysis
// window over an ordinary analysis (AnalysisType 0), its results typed in the
// grid beside each item's normal value and item type, and the check box
// "Show data without table" for the print (report 431).
#pragma once

#include "client/diagnostics/AnalysisForm.h"

class TvelCheckBox;

class TLabAnalysis : public TAnalysisForm
{
public:
    TLabAnalysis(int number, Currency patient, QWidget *parent = nullptr);

    void Print() override;
    // Whether a row of the analysis has a normal value: the print's HasNormal.
    bool RowsHaveNormal();

    TvelCheckBox *chkNoTable = nullptr;

protected:
    bool picksIn(const QString &field) const override;
};

// Opens a new window on analysis `number` (0: a new one) of the patient; a
// patient of 0 is asked for first.
void ShowLabAnalysis(int number, Currency patient);
