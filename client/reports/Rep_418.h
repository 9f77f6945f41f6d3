// Report 418 (TRep418, screen key Rep_418, browser key "PrintRep418"), the
// patient visit card: a patient picked as the dialog opens (the dialog
// closes at once when none is read), a doctor and one of the doctor's duty
// clinics; previewed from template "418" over "db" (provider Rep_418) with
// "_DoctorName" and "_ClinicName". `AgeName` is empty for a patient without
// a birth date.
#pragma once

#include "client/reports/ReportDialog.h"
#include "platform/base/Currency.h"

class TvelLabel;

class TRep418 : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep418(QWidget *parent = nullptr);

    Currency patient() const { return m_patient; }

    TvelLabel *lblName = nullptr;
    TvelLabel *lblBalance = nullptr;
    TvelLabel *lblCompany = nullptr;
    TvelLabel *lblFileType = nullptr;
    TvelLabel *lblClass = nullptr;
    TqalLookupCombo *Doctor_id = nullptr;
    TqalLookupCombo *Clinic_id = nullptr;

protected:
    void beforeOpen(bool &cancel) override;
    QString buildSql(const ReportPeriod &period) override;
    void setVariables(Report &report, const ReportPeriod &period) override;

private:
    QWidget *addPatientPanel();
    Currency m_patient;
};

// The browser's entry: the dialog on the page when the user may open Rep_418.
void PrintRep418(TvelTabSheet *page);
