// Report 440 (TRep440, screen key Rep_440, browser key "PrintRep440"): the
// beneficiary statement of an insurance company, the bill lines of one of its
// companies over a date-range box and, with the class box checked, of one
// class; template "440" (the built-in layout when the file is missing),
// "_Title" (T1).
#pragma once

#include "client/reports/CompanyReportDialog.h"
#include "client/reports/Rep_440Rules.h"

class TRep440 : public TCompanyReportDialog
{
    Q_OBJECT
public:
    explicit TRep440(QWidget *parent = nullptr);

    TqalLookupCombo *IC_id = nullptr;
    TqalLookupCombo *Company_id = nullptr;
    TqalLookupCombo *Class_id = nullptr;
    TvelCheckBox *cbClass = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;

private:
    Rep440::Inputs inputs(const ReportPeriod &period) const;
};

void PrintRep440(TvelTabSheet *page);
