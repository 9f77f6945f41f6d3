// Report 423b (TRep423b, screen key Rep_423b, browser key "PrintRep423b"),
// the reservations: a first and a last date (calendar buttons), a first and
// a last time, a picked patient and a doctor, any of them; previewed from
// template "423b" over "db" (provider Rep_423b). Nothing filled is refused
// with message 1; a date that is no day and a time that is no time of day
// are refused before a query is sent.
#pragma once

#include "client/reports/Rep_423bRules.h"
#include "client/reports/ReportDialog.h"

class TvelEdit;

class TRep423b : public TReportDialog
{
    Q_OBJECT
public:
    explicit TRep423b(QWidget *parent = nullptr);

    TvelEditButton *DateFrom = nullptr;
    TvelEditButton *DateTo = nullptr;
    TvelEdit *TimeFrom = nullptr;
    TvelEdit *TimeTo = nullptr;
    TReportPatientBox *PatientBox = nullptr;
    TqalLookupCombo *Doctor_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;

private:
    TvelEditButton *addDateEdit(const QString &name, const QString &captionE, const QString &captionA);
    TvelEdit *addTimeEdit(const QString &name, const QString &captionE, const QString &captionA);
    // The inputs read from the edits; an unreadable date or time shows its
    // message, focuses its edit and ends the click.
    Rep423b::Inputs readInputs();
};

// The browser's entry: the dialog on the page when the user may open Rep_423b.
void PrintRep423b(TvelTabSheet *page);
