// Report 451 (TRep451, screen key Rep_451, browser key "Printrep451"): the
// bills released in a period, for all, company or normal patients,
// previewed from template "451" with "_Title" (T1). The period is read from
// the box with the date routines' own messages.
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep451 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep451(QWidget *parent = nullptr);

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_451.
void PrintRep451(TvelTabSheet *page);
