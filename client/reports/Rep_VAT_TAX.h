// The VAT report (TRepVATTAX, screen key Rep_VAT_TAX, browser key
// "VAT_Report"): the bills of a period with their VAT for all, company or
// normal patients, optionally of one clinic, previewed from template
// "Tax_rep" with PDF and spreadsheet export. Its SQL text is composed here so
// that the net-cost column follows the tax-base settings.
#pragma once

#include "client/reports/ReportDialog.h"
#include "client/reports/Rep_VAT_TAXRules.h"

class TqalLookupCombo;
class TvelCheckBox;

class TRepVATTAX : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRepVATTAX(QWidget *parent = nullptr);

    TqalLookupCombo *Clinic_id = nullptr;
    TvelCheckBox *cbClinic = nullptr;

    // The SQL text of the dialog's state and the tax-base settings.
    QString BuildVatQuery(const ReportPeriod &period) const;

protected:
    QString buildSql(const ReportPeriod &period) override { return BuildVatQuery(period); }
    void beforeOpen(bool &cancel) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_VAT_TAX.
void PrintVATReport(TvelTabSheet *page);
