// Report 435 (TRep435, screen key Rep_435, browser key "PrintRep435"): the
// patient visits (bills that are not voided) of a period per clinic, of one
// clinic while its box is checked, previewed from template "435" with
// "_Title" (T3).
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep435 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep435(QWidget *parent = nullptr);

    TqalLookupCombo *Clinic_id = nullptr;
    TvelCheckBox *cbClinic = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_435.
void PrintRep435(TvelTabSheet *page);
