// Report 415 (TRep415, screen key Rep_415, browser key "PrintRep415"): a
// clinic's daily income from vouchers in detail, previewed from template
// "415" with "_Title" (T4, the clinic list's text).
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep415 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep415(QWidget *parent = nullptr);

    TqalLookupCombo *Clinic_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
    QString titleBoxText() const override;
};

// The browser's entry: the dialog on the page when the user may open Rep_415.
void PrintRep415(TvelTabSheet *page);
