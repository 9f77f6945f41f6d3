// The VAT report.
#include "client/reports/Rep_VAT_TAX.h"

#include "client/shared/SetupData.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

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
    s.messages = TxBiStrings{{1, QStringLiteral("من فضلك أدخل التاريخ أو فترة التاريخ."), QStringLiteral("Please enter date or date range.")},
                             {2, QStringLiteral("من فضلك حدد العيادة."), QStringLiteral("Please specify the clinic.")}};
    return s;
}

} // namespace

TRepVATTAX::TRepVATTAX(QWidget *parent) : TReportDialog(vatSetup(), parent)
{
    setObjectName(QStringLiteral("RepVATTAX"));
    addDateRange();
    addPatientKind();
    Clinic_id = addLookup(QStringLiteral("Clinic_id"), QStringLiteral("Clinic"), QStringLiteral("العيادة"),
                          QStringLiteral("Select Item_id,Name_a,Name_e From LClinic"), QStringLiteral("Item_id"),
                          QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    cbClinic = addCheckBox(QStringLiteral("cbClinic"), QStringLiteral("Clinic"), QStringLiteral("العيادة"), Clinic_id);
    cbClinic->setChecked(false);
    Clinic_id->setEnabled(false);
    checkDateNotEmpty(1);
    checkLookupChosenWhenChecked(cbClinic, Clinic_id, 2);
}

void TRepVATTAX::beforeOpen(bool &cancel)
{
    TReportDialog::beforeOpen(cancel);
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
