// Report 416 (TRep416, screen key Rep_416, browser key "PrintRep416"): the
// doctors revenue chart, the income of each checked active doctor over the
// period of a date pair (both dates today at start) drawn as one bar per
// doctor, previewed from template "416" with "_Title" (T1).
#pragma once

#include "client/reports/ChartReportDialog.h"

class TRep416 : public TChartReportDialog
{
    Q_OBJECT
public:
    explicit TRep416(QWidget *parent = nullptr);

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_416.
void PrintRep416(TvelTabSheet *page);
