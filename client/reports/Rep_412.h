// Report 412 (TRep412, screen key Rep_412, browser key "PrintRep412"): the
// vouchers of normal patients in a period, previewed from template "412"
// with "_DateName" (T6) and "_ShowDeleted". Its inputs, shared with report
// 430 (TReceiptsDialog): the voucher type boxes, the patient box whose
// picker fills the patient number edit (typing a name empties it), the file
// type list and the file numbers edit ("1-5, 7").
#pragma once

#include "client/reports/BillReportDialog.h"
#include "client/reports/Rep_412Rules.h"

class TvelEdit;

class TReceiptsDialog : public TBillReportDialog
{
    Q_OBJECT
public:
    // The voucher types offered, with their box captions.
    struct VoucherTypeBox
    {
        int type;
        QString captionE;
        QString captionA;
    };
    TReceiptsDialog(ReportDialogSetup setup, const std::vector<VoucherTypeBox> &types, QWidget *parent);

    std::vector<TvelCheckBox *> cbVoucherTypes;
    TReportPatientBox *PatientName = nullptr;
    TvelEdit *Cust_id = nullptr;
    TqalLookupCombo *File_type = nullptr;
    TvelEdit *FileNumbers = nullptr;
    TvelCheckBox *cbShowDeleted = nullptr;

protected:
    // The inputs as the query builders read them.
    ReceiptsInputs receiptsInputs(const ReportPeriod &period) const;
    // "Show deleted records" after the report's own lists.
    void addShowDeletedLast();
    void beforeOpen(bool &cancel) override;
    // Builds the text with `sql`; a file number list that cannot be read
    // shows why, puts the focus on it and ends the click.
    QString guardedSql(const std::function<QString()> &sql);

private:
    std::vector<int> m_voucherTypes; // the type of each box
};

class TRep412 : public TReceiptsDialog
{
    Q_OBJECT
public:
    explicit TRep412(QWidget *parent = nullptr);

    TqalLookupCombo *Class_id = nullptr;

protected:
    QString buildSql(const ReportPeriod &period) override;
};

// The browser's entry: the dialog on the page when the user may open Rep_412.
void PrintRep412(TvelTabSheet *page);
