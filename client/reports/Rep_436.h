// Report 436 (TRep436, screen key Rep_436, browser key "PrintRep436"):
// clinics total income, the bills of a period that are not voided with what
// their vouchers brought in, for all, company or normal patients, of one
// clinic while its box is checked, previewed from template "436" with
// "_Title" (T1).
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep436 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep436(QWidget *parent = nullptr);

    TqalLookupCombo *Clinic_id = nullptr;
    TvelCheckBox *cbClinic = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_436.
void PrintRep436(TvelTabSheet *page);
