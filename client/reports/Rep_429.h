// Report 429 (TRep429, screen key Rep_429, browser key "PrintRep429"): the
// bills of company patients in a period, optionally of one contract and one
// of its classes (the class list follows the contract list), previewed from
// template "429" with "DateName" (T6) and "ShowDeleted".
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep429 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep429(QWidget *parent = nullptr);

    TqalLookupCombo *Contract_id = nullptr;
    TqalLookupCombo *Class_id = nullptr;
    TvelCheckBox *cbShowDeleted = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_429.
void PrintRep429(TvelTabSheet *page);
