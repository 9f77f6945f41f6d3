// Report 414 (TRep414, screen key Rep_414, browser key "PrintRep414"): a
// doctor's daily income from vouchers between the date pair's dates, for
// all, company or normal patients, previewed from template "414" with
// "_Title" (T4, the doctor list's text).
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep414 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep414(QWidget *parent = nullptr);

    TqalLookupCombo *Doctor_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
    QString titleBoxText() const override;
};

// The browser's entry: the dialog on the page when the user may open Rep_414.
void PrintRep414(TvelTabSheet *page);
