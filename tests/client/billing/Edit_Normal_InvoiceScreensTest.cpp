// The cash invoice editor as the user meets it: opened by its procedure
// (by name too) with the patient picked and the last visit shown, and its
// window with two lines photographed in English and in Arabic into the build
// folder's screenshot folder: the Arabic window runs right to left and its
// captions and names have glyphs in the window's fonts. Back from its
// collecting voucher, the invoice shows what was paid. Its clinic box takes
// the clinic typed with the list open, its service picker finds a word
// inside names, and an invoice from a booking another user changed
// meanwhile is saved, says so and leaves the booking.
#include "NormalInvoiceOnServer.h"

#include "client/WorkArea.h"
#include "support/UserInput.h"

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
#include "toolkit/TveldbFixedDropList.h"

#include <QAbstractItemView>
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
    // Bookings numbered from 1, three days ahead, with the fixture's clinic
    // and doctor, one per time and patient given; answers their day.
    int bookLater(std::initializer_list<std::pair<int, int>> timesAndPatients)
    {
        const QDate later = today.addDays(3);
        const int day = later.year() * 10000 + later.month() * 100 + later.day();
        int booking = 0;
        for (const auto &[time, patient] : timesAndPatients)
            run(QStringLiteral("Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, "
                               "Cust_id, Status_id) Values (%1, %2, %3, %4, %5, %6, 1)")
                    .arg(++booking)
                    .arg(Clinic)
                    .arg(Doctor)
                    .arg(day)
                    .arg(time)
                    .arg(patient));
        return day;
    }
    int bookingStatus(int booking)
    {
        return value(QStringLiteral("Select Status_id From Reservations Where Booking_Id = %1").arg(booking)).toInt();
    }
    // The reservations window, shown on the day.
    TResByDay *reservationsOn(int day)
    {
        auto *reservations = new TResByDay();
        EXPECT_TRUE(reservations->Open());
        reservations->resize(1100, 620);
        reservations->show();
        reservations->SetDay(day);
        return reservations;
    }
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
        // A front desk user with the rights of both screens.
        TzSecUsersFormPreviliges desk;
        desk.ScreenKey = QStringLiteral("Reservations_Day");
        TzSecUsersFormPreviliges invoice;
        invoice.ScreenKey = QStringLiteral("Edit_Normal_Invoice");
        for (TzSecUsersFormPreviliges *p : {&desk, &invoice})
            p->CanOperate = p->CanAdd = p->CanEdit = p->CanDel = true;
        UserPrivileges = {desk, invoice};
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
    const int day = bookLater({{1000, PlainPatient}, {1100, ClassPatient}});
    QPointer<TResByDay> reservations = reservationsOn(day);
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
        EXPECT_EQ(bookingStatus(1), 1);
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
    EXPECT_EQ(bookingStatus(1), 1);
    messages.clear();
    open[0]->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
    ASSERT_NO_FATAL_FAILURE(addLine(*open[0], B));
    EXPECT_EQ(bookingStatus(1), 2);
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
    EXPECT_EQ(bookingStatus(2), 1);
    EXPECT_EQ(count(QStringLiteral("Bills_a"), QStringLiteral("Cust_id = %1").arg(ClassPatient)), 0);
    delete reservations.data();
}

