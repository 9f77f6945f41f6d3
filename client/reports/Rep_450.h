// Report 450 (TRep450, screen key Rep_450, browser key "printRep450"): the
// bills in force of every contracted company or of one, previewed from
// template "450".
#pragma once

#include "client/reports/CompanyReportDialog.h"

class TRep450 : public TCompanyReportDialog
{
    Q_OBJECT
public:
    explicit TRep450(QWidget *parent = nullptr);

    TqalLookupCombo *Company_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

void PrintRep450(TvelTabSheet *page);
