// Report 459 (TRep459, screen key Rep_459, browser key "PrintRep459"):
// doctors income, the bills between the date pair's dates that are not
// voided with what their vouchers brought in, of one doctor or all, for all,
// company or normal patients, previewed from template "459" with "_Title"
// (T4, the doctor list's text, empty when none is chosen).
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep459 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep459(QWidget *parent = nullptr);

    TqalLookupCombo *Doctor_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
    QString titleBoxText() const override;
};

// The browser's entry: the dialog on the page when the user may open Rep_459.
void PrintRep459(TvelTabSheet *page);
