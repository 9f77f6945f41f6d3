// Report 413 (TRep413, screen key Rep_413, browser key "PrintRep413"): a
// user's daily income from vouchers, by pay method, previewed from template
// "413" with "_Title" (T5, the user list's text). The logged-in user is
// chosen when the dialog opens.
#pragma once

#include "client/reports/BillReportDialog.h"

class TRep413 : public TBillReportDialog
{
    Q_OBJECT
public:
    explicit TRep413(QWidget *parent = nullptr);

    TqalLookupCombo *User_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
    QString titleBoxText() const override;
    void beforeOpen(bool &cancel) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_413.
void PrintRep413(TvelTabSheet *page);
