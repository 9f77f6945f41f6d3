// The company invoice editor.
#include "client/billing/Edit_Invoice.h"

#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/ContractRules.h"
#include "client/patients/Last_Patient_Info.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/NumberFormat.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QVBoxLayout>

using finance::MoneyRefusal;

namespace {

// Runs the company invoice window on top of TEditNormalInvoiceForm. A picked service or a typed
// quantity or price arrives in a change handler, which takes the line with readLine, lets
// TCompanyInvoiceState work it out and stores it with writeLine. The contract record filled by
// readPatientInfo feeds the header texts, the new invoice's contract fields and the terms of each
// service, so it has to be read before a service is priced. The opening procedures at the end find
// the patient, through the picker if need be, and create the window.
const QString screenKey = QStringLiteral("Edit_Invoice");

} // namespace

// The periodic editor copies this frame and replaces only some of it, so the visit card key, the
// price and new-line flags and the message table set here hold for both windows.
InvoiceEditorFrame CompanyInvoiceFrame()
{
    InvoiceEditorFrame f;
    f.billType = billing::CompanyBill;
    f.screenKey = screenKey;
    f.objectName = QStringLiteral("EditInvoice");
    f.providerPrefix = QStringLiteral("Edit_Invoice_Invoice");
    f.captionE = QStringLiteral("  Invoice");
    f.captionA = QStringLiteral("  فاتورة");
    // Listed in the order of CompanyInvoiceColumn, because ColumnEditable and CompanySpaceOpens go
    // by position: Technician must stay at 7, or Space would open the wrong picker.
    f.columns = {
        {"Proc_id", "Proc_id", "No.", "الرقم", 50},
        {"ProcNameE", "ProcNamea", "Service", "الخدمة", 240},
        {"Unit_price", "Unit_price", "Price", "السعر", 75},
        {"Qty", "Qty", "Qty", "الكمية", 45},
        {"Gross", "Gross", "Gross", "الإجمالي", 80},
        {"LineVAT", "LineVAT", "VAT", "الضريبة", 65},
        {"Bear", "Bear", "Bear", "التحمل", 80},
        {"techNameE", "TechNameA", "Technician", "الفني", 130},
    };
    f.visitCardKey = QKeyCombination(Qt::ControlModifier, Qt::Key_F7);
    f.offerPrices = false;
    f.newLineAfterSave = false;
    f.messages = &CompanyInvoiceMessages;
    return f;
}

namespace {

// What the picker answered; a patient of 0 stands for no choice, and the other fields then mean
// nothing.
struct ContractedPick
{
    Currency custId;
    int contractId = 0, classId = 0;
    QString card;
};

// The contracted-patient picker, run by name ("Cust_id|contract|class|card";
// nothing chosen, or no picker registered: patient 0).
ContractedPick pickContractedPatient()
{
    const QString picked = RunCommandQuery(QStringLiteral("SelectContractedPatient"));
    ContractedPick p;
    // An answer of "450|12|3|C77" gives patient 450, contract 12, class 3 and card "C77".
    p.custId = Currency(CommandIntArgument(picked, 0));
    p.contractId = CommandIntArgument(picked, 1);
    p.classId = CommandIntArgument(picked, 2);
    p.card = CommandTailArgument(picked, 3);
    return p;
}

} // namespace

// Static because the constructors call it in their initializer lists, before the window exists.
// The rights are looked up by the frame's own screen key, so the periodic editor is judged by its
// own rights and not by those of this one.
std::unique_ptr<TCompanyInvoiceState> TEditInvoice::CompanyState(const InvoiceEditorFrame &frame)
{
    return std::make_unique<TCompanyInvoiceState>(CompanyInvoiceSettingsOf(SetupData), RightsOf(frame.screenKey),
                                                  frame.periodic);
}

// Hands the work to the protected constructor and then builds the controls. A derived editor uses
// the protected one directly and calls build() itself, so that its controls are built once and
// with its own overrides.
TEditInvoice::TEditInvoice(int billId, int contractId, int classId, const QString &cardId, Currency custId,
                           QWidget *parent)
    : TEditInvoice(CompanyInvoiceFrame(), CompanyState(CompanyInvoiceFrame()), billId, contractId, classId, cardId,
                   custId, parent)
{
    build();
}

