// The VAT report.
#include "client/reports/Rep_VAT_TAX.h"

#include "common/SetupData.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

// Sets up the VAT report's dialog and turns its controls into the SQL text. vatSetup supplies the
// fixed facts to the base class, the constructor adds the controls, and on preview BuildVatQuery
// copies their state and the tax settings into plain inputs for RepVatTax::Sql.
ReportDialogSetup vatSetup()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("VAT_TAX");
    s.captionE = QStringLiteral("VAT Report");
    s.captionA = QStringLiteral("تقرير الضريبة ");
    s.size = QSize(440, 300);
    s.provider = QStringLiteral("Rep_VAT_TAX");
    s.templateName = QStringLiteral("Tax_rep");
    s.titleVariable = QStringLiteral("_Title");
    s.titleForm = TitleForm::T1;
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1), ReportMessages::Clinic(2)};
    return s;
}

} // namespace

TRepVATTAX::TRepVATTAX(QWidget *parent) : TReportDialog(vatSetup(), parent)
{
    setObjectName(QStringLiteral("RepVATTAX"));
    addDateRange();
    // The number picks the message with the same number in vatSetup, here DateOrRange(1); the
    // clinic check box uses 2 in the same way. Change both places together.
    checkDateNotEmpty(1);
    addPatientKind();
    Clinic_id = addClinicList();
    cbClinic = addClinicCheckBox(Clinic_id, 2);
}

void TRepVATTAX::beforeOpen(bool &cancel)
{
    TReportDialog::beforeOpen(cancel);
    // Set after the base class's own opening work, so today's date is what the dialog starts with.
    DateRange->setToday();
}

QString TRepVATTAX::BuildVatQuery(const ReportPeriod &period) const
{
    VatQueryInputs inputs;
    inputs.period = period;
    inputs.clinicChecked = cbClinic->Checked();
    inputs.clinicCode = Clinic_id->Data();
    inputs.kind = PatientKindRadios->kind();
    TaxBaseSettings settings;
    settings.beforeDeduction = SetupData.Calculate_the_tax_on_the_price_before_deduction;
    settings.afterDeduction = SetupData.Calculate_the_tax_on_the_price_after_deduction;
    settings.onBear = SetupData.Calculating_the_tax_on_bear;
    return RepVatTax::Sql(inputs, settings);
}

void PrintVATReport(TvelTabSheet *page)
{
    OpenReportDialog<TRepVATTAX>(page, QStringLiteral("Rep_VAT_TAX"));
}
