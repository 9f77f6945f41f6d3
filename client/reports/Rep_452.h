// Report 452 (TRep452, screen key Rep_452, browser key "PrintRep452"), the
// teeth file: the patient picked in the patient box and a doctor; previewed
// from template "452" over "db" (provider Rep_452) with "_DoctorName" (the
// doctor list's text). `Reg_Date` is the registration day; a patient
// without a birth date has no `OnePhone` and no `AgeName`.
#pragma once

#include "client/reports/ReportDialog.h"

class TRep452 : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep452(QWidget *parent = nullptr);

    TReportPatientBox *PatientBox = nullptr;
    TqalLookupCombo *Doctor_id = nullptr;

protected:
    void beforeOpen(bool &cancel) override;
    QString buildSql(const ReportPeriod &period) override;
    void setVariables(Report &report, const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_452.
void PrintRep452(TvelTabSheet *page);