// The base takes ownership of the state, and m_company is only a typed view of the same object. It
// is read from m_statePtr because the parameter is already empty after the move, and the cast
// holds because the parameter's type admits nothing but a company state.
TEditInvoice::TEditInvoice(const InvoiceEditorFrame &frame, std::unique_ptr<TCompanyInvoiceState> state, int billId,
                           int contractId, int classId, const QString &cardId, Currency custId, QWidget *parent)
    : TEditNormalInvoiceForm(frame, std::move(state), billId, 0, custId, parent),
      m_company(static_cast<TCompanyInvoiceState *>(m_statePtr.get())), m_contractId(contractId), m_classId(classId),
      m_cardId(cardId)
{
    // IsToday compares the invoice's date with this day and its adjustment together, and that
    // answer decides whether a stored invoice gives up lines.
    m_company->today = TodayIntDate();
    m_company->todayAdjust = SetupData.iHijriAdjust;
}

// ---------------------------------------------------------------- building

void TEditInvoice::addHeaderRows(QGridLayout *grid, int row)
{
    QWidget *panel = grid->parentWidget();
    xCompany = shownOnlyEdit(panel, "xCompany");
    xContract = shownOnlyEdit(panel, "xContract");
    grid->addWidget(captionLabel(panel, "lbCompany", "Insurance company :", "شركة التأمين :"), row, 0);
    grid->addWidget(xCompany, row, 1);
    grid->addWidget(captionLabel(panel, "lbContract", "Contract :", "العقد :"), row, 2);
    grid->addWidget(xContract, row, 3);
}

void TEditInvoice::buildFooter(QBoxLayout *layout)
{
    FooterPanel = new QWidget(this);
    FooterPanel->setObjectName(QStringLiteral("FooterPanel"));
    auto *grid = new QGridLayout(FooterPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    xTotal_Cost = footerEdit("xTotal_Cost", "Total_Cost", true);
    xCo_disc = footerEdit("xCo_disc", "Co_disc", true);
    xNetCost = footerEdit("xNetCost", "NetCost", true);
    xDue = footerEdit("xDue", "Due", true);
    xVAT_B = footerEdit("xVAT_B", "VAT_B", true);
    xAmount = footerEdit("xAmount", "Amount", false);
    xReceipt_id = footerEdit("xReceipt_id", "Receipt_id", true);
    grid->addWidget(captionLabel(FooterPanel, "lbTotal_Cost", "Total cost :", "إجمالي التكلفة :"), 0, 0);
    grid->addWidget(xTotal_Cost, 0, 1);
    grid->addWidget(captionLabel(FooterPanel, "lbCo_disc", "Coverage :", "التغطية :"), 0, 2);
    grid->addWidget(xCo_disc, 0, 3);
    grid->addWidget(captionLabel(FooterPanel, "lbNetCost", "Total Bear :", "إجمالي التحمل :"), 0, 4);
    grid->addWidget(xNetCost, 0, 5);
    grid->addWidget(captionLabel(FooterPanel, "lbVAT_B", "VAT :", "الضريبة :"), 1, 0);
    grid->addWidget(xVAT_B, 1, 1);
    grid->addWidget(captionLabel(FooterPanel, "lbDue", "Due :", "المستحق :"), 1, 2);
    grid->addWidget(xDue, 1, 3);
    grid->addWidget(captionLabel(FooterPanel, "lbAmount", "Amount paid :", "المبلغ المدفوع :"), 2, 0);
    grid->addWidget(xAmount, 2, 1);
    grid->addWidget(captionLabel(FooterPanel, "lbReceipt_id", "Receipt No. :", "رقم الإيصال :"), 2, 2);
    grid->addWidget(xReceipt_id, 2, 3);
    // Odd columns hold the edits and even ones their captions, so only the edits grow with the
    // window.
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
    widenEdits(FooterPanel);
    layout->addWidget(FooterPanel);
}

void TEditInvoice::addCalculatedFields()
{
    TEditNormalInvoiceForm::addCalculatedFields();
    // The name must match the frame's Bear column and the field calcLine fills; being calculated,
    // its value is worked out here and not read from the line's row.
    Field &bear = m_db2.Add<CurrencyField>(QStringLiteral("Bear"));
    bear.SetDisplayFormat(NumberFormat::MoneyPicture());
    bear.SetFieldKind(FieldKind::Calculated);
}

void TEditInvoice::initNewHeader(ClientDataSet &set)
{
    // The contract record wins once it is filled; while its number is still 0, the contract and
    // class the window was opened with are used.
    set.FieldByName(QStringLiteral("Contract_id"))
        .SetAsInteger(m_contract.Contract_id ? m_contract.Contract_id : m_contractId);
    set.FieldByName(QStringLiteral("Contract_class_id"))
        .SetAsInteger(m_contract.Contract_Class_id ? m_contract.Contract_Class_id : m_classId);
    set.FieldByName(QStringLiteral("Approval_id")).SetAsString(QString());
}

void TEditInvoice::calcLine(ClientDataSet &set)
{
    TEditNormalInvoiceForm::calcLine(set);
    // No bear is answered for a line still being entered, and the field is then left unset, so the
    // cell stays blank instead of showing 0.
    const std::optional<Currency> bear = TCompanyInvoiceState::Bear(readLine());
    if (bear)
        set.FieldByName(QStringLiteral("Bear")).SetAsCurrency(*bear);
}

// ---------------------------------------------------------------- the patient

bool TEditInvoice::readPatientInfo(bool again)
{
    // Clears the patient number before a repeated read, so the lookup does not start from a record
    // that already names this patient.
    if (again)
        m_contract.Cust_id = Currency();
    if (!GetContractedCustomerInfo(m_contractId, m_contract, m_custId))
        return false;
    // WithContractService prices by this flag, so it must follow every successful read; a failed
    // one leaves the flag as it was.
    m_company->hasSpecialCost = m_contract.HasSpecialCost;
    return true;
}

void TEditInvoice::showPatient()
{
    const bool rtl = Vel::AppRightToLeft();
    // Names follow the window's direction: the Arabic one when it runs right to left or when the
    // English one is empty, otherwise the English one. The class and contract below go by the same
    // rule.
    xCustName->setText(rtl || m_contract.Cust_name_e.isEmpty() ? m_contract.Cust_name : m_contract.Cust_name_e);
    xFileType->setText(m_contract.FileTypeName + QStringLiteral(" (") + QString::number(m_contract.File_id)
                       + QLatin1Char(')'));
    xClass->setText(rtl || m_contract.ClassName_E.isEmpty() ? m_contract.ClassName_A : m_contract.ClassName_E);
    // The card given at opening is shown before the one in the contract record.
    xCardId->setText(m_cardId.isEmpty() ? m_contract.Contract_Card_id : m_cardId);
    xBalance->setText(m_contract.BalanceText);
    if (xContract)
        xContract->setText(rtl || m_contract.Contract_Name_e.isEmpty() ? m_contract.Contract_Name_A
                                                                       : m_contract.Contract_Name_e);
    if (xCompany) {
        // The name takes two steps, from the contract to its company number and from there to the
        // company's row. With company 5, a left-to-right window and an empty English name, the
        // Arabic name of "IC_id=5" is shown. A failed remote call is swallowed so that the rest of
        // the patient's header still appears, with the company left blank.
        QString company;
        try {
            const QVariant ic = RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("IC_ID"),
                                              ContractRules::ContractRowCriteria(m_contractId));
            const QString where = InsuranceCompanyRowCriteria(ic.toInt());
            if (ic.toInt() > 0 && !rtl)
                company = RemoteDLookup(QStringLiteral("InsuranceCompany"), QStringLiteral("Name_e"), where).toString();
            if (ic.toInt() > 0 && company.isEmpty())
                company = RemoteDLookup(QStringLiteral("InsuranceCompany"), QStringLiteral("Name_a"), where).toString();
        } catch (const RemoteCallError &) {
        }
        xCompany->setText(company);
    }
}

