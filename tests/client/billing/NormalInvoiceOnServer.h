// The fixture of the cash invoice editor against the application server on
// loopback: three patients (a non-citizen and a citizen of a class with 10 %
// on service A, one without a class), services A (100, offer 80) and B (35,
// offer 30) and a consultation, a doctor with seven return days, 15 % VAT for
// all services before deduction and rounding up to the next whole amount
// (check 2 of the centre), the editor's windows driven offscreen with their
// pickers and prompts answered by the test, the other screens' procedures
// recorded, and the database read directly for exact money.
#pragma once

#include "client/FreshServerClient.h"
#include "support/UserInput.h"

#include "client/billing/Edit_Normal_Invoice.h"
#include "client/billing/Select_Service_Item.h"
#include "client/core/CommandRegistry.h"
#include "client/core/SettingsCalendar.h"
#include "client/finance/VoucherForm.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/sql/SqlConnection.h"
#include "server/core/WriteTransaction.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace invoicetest {

inline Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

inline Currency moneyOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    if (!v.isValid() || v.isNull())
        return Currency();
    return Currency::parse(v.toString()).value_or(Currency::fromRaw(-1));
}

// Processes events until `done` answers true or ten seconds pass.
inline bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

using userinput::ModalAnswer;

// A service picker answered with `procId` ("Use Offer Price" as `offer`).
inline std::function<void(TFormSelectService &)> choose(int procId, bool offer = false)
{
    return [procId, offer](TFormSelectService &picker) {
        picker.db().Locate(QStringLiteral("Proc_id"), procId);
        picker.xUseOffer->setChecked(offer);
        picker.accept();
    };
}

