// The company invoice editor ("  Invoice", screen key Edit_Invoice): the
// cash editor's window (TEditNormalInvoiceForm) for bill type 2 over
// TCompanyInvoiceState (Edit_InvoiceRules.h). Its header adds the
// insurance company, the contract and the class; its footer shows the total
// cost, the company's share ("Coverage"), "Total Bear", what is due, the VAT,
// the amount paid and the receipt; its grid shows service, name, price,
// quantity, gross, VAT, the patient's bear and the technician. Lines are
// entered with the service picker (Space in the first two columns) and
// never changed; a line is deleted on today's invoice only, after a
// question, and every line change is one SaveInvoice that rewrites the
// patient's whole visit on the server.
#pragma once

#include "client/billing/Edit_InvoiceRules.h"
#include "client/billing/Edit_Normal_Invoice.h"

class TEditInvoice : public TEditNormalInvoiceForm
{
public:
    // `billId` 0 starts a new invoice for the patient under the contract,
    // class and medical card given.
    TEditInvoice(int billId, int contractId, int classId, const QString &cardId, Currency custId,
                 QWidget *parent = nullptr);

    const TCompanyInvoiceState &CompanyState() const { return *m_company; }
    const ContractedCustInfoRec &ContractInfo() const { return m_contract; }

    void GridKey(int column, int &key) override;
    void DeleteLine() override;
    // A new line for the service picker (the picker starts one when the
    // current line is a saved one).
    void PickCompanyService();
    void PickCompanyTechnician();

    TvelEdit *xCompany = nullptr;
    TvelEdit *xContract = nullptr;
    TveldbEdit *xCo_disc = nullptr;

protected:
    // A company editor of another frame (the periodic one) over its state;
    // the derived constructor calls build().
    TEditInvoice(const InvoiceEditorFrame &frame, std::unique_ptr<TCompanyInvoiceState> state, int billId,
                 int contractId, int classId, const QString &cardId, Currency custId, QWidget *parent);
    // The company editors' state for a frame.
    static std::unique_ptr<TCompanyInvoiceState> CompanyState(const InvoiceEditorFrame &frame);

    void addHeaderRows(QGridLayout *grid, int row) override;
    void buildFooter(QBoxLayout *layout) override;
    void addCalculatedFields() override;
    void initNewHeader(ClientDataSet &set) override;
    void calcLine(ClientDataSet &set) override;
    bool readPatientInfo(bool again) override;
    void showPatient() override;
    void serviceChanged() override;
    void quantityChanged() override;
    void lineMoneyChanged() override;
    void priceChanged() override { lineMoneyChanged(); }
    void printInvoice(int voucherCount) override;
    int printContract() const override { return m_contractId; }
    int contractId() const { return m_contractId; }
    int classId() const { return m_classId; }

private:
    void startLineIfBrowsing();
    // The line's VAT again; `refused`: the line back to one at no price and
    // the refusal said.
    void rewriteLine(bool refused, finance::MoneyRefusal refusal);

    TCompanyInvoiceState *m_company;
    int m_contractId;
    int m_classId;
    QString m_cardId;
    ContractedCustInfoRec m_contract;
    ContractedProcInfoRec m_terms;
};

// The company invoice editor's frame.
InvoiceEditorFrame CompanyInvoiceFrame();

// The open procedure of a company editor of the screen key `key`:
// `make` creates its window for the patient, contract, class and card given
// or picked.
using CompanyEditorMaker =
    std::function<TEditInvoice *(int contractId, int classId, const QString &cardId, Currency custId)>;
void ShowCompanyInvoiceEditor(const QString &key, int BillId, int ContractId, int ClassId, const QString &CardId,
                              Currency CustId, const CompanyEditorMaker &make);
// The open procedure of the front desk and the doctors' waiting list: the
// Open right of Edit_Invoice; the patient, contract, class and card from
// the contracted-patient picker when `CustId` is 0 (none chosen: nothing
// opens); the patient's last visit; then a new window on the invoice
// `BillId` (0: a new invoice).
void ShowEditInvoice(int BillId, int ContractId, int ClassId, const QString &CardId, Currency CustId);
