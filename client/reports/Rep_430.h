// Report 430 (TRep430, screen key Rep_430, browser key "PrintRep430"): the
// collecting, outlay and adjustment vouchers of contracted patients in a
// period (the inputs of report 412), optionally of one contract and one of
// its classes, previewed from template "430" with "_DateName" (T6) and
// "_ShowDeleted". A picked patient shows the Arabic name in either language.
#pragma once

#include "client/reports/Rep_412.h"

class TRep430 : public TReceiptsDialog
{
    Q_OBJECT
public:
    explicit TRep430(QWidget *parent = nullptr);

    TqalLookupCombo *Contract_id = nullptr;
    TqalLookupCombo *Class_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_430.
void PrintRep430(TvelTabSheet *page);