// ---------------------------------------------------------------- lines

void TEditInvoice::serviceChanged()
{
    // Leaves while another field change or a reopening is under way, so that values written by the
    // program are not taken for a new pick.
    if (m_inFieldChange || m_reopening)
        return;
    const NormalInvoiceLine l = readLine();
    const int procId = l.procId;
    MoneyRefusal refusal = MoneyRefusal::None;
    if (procId > 0 && !m_procNames.contains(procId)) {
        // A number missing from the service list clears the line by passing service 0. No refusal
        // is collected, because the message given is InvalidProcName and not the one about missing
        // terms.
        writeLine(m_company->WithContractService(l, 0, 0, ContractedProcInfoRec(), nullptr));
        updateLineColumns();
        refuse(NormalInvoiceCheck{MoneyRefusal::InvalidProcName}, G);
    }
    if (procId > 0) {
        // Read afresh: a service the class does not list leaves no terms behind.
        m_terms = ContractedProcInfoRec();
        GetContractedProcInfo(m_contract, procId, m_terms);
    }
    // Service 0 also comes this way and simply clears the line without a refusal. The line is
    // written before any refusal is raised, so the grid already shows the cleared line by then.
    writeLine(m_company->WithContractService(l, procId, m_procGroups.value(procId), m_terms, &refusal));
    updateLineColumns();
    if (refusal != MoneyRefusal::None)
        refuse(NormalInvoiceCheck{refusal}, G);
}

