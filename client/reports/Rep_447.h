// Report 447 (TRep447, screen key Rep_447, browser key "PrintRep447"): the
// statistical funds income per year and month of the period of a date-range
// box: every voucher that is not deleted and belongs to a known clinic, with
// the bills it was paid on, for all, company or normal patients; previewed
// from template "447" with "_Title" (T1).
#pragma once

#include "client/reports/ReportDialog.h"

class TRep447 : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep447(QWidget *parent = nullptr);

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_447.
void PrintRep447(TvelTabSheet *page);
