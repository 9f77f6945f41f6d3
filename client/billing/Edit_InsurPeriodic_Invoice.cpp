// The company periodic invoice editor.
#include "client/billing/Edit_InsurPeriodic_Invoice.h"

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
        {"Proc_id", "Proc_id", "No.", "الرقم", 50},
        {"ProcNameE", "ProcNamea", "Service", "الخدمة", 220},
        {"Unit_price", "Unit_price", "Cost", "التكلفة", 75},
        {"Qty", "Qty", "Quantity ", "الكمية", 60},
        {"Gross", "Gross", "Total", "الإجمالي", 80},
        {"Bear", "Bear", "Bear", "التحمل", 80},
        {"LineVAT", "LineVAT", "VAT", "الضريبة", 65},
        {"techNameE", "TechNameA", "Technical", "الفني", 120},
    };
    return f;
}

TEditInsurPeriodicInvoice::TEditInsurPeriodicInvoice(int billId, int contractId, int classId, const QString &cardId,
                                                     Currency custId, QWidget *parent)
    : TEditInvoice(InsurPeriodicInvoiceFrame(), CompanyState(InsurPeriodicInvoiceFrame()), billId, contractId, classId,
                   cardId, custId, parent)
{
    build();
}

void ShowEditInsurPeriodicInvoice(int BillId, int ContractId, int ClassId, const QString &CardId, Currency CustId)
{
    ShowCompanyInvoiceEditor(InsurPeriodicInvoiceFrame().screenKey, BillId, ContractId, ClassId, CardId, CustId,
                             [&](int contractId, int classId, const QString &card, Currency custId) {
                                 return new TEditInsurPeriodicInvoice(BillId, contractId, classId, card, custId);
                             });
}