// The clinic box of a new cash invoice, its list opened with the mouse over
// the chosen clinic: the clinic typed is taken by Enter or Tab, whatever
// row the mouse rests on, and the invoice is stored with it.
TEST_F(NormalInvoiceScreens, TheClinicBoxWithItsListOpenTakesTheClinicTyped)
{
    const struct
    {
        bool arabic;
        QSize area;
        Qt::Key end;
        const char *typed;
    } cases[] = {
        {false, WorkArea::Small, Qt::Key_Return, "Dental"},
        {true, WorkArea::Small, Qt::Key_Return, "عيادة الأسنان"},
        {false, WorkArea::Large, Qt::Key_Tab, "Dental"},
        {true, WorkArea::Large, Qt::Key_Tab, "عيادة الأسنان"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(c.arabic);
        WorkArea area(c.area);
        TEditNormalInvoiceForm *form = openNew(ClassPatient);
        ASSERT_NE(form, nullptr);
        area.show(form);
        ASSERT_TRUE(form->xClinic->currentText().endsWith(c.arabic ? QStringLiteral("عيادة الباطنه العامة")
                                                                   : QStringLiteral("Internal medicine")));
        TveldbFixedDropList *box = form->xClinic;
        const int arrowX = c.arabic ? 6 : box->width() - 6;
        userinput::click(box, QPoint(arrowX, box->height() / 2));
        ASSERT_TRUE(box->view()->isVisible());
        userinput::type(QString::fromUtf8(c.typed));
        // The mouse comes to rest on the row above the one the typing marked.
        userinput::hover(box->view(), std::max(0, box->view()->currentIndex().row() - 1));
        userinput::press(c.end);
        EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Clinic_id")).AsInteger(), 12);
        EXPECT_TRUE(box->currentText().endsWith(QString::fromUtf8(c.typed))) << box->currentText().toStdString();
        ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
        EXPECT_EQ(value(QStringLiteral("Select Clinic_id From Bills_a Where Bill_type = 1 And Bill_id = %1")
                            .arg(billIdOf(*form)))
                      .toInt(),
                  12);
        EXPECT_TRUE(box->currentText().endsWith(QString::fromUtf8(c.typed))) << "the stored invoice shows it";
        area.shoot(QStringLiteral("EditNormalInvoice-clinicTyped"));
    }
}

// The service picker as the receptionist uses it from the lines grid
// (Space): a word typed in the search box finds the services holding it
// anywhere in their names (the English "cleaning" of "Dental cleaning", the
// Arabic "أسنان" of "تنظيف الأسنان"), Down marks the next one while the
// typing stays in the box, and Enter takes the marked service into the line.
TEST_F(NormalInvoiceScreens, ThePickerFindsAWordInsideNamesAndDownMarksTheServiceEnterTakes)
{
    run("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Offer_cost, Is_active) Values "
        "(950, 2, 'تنظيف البشرة', 'Skin cleaning', 60, 0, 1), "
        "(951, 2, 'تنظيف الأسنان', 'Dental cleaning', 70, 0, 1), "
        "(952, 2, 'حشو الأسنان', 'Dental filling', 90, 0, 1)");
    const struct
    {
        bool arabic;
        const char *typed;
        QList<int> among; // services the search must list
    } cases[] = {
        {false, "cleaning", {950, 951}},
        {true, "أسنان", {951, 952}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(c.arabic);
        TEditNormalInvoiceForm *form = openNew(PlainPatient);
        ASSERT_NE(form, nullptr);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QList<int> listed; // in the picker's order
        QStringList names;
        int marked = 0;
        ModalAnswer<TFormSelectService> picker([&](TFormSelectService &p) {
            // The keys go to the picker's caret, where the window shown
            // puts them.
            if (p.focusWidget() != p.xSearch)
                ADD_FAILURE() << "the search box has the caret";
            userinput::typeInto(p.focusWidget(), QString::fromUtf8(c.typed));
            const QString nameField = QString::fromLatin1(c.arabic ? "name_a" : "Name_e");
            for (p.db().First(); !p.db().Eof(); p.db().Next()) {
                listed << p.db().FieldByName(QStringLiteral("Proc_id")).AsInteger();
                names << p.db().FieldByName(nameField).AsString();
            }
            p.db().First();
            userinput::pressOn(p.focusWidget(), Qt::Key_Down);
            marked = p.SelectedId();
            if (p.focusWidget() != p.xSearch)
                ADD_FAILURE() << "Down leaves the caret in the search box";
            p.grab().save(testsupport::screenshotFolder()
                          + QStringLiteral("/SelectServiceItem-found-%1.png").arg(c.arabic ? "ar" : "en"));
            userinput::pressOn(p.focusWidget(), Qt::Key_Return);
            if (p.isVisible()) {
                ADD_FAILURE() << "Enter took no service";
                p.reject();
            }
        });
        userinput::click(form->G->viewport());
        userinput::press(Qt::Key_Down); // a new line
        userinput::press(Qt::Key_Space); // its service
        ASSERT_EQ(picker.count(), 1);
        picker.stop();
        for (int id : c.among)
            EXPECT_TRUE(listed.contains(id)) << id;
        for (const QString &name : names)
            EXPECT_TRUE(name.contains(QString::fromUtf8(c.typed), Qt::CaseInsensitive)) << name.toStdString();
        ASSERT_GE(listed.size(), 2);
        const int taken = listed[1]; // the row under the first one, marked by Down
        EXPECT_EQ(marked, taken);
        EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), taken);
        ASSERT_NO_FATAL_FAILURE(saveLine(*form));
        EXPECT_EQ(
            value(
                QStringLiteral("Select Proc_id From Bills_b Where Bill_type = 1 And Bill_id = %1").arg(billIdOf(*form)))
                .toInt(),
            taken);
        EXPECT_TRUE(closeWindow(form));
    }
}

