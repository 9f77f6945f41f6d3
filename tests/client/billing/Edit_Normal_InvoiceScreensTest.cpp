// The cash invoice editor as the user meets it: opened by its procedure
// (by name too) with the patient picked and the last visit shown, and its
// window with two lines photographed in English and in Arabic into the build
// folder's screenshot folder: the Arabic window runs right to left and its
// captions and names have glyphs in the window's fonts. Back from its
// collecting voucher, the invoice shows what was paid.
#include "NormalInvoiceOnServer.h"

#include "client/billing/BillingCommands.h"
#include "client/billing/Reservations_Day.h"
#include "client/core/ScreenHost.h"
#include "client/finance/FinanceCommands.h"
#include "client/finance/VoucherForm.h"
#include "client/patients/Cust_Select.h"
#include "client/patients/Last_Patient_Info.h"
#include "common/ScreenRegistry.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TveldbEdit.h"

#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

using namespace invoicetest;

class NormalInvoiceScreens : public NormalInvoiceOnServer
{
protected:
    static QList<TEditNormalInvoiceForm *> openWindows()
    {
        QList<TEditNormalInvoiceForm *> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<TEditNormalInvoiceForm *>(w); f && f->isVisible())
                open << f;
        return open;
    }
};

TEST_F(NormalInvoiceScreens, TheOpenProcedurePicksThePatientShowsHisLastVisitAndOpensANewWindowEachCall)
{
    ScreenRegistryScope screens;
    RegisterBillingCommands();
    ASSERT_TRUE(CommandRegistered(QStringLiteral("ShowEditNormalInvoice")));

    // No patient given: the picker asks; nothing chosen opens nothing.
    {
        ModalAnswer<TCustSelectForm> none([](TCustSelectForm &p) { p.reject(); });
        ShowEditNormalInvoice(0, Doctor, Currency());
        EXPECT_EQ(none.count(), 1);
    }
    EXPECT_TRUE(openWindows().isEmpty());
    {
        ModalAnswer<TCustSelectForm> chosen([](TCustSelectForm &p) {
            p.db().Locate(QStringLiteral("Cust_id"), PlainPatient);
            p.Select();
        });
        ShowEditNormalInvoice(0, Doctor, Currency());
        EXPECT_EQ(chosen.count(), 1);
    }
    QList<TEditNormalInvoiceForm *> open = openWindows();
    ASSERT_EQ(open.size(), 1);
    forms << open[0];
    EXPECT_EQ(open[0]->CustInfo().Cust_id, Currency(PlainPatient));
    EXPECT_EQ(open[0]->Header().State(), DataSetState::Insert);
    EXPECT_EQ(open[0]->Header().FieldByName(QStringLiteral("Doctor_id")).AsInteger(), Doctor);
    // The last-visit window of a patient without invoices says so instead.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("No transactions exist")))
        << messages.lastText().toStdString();
    messages.clear();
    open[0]->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
    ASSERT_NO_FATAL_FAILURE(addLine(*open[0], B));
    const int bill = billIdOf(*open[0]);

    // By name, on the saved invoice: the last visit is shown first, then a second window.
    {
        ModalAnswer<TLastPatientInfo> lastVisit([](TLastPatientInfo &w) { w.reject(); });
        RunCommand(QStringLiteral("ShowEditNormalInvoice"), QStringLiteral("%1|0|%2").arg(bill).arg(PlainPatient));
        EXPECT_EQ(lastVisit.count(), 1);
    }
    open = openWindows();
    ASSERT_EQ(open.size(), 2);
    for (TEditNormalInvoiceForm *f : open)
        if (!forms.contains(f))
            forms << f;
    TEditNormalInvoiceForm *second =
        open[0]->State().headerStored && open[0]->Lines().State() == DataSetState::Browse && open[0] != forms.first()
            ? open[0]
            : open[1];
    EXPECT_EQ(billIdOf(*second), bill);
    EXPECT_EQ(second->Lines().RecordCount(), 1);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

// "Res. to Invoice" on the reservations screen, as a receptionist uses it:
// a front-desk user without the cash invoice's rights is refused and the
// reservation stays reserved; with them the invoice window opens for the
// reservation's doctor and patient, the reservation stays reserved until the
// invoice's first service is saved, and is then marked invoiced with it. An
// invoice closed without a service leaves its reservation reserved.
TEST_F(NormalInvoiceScreens, AReservationIsMarkedOnlyTogetherWithItsInvoice)
{
    ScreenRegistryScope screens;
    RegisterBillingCommands();
    const QDate later = today.addDays(3);
    const int day = later.year() * 10000 + later.month() * 100 + later.day();
    run(QStringLiteral("Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, "
                       "Status_id) Values (1, %2, %3, %1, 1000, %4, 1), (2, %2, %3, %1, 1100, %5, 1)")
            .arg(day)
            .arg(Clinic)
            .arg(Doctor)
            .arg(PlainPatient)
            .arg(ClassPatient));
    const auto status = [this](int booking) {
        return value(QStringLiteral("Select Status_id From Reservations Where Booking_Id = %1").arg(booking)).toInt();
    };
    QPointer<TResByDay> reservations = new TResByDay();
    ASSERT_TRUE(reservations->Open());
    reservations->resize(1100, 620);
    reservations->show();
    reservations->SetDay(day);
    ASSERT_EQ(reservations->db().RecordCount(), 2);
    ASSERT_TRUE(reservations->db().Locate(QStringLiteral("Trans_time"), 1000));

    // The front desk: every right on the reservations, none on the invoice.
    TzSecUsersFormPreviliges desk;
    desk.ScreenKey = QStringLiteral("Reservations_Day");
    desk.CanOperate = desk.CanAdd = desk.CanEdit = desk.CanDel = true;
    TzSecUsersFormPreviliges invoice;
    invoice.ScreenKey = QStringLiteral("Edit_Normal_Invoice");
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        UserPrivileges = {desk, invoice};
        messages.clear();
        QTest::mouseClick(reservations->btnToInvoice, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), arabic ? QStringLiteral("ليس لديك الصلاحية لعمل هذه الوظيفة")
                                              : QStringLiteral("You do not have permission to do this task"));
        EXPECT_TRUE(openWindows().isEmpty());
        EXPECT_EQ(status(1), 1);
        EXPECT_EQ(count(QStringLiteral("Bills_a")), 0);
    }
    Vel::SetAppRightToLeft(false);

    // A user with the invoice's rights: the window opens, nothing is marked yet.
    invoice.CanOperate = invoice.CanAdd = invoice.CanEdit = true;
    UserPrivileges = {desk, invoice};
    messages.clear();
    messages.queueAnswer(MessageButton::Yes);
    QTest::mouseClick(reservations->btnToInvoice, Qt::LeftButton);
    QList<TEditNormalInvoiceForm *> open = openWindows();
    ASSERT_EQ(open.size(), 1) << messages.lastText().toStdString();
    forms << open[0];
    EXPECT_EQ(open[0]->CustInfo().Cust_id, Currency(PlainPatient));
    EXPECT_EQ(open[0]->Header().FieldByName(QStringLiteral("Doctor_id")).AsInteger(), Doctor);
    EXPECT_EQ(status(1), 1);
    messages.clear();
    open[0]->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
    ASSERT_NO_FATAL_FAILURE(addLine(*open[0], B));
    EXPECT_EQ(status(1), 2);
    EXPECT_EQ(count(QStringLiteral("Bills_a"),
                    QStringLiteral("Cust_id = %1 And Doctor_id = %2 And Amount = 0").arg(PlainPatient).arg(Doctor)),
              1);
    EXPECT_EQ(
        count(QStringLiteral("Bills_b"), QStringLiteral("Bill_type = 1 And Bill_id = %1").arg(billIdOf(*open[0]))), 1);
    // Back on the reservations, the day shows it invoiced.
    ASSERT_TRUE(reservations->LoadDay());
    ASSERT_TRUE(reservations->db().Locate(QStringLiteral("Trans_time"), 1000));
    EXPECT_EQ(reservations->db().FieldByName(QStringLiteral("Status_id")).AsInteger(), 2);
    EXPECT_FALSE(reservations->btnToInvoice->isEnabled());

    // The other reservation's invoice closed without a service.
    ASSERT_TRUE(reservations->db().Locate(QStringLiteral("Trans_time"), 1100));
    messages.queueAnswer(MessageButton::Yes);
    QTest::mouseClick(reservations->btnToInvoice, Qt::LeftButton);
    open = openWindows();
    TEditNormalInvoiceForm *second = nullptr;
    for (TEditNormalInvoiceForm *f : open)
        if (!forms.contains(f))
            second = f;
    ASSERT_NE(second, nullptr);
    forms << second;
    EXPECT_TRUE(closeWindow(second));
    EXPECT_EQ(status(2), 1);
    EXPECT_EQ(count(QStringLiteral("Bills_a"), QStringLiteral("Cust_id = %1").arg(ClassPatient)), 0);
    delete reservations.data();
}

