// The company periodic invoice editor.
#include "client/billing/Edit_InsurPeriodic_Invoice.h"

#include "client/core/CommandRegistry.h"
#include "client/core/RightsChecks.h"
#include "client/core/DataBar.h"
#include "toolkit/TvelSpeedButton.h"

#include <QHBoxLayout>

// Adapts the company invoice editor to periodic invoices. The frame starts from
// CompanyInvoiceFrame and replaces the identity, captions and columns, while its periodic flag
// reaches the rules through CompanyState. The window adds a patient-record button and its own way
// of printing a saved receipt. Opening goes through ShowCompanyInvoiceEditor, whose maker receives
// the contract, class, card and patient as parameters because the picker may have replaced the
// ones first asked for.
InvoiceEditorFrame InsurPeriodicInvoiceFrame()
{
    InvoiceEditorFrame f = CompanyInvoiceFrame();
    f.screenKey = QStringLiteral("Edit_InsurPeriodic_Invoice");
    f.objectName = QStringLiteral("EditInsurPeriodicInvoice");
    f.providerPrefix = QStringLiteral("Edit_InsurPeriodic_Invoice_Invoice");
    f.captionE = QStringLiteral("Insurance Periodic Invoice");
    f.captionA = QStringLiteral("فاتورة تأمين دورية");
    f.periodic = true;
    f.columns = {
        {"Proc_id", "Proc_id", "No.", "الرقم", 50},          {"ProcNameE", "ProcNamea", "Service", "الخدمة", 220},
        {"Unit_price", "Unit_price", "Cost", "التكلفة", 75}, {"Qty", "Qty", "Quantity ", "الكمية", 60},
        {"Gross", "Gross", "Total", "الإجمالي", 80},         {"Bear", "Bear", "Bear", "التحمل", 80},
        {"LineVAT", "LineVAT", "VAT", "الضريبة", 65},        {"techNameE", "TechNameA", "Technical", "الفني", 120},
    };
    return f;
}

TEditInsurPeriodicInvoice::TEditInsurPeriodicInvoice(int billId, int contractId, int classId, const QString &cardId,
                                                     Currency custId, QWidget *parent)
    : TEditInvoice(InsurPeriodicInvoiceFrame(), CompanyState(InsurPeriodicInvoiceFrame()), billId, contractId, classId,
                   cardId, custId, parent)
{
    // Called here and not in the protected base constructor, since virtual calls made during base
    // construction would not reach this class's overrides.
    build();
    btnEditPatient = NewBarButton(this, "btnEditPatient", "Edit patient record", "تعديل بيانات المريض",
                                  QKeyCombination(), [this] { EditPatientRecord(); });
    btnEditPatient->setEnabled(CommandRegistered(QStringLiteral("EditCompanyCust")));
    ToolBar->insertWidget(ToolBar->indexOf(btnExit), btnEditPatient);
}

void TEditInsurPeriodicInvoice::EditPatientRecord()
{
    CheckOpen(m_frame.screenKey);
    // A stored invoice names its own patient, which wins over the one the window was opened for;
    // without a positive number there is no record to open.
    const qint64 patient = m_state.headerStored ? m_state.storedHeader.custId : m_custId.units();
    if (patient <= 0)
        return;
    // Contract 12, class 3 and patient 450 are passed as "12|3|450".
    RunCommandQuery(QStringLiteral("EditCompanyCust"),
                    QStringLiteral("%1|%2|%3").arg(contractId()).arg(classId()).arg(patient));
    readPatient();
}

void TEditInsurPeriodicInvoice::printSavedReceipt(int receipt)
{
    runCommand(QStringLiteral("PrintRep503Voucher"),
               QStringLiteral("%1|%2|0|0").arg(m_state.voucherCount).arg(receipt));
    // The fields are count, receipt, contract and 0, so receipt 900 under contract 12 goes out
    // first as "1|900|0|0" and then, with a printed count of 2, as "2|900|12|0".
    runCommand(QStringLiteral("PrintRep503Voucher"),
               QStringLiteral("%1|%2|%3|0").arg(m_printedVoucherCount).arg(receipt).arg(contractId()));
}

void ShowEditInsurPeriodicInvoice(int BillId, int ContractId, int ClassId, const QString &CardId, Currency CustId)
{
    ShowCompanyInvoiceEditor(InsurPeriodicInvoiceFrame().screenKey, BillId, ContractId, ClassId, CardId, CustId,
                             [&](int contractId, int classId, const QString &card, Currency custId) {
                                 return new TEditInsurPeriodicInvoice(BillId, contractId, classId, card, custId);
                             });
}