// Res. to Invoice while another user changes the booking before the
// invoice's first service is saved: the invoice window keeps invoicing the
// patient, each line saved, the booking left as the other user made it, and
// the receptionist told so in the interface's language. Where nobody
// changed it, the reservations window shows the booking invoiced as soon as
// the invoice's first line is saved, without leaving the window.
TEST_F(NormalInvoiceScreens, AnInvoiceFromABookingChangedMeanwhileIsSavedAndSaysSo)
{
    ScreenRegistryScope screens;
    RegisterBillingCommands();
    const int day = bookLater({{1000, PlainPatient}, {1100, ClassPatient}, {1200, ClassPatient}});
    QPointer<TResByDay> reservations = reservationsOn(day);
    ASSERT_EQ(reservations->db().RecordCount(), 3);
    ModalAnswer<TLastPatientInfo> lastVisit([](TLastPatientInfo &w) { w.reject(); });

    const struct
    {
        bool arabic;
        int booking;
        const char *otherUser; // what another user does meanwhile; null: nothing
        int status; // the booking's status afterwards
    } cases[] = {
        {false, 1, "Update Reservations Set Trans_time = 1015 Where Booking_Id = 1", 1},
        {true, 2, "Update Reservations Set Status_id = 2 Where Booking_Id = 2", 2},
        {false, 3, nullptr, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.otherUser ? c.otherUser : "nobody else");
        Vel::SetAppRightToLeft(c.arabic);
        ASSERT_TRUE(reservations->db().Locate(QStringLiteral("Booking_Id"), c.booking));
        messages.clear();
        messages.queueAnswer(MessageButton::Yes);
        const QList<TEditNormalInvoiceForm *> before = openWindows();
        userinput::click(reservations->btnToInvoice);
        TEditNormalInvoiceForm *form = nullptr;
        for (TEditNormalInvoiceForm *f : openWindows())
            if (!before.contains(f))
                form = f;
        ASSERT_NE(form, nullptr) << messages.lastText().toStdString();
        forms << form;
        if (c.otherUser)
            run(QString::fromLatin1(c.otherUser));
        messages.clear();
        EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Clinic_id")).AsInteger(), Clinic)
            << "the booking's clinic";
        ASSERT_NO_FATAL_FAILURE(pick(*form, B));
        {
            ModalAnswer<TFormSelectService> next([](TFormSelectService &p) { p.reject(); });
            userinput::click(form->btnSave);
            ASSERT_TRUE(waitFor([&] { return next.count() == 1; })) << "the picker opens for the next service";
            ASSERT_TRUE(waitFor([&] { return form->Lines().State() == DataSetState::Browse; }))
                << messages.lastText().toStdString();
        }
        const int bill = billIdOf(*form);
        EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_type = 1 And Bill_id = %1").arg(bill)), 1);
        if (c.otherUser) {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.lastText(),
                      c.arabic ? QStringLiteral("تم حفظ الفاتورة. الحجز الذي فتحت منه غيّره مستخدم آخر (نقله أو عدّله "
                                                "أو حذفه أو حوّله إلى فاتورة)، فترك كما هو.")
                               : QStringLiteral("The invoice is saved. The reservation it was opened from was moved, "
                                                "changed, deleted or invoiced by another user meanwhile, so it was "
                                                "left as it is."));
        } else {
            EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        }
        EXPECT_EQ(bookingStatus(c.booking), c.status);
        // A second line of the same window saves too.
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
        EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_type = 1 And Bill_id = %1").arg(bill)), 2);
        // The reservations window, never left, shows the booking as it is kept.
        ASSERT_TRUE(reservations->db().Locate(QStringLiteral("Booking_Id"), c.booking));
        EXPECT_EQ(reservations->db().FieldByName(QStringLiteral("Status_id")).AsInteger(), c.status);
        EXPECT_EQ(
            reservations->db().FieldByName(QString::fromLatin1(c.arabic ? "StatusTypeA" : "StatusTypeE")).AsString(),
            c.status == 1 ? (c.arabic ? QStringLiteral("محجوز") : QStringLiteral("Reserved"))
                          : (c.arabic ? QStringLiteral("منتهي") : QStringLiteral("Expired")));
        EXPECT_EQ(reservations->btnToInvoice->isEnabled(), c.status == 1);
    }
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
