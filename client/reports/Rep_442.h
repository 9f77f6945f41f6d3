// Report 442 (TRep442, screen key Rep_442, browser key "PrintRep442"): the
// income of the contracted companies from their bills of a date pair, by
// company and class, previewed from template "442" (its built-in layout when
// the file is missing) with "_Title" (T1).
#pragma once

#include "client/reports/CompanyReportDialog.h"

class TRep442 : public TCompanyReportDialog
{
    Q_OBJECT
public:
    explicit TRep442(QWidget *parent = nullptr);

protected:
    QString buildSql(const ReportPeriod &period) override;
};

void PrintRep442(TvelTabSheet *page);
