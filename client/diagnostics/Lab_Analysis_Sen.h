// The culture-sensitivity analysis (screen key Lab_Analysis_Sen): the shared
// analysis window over a culture-sensitivity analysis (AnalysisType 1). Its
// results are typed below the grid: an edit box for a sensitivity item's
// short result, a memo for a culture item's long one; exactly one shows, by
// the current row's kind, and neither on an empty list. After a row is
// saved the next row becomes current (the last stays) with its editor
// focused, so results are typed row after row. Print is report 431b.
#pragma once

#include "client/diagnostics/AnalysisForm.h"

class TLabAnalysisSenstivity : public TAnalysisForm
{
public:
    TLabAnalysisSenstivity(int number, Currency patient, QWidget *parent = nullptr);

    void Print() override;
    // The editor the current row takes; null on an empty list.
    QWidget *VisibleEditor() const;

    TveldbEdit *xTest_Result = nullptr;
    TDbMemo *xTest_Result_Memo = nullptr;

protected:
    bool picksIn(const QString &field) const override;
    void addRowFields() override;
    void focusResultEditor() override;
    void rowSaved() override;
    void currentRowChanged() override;
    bool focusRefusedList() const override { return true; }

private:
    void showEditor(bool focus);
};

void ShowLabAnalysisSen(int number, Currency patient);