void TEditInvoice::rewriteLine(bool refused, MoneyRefusal refusal)
{
    NormalInvoiceLine l = readLine();
    if (refused) {
        l.unitPrice = Currency();
        l.qty = 1;
    }
    // VAT is worked out after the reset, so it belongs to the values that are stored. A quantity
    // of 0 at price 80 is written back as quantity 1 at price 0, and only then is IncorrectQty
    // raised.
    writeLine(m_company->WithVat(l));
    if (refused)
        refuse(NormalInvoiceCheck{refusal}, G);
}

void TEditInvoice::quantityChanged()
{
    // Only a quantity below 1 is refused here; the upper limit is tested by CheckLine.
    if (!m_inFieldChange && !m_reopening)
        rewriteLine(readLine().qty < 1, MoneyRefusal::IncorrectQty);
}

void TEditInvoice::lineMoneyChanged()
{
    // A price of zero is accepted, only a negative one is refused.
    if (!m_inFieldChange && !m_reopening)
        rewriteLine(readLine().unitPrice < Currency(), MoneyRefusal::IncorrectCost);
}

void TEditInvoice::startLineIfBrowsing()
{
    // A pick made while no line is being entered starts a new line for it,
    // on an invoice without lines as on one with saved lines.
    if (m_db2.Active() && m_db2.State() == DataSetState::Browse) {
        // MayChangeLine judges the state's own copy of the header and lines, so that copy is
        // refreshed from the data sets first.
        syncState();
        if (!m_company->MayChangeLine(true).ok())
            return;
        m_db2.Append();
    }
}

void TEditInvoice::PickCompanyService()
{
    startLineIfBrowsing();
    PickService();
}

void TEditInvoice::PickCompanyTechnician()
{
    startLineIfBrowsing();
    PickTechnician();
}

void TEditInvoice::GridKey(int column, int &key)
{
    if (key != Qt::Key_Space) {
        TEditNormalInvoiceForm::GridKey(column, key);
        return;
    }
    if (!TCompanyInvoiceState::CompanySpaceOpens(column))
        return;
    // Marks Space as handled before the picker opens, so the grid does not act on it as well. In a
    // column without a picker the key is left as it was.
    key = 0;
    if (column == CoColTech)
        PickCompanyTechnician();
    else
        PickCompanyService();
}

void TEditInvoice::DeleteLine()
{
    // Only a line at rest can be deleted here; one still being entered is left alone.
    if (!m_db2.Active() || m_db2.State() != DataSetState::Browse || m_db2.IsEmpty())
        return;
    syncState();
    const NormalInvoiceCheck check = m_company->MayDeleteLine();
    // No return follows this call, so the method relies on refuse to end it.
    if (!check.ok())
        refuse(check);
    // A periodic line's question is its sessions panel's.
    if (!SessionsPanel && !Sure(Fx->GetBiString(MsgDeleteLine), false))
        return;
    TEditNormalInvoiceForm::DeleteLine();
    // The totals changed with the deletion and must be read again before the comparison. With 100
    // paid and a remaining bear of 60 the message appears; it only informs, and the line stays
    // deleted.
    syncState();
    if (m_company->CreditAboveCost())
        ShowMsg(Fx->GetBiString(MsgCreditAboveCost));
}

void TEditInvoice::printInvoice(int voucherCount)
{
    // Count 1, invoice 5010 and contract 12 are sent as "1|5010|12|0"; the number is the stored
    // header's, not one still being typed.
    runCommand(QStringLiteral("PrintRep503Company"),
               QStringLiteral("%1|%2|%3|0").arg(voucherCount).arg(m_state.storedHeader.billId).arg(m_contractId));
}

// ---------------------------------------------------------------- opening procedure

void ShowCompanyInvoiceEditor(const QString &key, int BillId, int ContractId, int ClassId, const QString &CardId,
                              Currency CustId, const CompanyEditorMaker &make)
{
    // A local copy, because the picker may replace the card. Both lambdas capture by reference, so
    // the maker sees the picked contract, class and card, provided the picker runs before it.
    QString card = CardId;
    ShowNormalInvoiceEditor(
        key, BillId, CustId, [&](Currency custId) { return make(ContractId, ClassId, card, custId); },
        [&] {
            const ContractedPick picked = pickContractedPatient();
            ContractId = picked.contractId;
            ClassId = picked.classId;
            card = picked.card;
            return picked.custId;
        });
}

void ShowEditInvoice(int BillId, int ContractId, int ClassId, const QString &CardId, Currency CustId)
{
    ShowCompanyInvoiceEditor(screenKey, BillId, ContractId, ClassId, CardId, CustId,
                             [&](int contractId, int classId, const QString &card, Currency custId) {
                                 return new TEditInvoice(BillId, contractId, classId, card, custId);
                             });
}