class NormalInvoiceOnServer : public FreshServerClient
{
protected:
    static constexpr int ClassPatient = 1001; // non-citizen, class 10 % on A
    static constexpr int CitizenPatient = 1002; // citizen, the same class
    static constexpr int PlainPatient = 1003; // no class
    static constexpr int A = 940, B = 941, Consultation = 942;
    static constexpr int Doctor = 4, Clinic = 1;

    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        Vel::SetAppRightToLeft(false);
        UserPrivileges.clear();
        CurrentUser = TzSecUserInfo();
        CurrentUser.User_id = 2;
        CurrentUser.User_name = QStringLiteral("Admin");
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Classes (Class_id, Company_id, Name_a, Name_e) Values (3, 0, 'ذهبية', 'Gold')",
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, National_id, Class_id, "
            "Card_id, Debits, Credits, Is_active) Values "
            "(1001, 1, 10, 'أحمد علي', 'Ahmad Ali', 2, 3, 'C-77', 0, 0, 1), "
            "(1002, 1, 11, 'سعيد', 'Saeed', 1, 3, '', 0, 0, 1), "
            "(1003, 1, 12, 'منى', 'Mona', 2, 0, '', 0, 0, 1)",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Offer_cost, Is_active) Values "
            "(940, 2, 'خدمة أ', 'Service A', 100, 80, 1), (941, 2, 'خدمة ب', 'Service B', 35, 30, 1), "
            "(942, 1, 'كشف', 'Consultation', 50, 0, 1)",
            "Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_disc) Values (3, 940, 2, 10), (3, 941, 2, 0)",
            "Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) Values (4, 'د. سالم', 'Dr Salem', 7)",
            "Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e) Values (6, 1, 'فني', 'Tech One')",
        }));
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        useSettings(false, false);
        today = QDate::currentDate();

        // The other screens' procedures, recorded.
        for (const char *name : {"ShowVoucherCollect", "ShowVoucherOutlay", "PrintRep418b", "PrintRep503Normal",
                                 "PrintRep503Voucher", "PrintRep405"}) {
            const QString n = QString::fromLatin1(name);
            RegisterCommand(n, CommandTextProc([this, n](const QString &a) { calls << n + QLatin1Char(' ') + a; }));
        }
    }

    void TearDown() override
    {
        WriteTransaction::SetFaultHook(nullptr);
        for (const QPointer<TEditNormalInvoiceForm> &f : forms)
            delete f.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Vel::SetAppRightToLeft(false);
        SetupData = TAppSetupDataRec();
        UserPrivileges.clear();
        FreshServerClient::TearDown();
    }

    // Contract 3 of insurer 7, class 4 of patient 1003 (card M-55): group 2
    // at 10 % discount and a bear of 20 %, a visit bear of 50 that is what a
    // visit costs (`isMaxDayBear`: only a maximum); services 950 (200) and
    // 951 (100) listed, 952 (70) not.
    void storeContract(bool isMaxDayBear = false)
    {
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (7, 'التعاونية', 'Tawuniya')",
            "Insert Into company_Contracts (Contract_id, Company_id, IC_id, Contract_Name_a, Contract_Name_e, "
            "Responsible_Name_a, Responsible_Name_e, Is_active, Date_Start, Date_End, Date_Stop) Values (3, 1, 7, "
            "'عقد النور', 'Noor contract', 'م', 'R', 1, 20000101, 20991231, 20991231)",
            "Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
            "Chronic_Year_Coverage, Max_Day_Bear, IsMaxdayBear) Values (4, 3, 'فئة أ', 'Class A', -1, -1, -1, 50, 0)",
            "Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
            "Max_Day_Bear, Coverage, Bear_Type) Values (4, 3, 2, 10, 20, -1, -1, -1, 1)",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Offer_cost, Is_active) Values "
            "(950, 2, 'أشعة', 'X-ray', 200, 0, 1), (951, 2, 'تحليل', 'Analysis', 100, 0, 1), "
            "(952, 2, 'غير مغطاة', 'Not covered', 70, 0, 1)",
            "Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, Discount, "
            "Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 2, 950, 0, -1, -1, -1, -1), "
            "(4, 3, 2, 951, 0, -1, -1, -1, -1)",
            "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, Contract_Card_id) Values "
            "(1003, 3, 4, 'M-55')",
        }));
        if (isMaxDayBear)
            run(QStringLiteral("Update Contract_Classes Set IsMaxdayBear = 1 Where Contract_id = 3"));
    }

    // 15 % for all services; VAT before or after deduction; citizens free of
    // tax or not; rounding up to the next whole amount. The editor reads the
    // settings cache, the server the settings table at every save.
    void useSettings(bool afterDeduction, bool avoidCitizens)
    {
        useTaxBase(afterDeduction ? billing::VatBase::AfterDeduction : billing::VatBase::BeforeDeduction,
                   avoidCitizens);
    }
    // The same with any tax base (Kept: none of the three set).
    void useTaxBase(billing::VatBase base, bool avoidCitizens)
    {
        using billing::VatBase;
        SetupData = TAppSetupDataRec();
        SetupData.ConsultID = 1;
        SetupData.UseTax = true;
        SetupData.One_ratio_for_all_services = true;
        SetupData.Tax_Ratio = Currency(15);
        SetupData.Avoid_Saudian_of_tax = avoidCitizens;
        SetupData.Calculate_the_tax_on_the_price_before_deduction = base == VatBase::BeforeDeduction;
        SetupData.Calculate_the_tax_on_the_price_after_deduction = base == VatBase::AfterDeduction;
        SetupData.Calculating_the_tax_on_bear = base == VatBase::OnBear;
        SetupData.RoundingNormalInvoice = 3;
        const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
        run(QStringLiteral("Delete From Settings Where Setting_id In (156, 270, 271, 272)"));
        run(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                           "(156, 'RoundingNormalInvoice', '3', 0, 0), "
                           "(270, 'Calculate_the_tax_on_the_price_before_deduction', '%1', 0, 0), "
                           "(271, 'Calculate_the_tax_on_the_price_after_deduction', '%2', 0, 0), "
                           "(272, 'Calculating_the_tax_on_bear', '%3', 0, 0)")
                .arg(flag(SetupData.Calculate_the_tax_on_the_price_before_deduction),
                     flag(SetupData.Calculate_the_tax_on_the_price_after_deduction),
                     flag(SetupData.Calculating_the_tax_on_bear)));
        // The server prices the lines by the same tax settings.
        run(QStringLiteral("Delete From Settings Where Setting_id In (215, 269, 275, 276, 277)"));
        run(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                           "(215, 'ForceChangeServiceCostinNoraml', '%1', 0, 0), (269, 'UseTax', 'True', 0, 0), "
                           "(275, 'One_ratio_for_all_services', 'True', 0, 0), "
                           "(276, 'Avoid_Saudian_of_tax', '%2', 0, 0), (277, 'Tax_Ratio', '15', 0, 0)")
                .arg(flag(SetupData.ForceChangeServiceCostinNoraml), flag(avoidCitizens)));
    }

    void run(const QString &tsql)
    {
        const sql::SqlResult r = db->execute(tsql);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << tsql.toStdString();
    }
    QVariant value(const QString &tsql) const
    {
        const sql::SqlResult r = db->execute(tsql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }
    QVector<QVariant> row(const QString &tsql) const { return db->execute(tsql).rows.value(0); }
    int count(const QString &table, const QString &where = QStringLiteral("1 = 1")) const
    {
        return value(QStringLiteral("Select Count(*) From %1 Where %2").arg(table, where)).toInt();
    }
    Currency headerMoney(int billId, const char *column) const
    {
        return moneyOf(value(QStringLiteral("Select %1 From Bills_a Where Bill_type = 1 And Bill_id = %2")
                                 .arg(QLatin1String(column))
                                 .arg(billId)));
    }
    // The patient's debits and credits: on his file and in this month's ledger row.
    std::pair<Currency, Currency> patientLedger(int custId) const
    {
        const auto r = row(QStringLiteral("Select Trans_debits, Trans_credits From Cust_ledger Where Cust_id = %1 And "
                                          "Year_id = %2 And Month_id = %3")
                               .arg(custId)
                               .arg(today.year())
                               .arg(today.month()));
        return {moneyOf(r.value(0)), moneyOf(r.value(1))};
    }
    std::pair<Currency, Currency> cashLedger() const
    {
        const auto r = row(QStringLiteral("Select Trans_debits, Trans_credits From Cash_ledger Where Year_id = %1 And "
                                          "Month_id = %2")
                               .arg(today.year())
                               .arg(today.month()));
        return {moneyOf(r.value(0)), moneyOf(r.value(1))};
    }
    Currency patientBalance(int custId) const
    {
        const auto r = row(QStringLiteral("Select Debits, Credits From Customers Where Cust_id = %1").arg(custId));
        return moneyOf(r.value(0)) - moneyOf(r.value(1));
    }

    // A window on a new invoice for the patient, with the clinic chosen.
    TEditNormalInvoiceForm *openNew(int custId, int doctor = Doctor, int clinic = Clinic)
    {
        auto *form = new TEditNormalInvoiceForm(0, doctor, Currency(custId));
        forms << form;
        if (!form->Open())
            return nullptr;
        form->show();
        if (clinic > 0)
            form->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(clinic);
        return form;
    }
    TEditNormalInvoiceForm *openSaved(int billId, int custId)
    {
        auto *form = new TEditNormalInvoiceForm(billId, 0, Currency(custId));
        forms << form;
        if (!form->Open())
            return nullptr;
        form->show();
        return form;
    }

    // Adds a line through the service picker; the line stays in edit.
    void pick(TEditNormalInvoiceForm &form, int procId, bool offer = false)
    {
        ModalAnswer<TFormSelectService> picker(choose(procId, offer));
        RunGuarded([&] { form.AddLine(); });
        ASSERT_EQ(picker.count(), 1);
        ASSERT_EQ(form.Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), procId);
    }
    // Saves the line being edited; the picker that opens for the next
    // service is cancelled.
    void saveLine(TEditNormalInvoiceForm &form)
    {
        ModalAnswer<TFormSelectService> next([](TFormSelectService &p) { p.reject(); });
        const int before = messages.count();
        form.btnSave->click();
        ASSERT_EQ(messages.count(), before) << messages.lastText().toStdString();
        ASSERT_TRUE(waitFor([&] { return next.count() == 1; })) << "the picker opens again for the next service";
        ASSERT_TRUE(waitFor([&] { return form.Lines().State() == DataSetState::Browse; }));
    }
    void addLine(TEditNormalInvoiceForm &form, int procId, bool offer = false)
    {
        ASSERT_NO_FATAL_FAILURE(pick(form, procId, offer));
        ASSERT_NO_FATAL_FAILURE(saveLine(form));
    }
    // Moves the grid to the line of that service.
    void goTo(TEditNormalInvoiceForm &form, int procId)
    {
        ASSERT_TRUE(form.Lines().Locate(QStringLiteral("Proc_id"), procId));
    }
    // Closes the window through its close rule; true when it closed.
    bool closeWindow(TEditNormalInvoiceForm *form)
    {
        QPointer<TEditNormalInvoiceForm> guard(form);
        form->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull() || !guard->isVisible();
    }
    int billIdOf(TEditNormalInvoiceForm &form) const { return form.State().storedHeader.billId; }
    // The invoice's collecting voucher taken by its keys inside the main
    // window's area: F8 on the invoice, F12 on the voucher, which proposes
    // what is due, `saved` once it is saved, then Esc; back on the invoice.
    void collectByItsVoucher(QMdiArea &area, TEditNormalInvoiceForm *form, const std::function<void()> &saved)
    {
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        ASSERT_EQ(area.activeSubWindow()->widget(), form);
        QTest::keyClick(form, Qt::Key_F8);
        TVoucherForm *voucher = nullptr;
        ASSERT_TRUE(waitFor([&] {
            voucher = area.activeSubWindow() ? dynamic_cast<TVoucherForm *>(area.activeSubWindow()->widget()) : nullptr;
            return voucher != nullptr;
        })) << messages.lastText().toStdString();
        QPointer<TVoucherForm> open = voucher;
        QTest::keyClick(voucher, Qt::Key_F12);
        ASSERT_TRUE(waitFor([&] { return voucher->db().State() == DataSetState::Browse; }))
            << messages.lastText().toStdString();
        ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        ASSERT_NO_FATAL_FAILURE(saved());
        QTest::keyClick(voucher, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return open.isNull() || !open->isVisible(); }));
        ASSERT_TRUE(waitFor([&] { return area.activeSubWindow() && area.activeSubWindow()->widget() == form; }));
    }

    std::unique_ptr<sql::SqlConnection> db;
    QDate today;
    QStringList calls;
    CommandRegistryScope registry;
    QList<QPointer<TEditNormalInvoiceForm>> forms;
};

} // namespace invoicetest