TEST_F(NormalInvoiceScreens, AnInvoiceWithTwoLinesInEnglishAndArabic)
{
    ToolkitStart::run();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        run(QStringLiteral("Delete From Bills_b; Delete From Bills_a; Delete From Vouchers; Delete From Cust_ledger; "
                           "Delete From Cash_ledger"));
        TEditNormalInvoiceForm *form = openNew(ClassPatient);
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
        ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
        form->Header().Edit();
        form->Header().FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(100));
        form->btnSave->click();
        ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        form->resize(1000, 640);
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(form->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(form->xCustName->text(), arabic ? QStringLiteral("أحمد علي") : QStringLiteral("Ahmad Ali"));
        EXPECT_EQ(form->xDue->text(), QStringLiteral("46.00"));
        form->Lines().First();
        EXPECT_EQ(
            form->Lines().FieldByName(arabic ? QStringLiteral("ProcNamea") : QStringLiteral("ProcNameE")).AsString(),
            arabic ? QStringLiteral("خدمة أ") : QStringLiteral("Service A"));
        if (arabic) {
            const QList<quint32> glyphs =
                testsupport::rightToLeftGlyphs(form->xCustName->text(), form->xCustName->font());
            ASSERT_FALSE(glyphs.isEmpty());
            EXPECT_FALSE(glyphs.contains(0u));
        }
        shots[arabic] = form->grab().toImage();
        EXPECT_TRUE(shots[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/Edit_Normal_Invoice-%1.png").arg(arabic ? "ar" : "en")));
    }
    EXPECT_NE(shots[0], shots[1]);
}

// A price typed into the grid of a class patient's line: the class's 10 %
// follows it as it follows the quantity, and the window shows before saving
// what the server then stores, in either language.
TEST_F(NormalInvoiceScreens, ATypedPriceCarriesTheClassDiscountTheServerStores)
{
    ToolkitStart::run();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        run(QStringLiteral("Delete From Bills_b; Delete From Bills_a; Delete From Cust_ledger"));
        TEditNormalInvoiceForm *form = openNew(ClassPatient);
        ASSERT_TRUE(form);
        form->resize(1000, 640);
        QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(pick(*form, A)); // 100, the class's 10
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        const QModelIndex price = form->G->model()->index(form->G->currentIndex().row(), ColPrice);
        QTest::mouseClick(form->G->viewport(), Qt::LeftButton, {}, form->G->visualRect(price).center());
        QTest::keyClick(form->G, Qt::Key_1);
        // The cell's editor, opened by the key, holds the digit typed.
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : form->G->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), QStringLiteral("1"));
        QTest::keyClicks(editor, QStringLiteral("20"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        ClientDataSet &line = form->Lines();
        EXPECT_EQ(line.FieldByName(QStringLiteral("Unit_price")).AsCurrency(), Currency(120));
        EXPECT_EQ(line.FieldByName(QStringLiteral("Pat_disc")).AsCurrency(), Currency(12)) << "10 % of the typed price";
        EXPECT_EQ(line.FieldByName(QStringLiteral("VAT_B")).AsCurrency(), Currency(18));
        shots[arabic] = form->grab().toImage();
        EXPECT_TRUE(
            shots[arabic].save(testsupport::screenshotFolder()
                               + QStringLiteral("/Edit_Normal_Invoice-typed-price-%1.png").arg(arabic ? "ar" : "en")));

        ModalAnswer<TFormSelectService> next([](TFormSelectService &p) { p.reject(); });
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F12);
        ASSERT_TRUE(waitFor([&] { return line.State() == DataSetState::Browse; }));
        ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        const int bill = billIdOf(*form);
        const auto stored =
            row(QStringLiteral("Select Unit_price, Pat_disc, VAT_B From Bills_b Where Bill_id = %1").arg(bill));
        EXPECT_EQ(moneyOf(stored.value(0)), Currency(120));
        EXPECT_EQ(moneyOf(stored.value(1)), Currency(12));
        EXPECT_EQ(moneyOf(stored.value(2)), Currency(18));
        EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency(138));
        EXPECT_EQ(form->xDue->text(), QStringLiteral("126.00"));
        ASSERT_TRUE(closeWindow(form));
    }
    EXPECT_NE(shots[0], shots[1]);
}

