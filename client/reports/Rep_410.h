// Report 410 (TRep410, screen key Rep_410, browser key "PrintRep410"): the
// patients of contracted companies, of every company, one company or one of
// its classes, previewed from template "410".
#pragma once

#include "client/reports/CompanyReportDialog.h"

class TRep410 : public TCompanyReportDialog
{
    Q_OBJECT
public:
    explicit TRep410(QWidget *parent = nullptr);

    TqalLookupCombo *Company_id = nullptr;
    TqalLookupCombo *Class_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_410.
void PrintRep410(TvelTabSheet *page);
