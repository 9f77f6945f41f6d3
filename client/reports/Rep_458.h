// Report 458 (TRep458, screen key Rep_458, browser key "PrintRep458"): the
// claims statement of one company over a date pair, per patient in three
// service categories, printed through the claim statement's template "505"
// with "_Title" (T1), the audit lines, the period, and the names of the
// company and its insurance company.
#pragma once

#include "client/reports/CompanyReportDialog.h"
#include "client/reports/Rep_458Rules.h"

class TRep458 : public TCompanyReportDialog
{
    Q_OBJECT
public:
    explicit TRep458(QWidget *parent = nullptr);

    TqalLookupCombo *Company_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
    void setVariables(Report &report, const ReportPeriod &period) override;
};

void PrintRep458(TvelTabSheet *page);
