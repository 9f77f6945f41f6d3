// The company invoice editors' fixture against the application server on
// loopback: the cash editors' fixture with contract 3 of insurer 7 and its
// class 4 for patient 1003, no VAT, company totals rounded up to the next
// whole amount, and the company invoice print recorded.
#pragma once

#include "NormalInvoiceOnServer.h"

#include "client/billing/Edit_Invoice.h"
#include "toolkit/TvelSpeedButton.h"

namespace invoicetest {

class CompanyInvoiceOnServer : public NormalInvoiceOnServer
{
protected:
    static constexpr int Patient = 1003;
    static constexpr int Listed200 = 950, Listed100 = 951, Unlisted = 952;

    void SetUp() override
    {
        NormalInvoiceOnServer::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(storeContract());
        // No VAT; company totals rounded up to the next whole amount.
        SetupData.UseTax = false;
        SetupData.Calculate_the_tax_on_the_price_before_deduction = false;
        SetupData.RoundingInsuranceInvoice = 8;
        run(QStringLiteral("Delete From Settings Where Setting_id In (159, 270, 271, 272)"));
        run(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                           "(159, 'RoundingInsuranceInvoice', '8', 0, 0)"));
        RegisterCommand(QStringLiteral("PrintRep503Company"), CommandTextProc([this](const QString &a) {
                            calls << QStringLiteral("PrintRep503Company ") + a;
                        }));
    }

    // A company editor (`Editor`: TEditInvoice or the periodic one) on the
    // invoice `billId` of the patient, a new one with the doctor and clinic.
    template <class Editor = TEditInvoice>
    Editor *openCompany(int billId = 0)
    {
        auto *form = new Editor(billId, 3, 4, QString(), Currency(Patient));
        forms << form;
        if (!form->Open())
            return nullptr;
        form->show();
        if (billId == 0) {
            form->Header().FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(Doctor);
            form->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
        }
        return form;
    }
    // Enters a service through the picker and saves the line.
    void enter(TEditInvoice &form, int procId)
    {
        ModalAnswer<TFormSelectService> picker(choose(procId));
        RunGuarded([&] { form.AddLine(); });
        ASSERT_EQ(picker.count(), 1);
        ASSERT_FALSE(picker.count() == 1 && form.findChild<QWidget *>(QStringLiteral("xUseOffer")));
        const int before = messages.count();
        form.btnSave->click();
        ASSERT_EQ(messages.count(), before) << messages.lastText().toStdString();
        ASSERT_TRUE(waitFor([&] { return form.Lines().State() == DataSetState::Browse; }));
    }
    Currency companyMoney(const QString &tsql) const { return moneyOf(value(tsql)); }
    Currency visitNet() const
    {
        return companyMoney(QStringLiteral("Select Sum(Total_Cost - Co_disc) From Bills_a Where Bill_type = 2 And "
                                           "Deleted = 0"));
    }
};

} // namespace invoicetest
