// Report 456 (TRep456, screen key Rep_456, browser key "PrintRep456"), the
// periodic procedures of patients: a picked patient, a bill number, the
// period of the bills' dates (box "Period" with the date pair, empty at
// start) and "Show completed Procedure", in two layouts: "General summary"
// (the bill lines: "db2", provider Rep_4562, template "456_1") or "Details
// Report" (the sessions: "db", provider Rep_4561, template "456"), with
// "_DateFrom" and "_DateTo" when the period applies. A bill number that is
// no whole number is refused before a query is sent.
#pragma once

#include "client/reports/PatientReportTexts.h"
#include "client/reports/Rep_456Rules.h"
#include "client/reports/ReportDialog.h"

class TvelEdit;

// The calculated fields of the session rows (456's details, 457), added to
// `set` before it opens: StatusName, StatusIsCompName, ProcTimeStr,
// ProcActTimeStr, BillTimeStr, ProcActdate, StrBillDate, StrProcDate and
// Showed_date (left empty); `more` adds a list's own fields' values.
void AddSessionTexts(ClientDataSet &set, PatientReportTexts::SessionList list,
                     std::function<void(ClientDataSet &)> more = {});

class TRep456 : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep456(QWidget *parent = nullptr);

    TReportPatientBox *PatientBox = nullptr;
    TvelEdit *BillNumber = nullptr;
    TvelRadioButton *rbGeneral = nullptr;
    TvelRadioButton *rbDetails = nullptr;
    TvelCheckBox *cbPeriod = nullptr;
    TvelCheckBox *cbShowCompleted = nullptr;

protected:
    ReportPeriod readPeriod() override;
    QString buildSql(const ReportPeriod &period) override;
    void setVariables(Report &report, const ReportPeriod &period) override;

private:
    Rep456::Inputs readInputs(const ReportPeriod &period);
    void addLayoutRadios();
};

// The browser's entry: the dialog on the page when the user may open Rep_456.
void PrintRep456(TvelTabSheet *page);
