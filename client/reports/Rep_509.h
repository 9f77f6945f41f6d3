// Report 509 (TRep509, screen key Rep_509, browser key "PrintRep509"):
// technician income, the lines done by technicians on bills between the
// date pair's dates that are not voided, of one technician or all, for all,
// company or normal patients, previewed from template "509" with "_Title"
// (T4, the technician list's text).
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep509 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep509(QWidget *parent = nullptr);

    TqalLookupCombo *Tech_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
    QString titleBoxText() const override;
};

// The browser's entry: the dialog on the page when the user may open Rep_509.
void PrintRep509(TvelTabSheet *page);
