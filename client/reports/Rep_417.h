// Report 417 (TRep417, screen key Rep_417, browser key "PrintRep417"): the
// clinics revenue chart, the income of each checked clinic over the period of
// a date-range box drawn as one bar per clinic, previewed from template
// "417" with "_Title" (T2).
#pragma once

#include "client/reports/ChartReportDialog.h"

class TRep417 : public TChartReportDialog
{
    Q_OBJECT
public:
    explicit TRep417(QWidget *parent = nullptr);

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_417.
void PrintRep417(TvelTabSheet *page);
