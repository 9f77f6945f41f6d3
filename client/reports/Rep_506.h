// Report 506 (TRep506, screen key Rep_506, browser key "PrintRep506"): the
// general information about the active companies, of one insurance company
// or one company while their boxes are checked, with their classes (template
// "506_1") or their special prices ("506_2"), "_Title" empty.
#pragma once

#include "client/reports/CompanyReportDialog.h"
#include "client/reports/Rep_506Rules.h"

class TRep506 : public TCompanyReportDialog
{
    Q_OBJECT
public:
    explicit TRep506(QWidget *parent = nullptr);

    TqalLookupCombo *IC_id = nullptr;
    TqalLookupCombo *Company_id = nullptr;
    TvelCheckBox *cbInsurance = nullptr;
    TvelCheckBox *cbCompany = nullptr;
    TvelRadioButton *rbClasses = nullptr;
    TvelRadioButton *rbPrices = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;

private:
    Rep506::Inputs inputs() const;
};

void PrintRep506(TvelTabSheet *page);
