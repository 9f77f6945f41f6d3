// Report 409 (TRep409, screen key Rep_409, browser key "PrintRep409"): the
// bills of normal patients in a period, optionally of one normal class,
// previewed from template "409" with "DateName" (T6) and "ShowDeleted".
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep409 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep409(QWidget *parent = nullptr);

    TqalLookupCombo *Class_id = nullptr;
    TvelCheckBox *cbShowDeleted = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_409.
void PrintRep409(TvelTabSheet *page);
