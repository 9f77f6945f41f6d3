// Report 448 (TRep448, screen key Rep_448, browser key "PrintRep448"): the
// statistical doctor income, as report 437 per doctor, over the period of a
// date pair (both dates today at start), of one doctor while the doctor box
// is checked; previewed from template "448" with "_Title" (T1).
#pragma once

#include "client/reports/ReportDialog.h"

class TRep448 : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep448(QWidget *parent = nullptr);

    TqalLookupCombo *Doctor_id = nullptr;
    TvelCheckBox *cbDoctor = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_448.
void PrintRep448(TvelTabSheet *page);
