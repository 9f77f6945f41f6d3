// Report 441 (TRep441, screen key Rep_441, browser key "PrintRep441"): the
// statement of an insurance company over a date-range box, of all its
// companies or, with the company box checked, of one, by company and class;
// template "441" (the built-in layout when the file is missing), "_Title" (T1).
#pragma once

#include "client/reports/CompanyReportDialog.h"
#include "client/reports/Rep_441Rules.h"

class TRep441 : public TCompanyReportDialog
{
    Q_OBJECT
public:
    explicit TRep441(QWidget *parent = nullptr);

    TqalLookupCombo *IC_id = nullptr;
    TqalLookupCombo *Company_id = nullptr;
    TvelCheckBox *cbCompany = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;

private:
    Rep441::Inputs inputs(const ReportPeriod &period) const;
};

void PrintRep441(TvelTabSheet *page);
