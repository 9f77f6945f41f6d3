// Report 438 (TRep438, screen key Rep_438, browser key "PrintRep438"): the
// statement of one company and class over a date-range box, in totals
// (template "438", "db") or in detail (template "438_1", "db2"), with
// "_Title" (T1); previewed from the built-in layout when the file is missing.
#pragma once

#include "client/reports/CompanyReportDialog.h"

class TRep438 : public TCompanyReportDialog
{
    Q_OBJECT
public:
    explicit TRep438(QWidget *parent = nullptr);

    TqalLookupCombo *Company_id = nullptr;
    TqalLookupCombo *Class_id = nullptr;
    TvelRadioButton *rbTotals = nullptr;
    TvelRadioButton *rbDetail = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

void PrintRep438(TvelTabSheet *page);
