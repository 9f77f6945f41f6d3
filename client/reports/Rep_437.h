// Report 437 (TRep437, screen key Rep_437, browser key "PrintRep437"): the
// statistical clinic income, per clinic, year and month of the period of a
// date-range box: the collecting and outlay vouchers' credits and debits with
// the adjustments and the bills of the same month beside them, for all,
// company or normal patients, of one clinic while its box is checked (a
// clinic left chosen after the box is unchecked is not used); previewed from
// template "437" with "_Title" (T1).
#pragma once

#include "client/reports/ReportDialog.h"

class TRep437 : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep437(QWidget *parent = nullptr);

    TqalLookupCombo *Clinic_id = nullptr;
    TvelCheckBox *cbClinic = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_437.
void PrintRep437(TvelTabSheet *page);
