// Report 443 (TRep443, screen key Rep_443, browser key "PrintRep443"): a
// user's income from the bills of a period, in the "Company" layout
// (dataset "db2", template "443") or the "Normal" one ("db3", "443_1"),
// previewed with "_Title" (T1); a missing template previews the built-in
// layout after the load error.
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep443 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep443(QWidget *parent = nullptr);

    TqalLookupCombo *User_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_443.
void PrintRep443(TvelTabSheet *page);