// The invoice's collecting voucher taken by its keys inside the main
// window's area, F8 on the invoice and F12 on the voucher, which proposes
// what is due: back on the invoice when the voucher closes (Esc), the invoice
// shows the amount paid and nothing due, no Refresh pressed.
TEST_F(NormalInvoiceScreens, BackFromItsVoucherTheInvoiceShowsWhatWasPaid)
{
    ToolkitStart::run();
    CommandRegistryScope realScreens; // the voucher screens themselves, not the fixture's records
    RegisterFinanceCommands();
    QMdiArea area;
    area.resize(1280, 760);
    area.show();
    SetScreenArea(&area);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        auto *form = new TEditNormalInvoiceForm(0, Doctor, Currency(PlainPatient));
        forms << form;
        ASSERT_TRUE(form->Open()) << messages.lastText().toStdString();
        ShowInMainWindow(form);
        form->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
        ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
        const int bill = billIdOf(*form);
        const Currency net = headerMoney(bill, "Total_Cost") - headerMoney(bill, "Pat_disc");
        ASSERT_GT(net, Currency());
        EXPECT_EQ(form->xAmount->text(), QStringLiteral("0.00"));
        EXPECT_EQ(form->xDue->text(), net.toString(2));

        ASSERT_NO_FATAL_FAILURE(collectByItsVoucher(
            area, form, [&] { ASSERT_EQ(headerMoney(bill, "Amount"), net) << "the voucher paid what was due"; }));
        // The invoice reads itself again as it comes forward.
        EXPECT_TRUE(waitFor([&] { return form->xAmount->text() == net.toString(2); }))
            << form->xAmount->text().toStdString();
        EXPECT_EQ(form->xDue->text(), QStringLiteral("0.00"));
        EXPECT_TRUE(area.grab().save(testsupport::screenshotFolder()
                                     + QStringLiteral("/Edit_Normal_Invoice-paid-%1.png").arg(arabic ? "ar" : "en")));
        area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SetScreenArea(nullptr);
}

} // namespace
