// Report 445 (TRep445, screen key Rep_445, browser key "PrintRep445"): a
// user's funds income, the user's vouchers of a period summed per bill, in
// the "Company" layout (dataset "db2", template "445") or the "Normal" one
// ("db3", "445_1"), previewed with "_Title" (T1); a missing template
// previews the built-in layout after the load error.
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep445 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep445(QWidget *parent = nullptr);

    TqalLookupCombo *User_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_445.
void PrintRep445(TvelTabSheet *page);
