// The cash periodic invoice editor.
#include "client/billing/Edit_Normal_PeriodicProcs.h"

#include "client/billing/Edit_Normal_InvoiceRules.h"

#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"

// Makes the periodic editor out of the cash invoice editor: the cash frame with its own keys,
// captions and flags, then a constructor that hides the controls a periodic invoice does not use.
InvoiceEditorFrame PeriodicInvoiceFrame()
{
    InvoiceEditorFrame f = CashInvoiceFrame();
    f.screenKey = QStringLiteral("Edit_Normal_PeriodicProcs");
    f.objectName = QStringLiteral("EditNormalPeriodicProcs");
    f.providerPrefix = QStringLiteral("Edit_Normal_PeriodicProcs_Invoice");
    f.captionE = QStringLiteral("Normal Periodic Procs");
    f.captionA = QStringLiteral("الإجراءات الدورية للمرضى العاديين");
    f.periodic = true;
    f.newLineAfterSave = false;
    return f;
}

TEditNormalPeriodicProcs::TEditNormalPeriodicProcs(int billId, int doctorId, Currency custId, QWidget *parent)
    : TEditNormalInvoiceForm(PeriodicInvoiceFrame(), CashState(PeriodicInvoiceFrame()), billId, doctorId, custId,
                             parent)
{
    // Must come first, since the lines below change the finished controls and grid columns.
    build();
    // No Collect All, and the discount is the lines' own, typed in the
    // discount column: no invoice discount and no discount-percentage column.
    btnCollectAll->hide();
    // Hiding the button does not take its key away, so the key is cleared too.
    btnCollectAll->setHotKey(QKeyCombination());
    xDiscPercent->hide();
    lbDiscPercent->hide();
    G->Columns(ColDiscountPercent).Visible = false;
    G->ColumnsChanged();
}

void ShowEditNormalPeriodicProcs(int BillId, int DoctorId, Currency CustId)
{
    // The window takes the patient handed to the lambda, not CustId, which may be 0 until one is
    // picked.
    ShowNormalInvoiceEditor(PeriodicInvoiceFrame().screenKey, BillId, CustId,
                            [&](Currency custId) { return new TEditNormalPeriodicProcs(BillId, DoctorId, custId); });
}
