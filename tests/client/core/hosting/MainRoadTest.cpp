// A receptionist's day through the screens, once in English and once in
// Arabic, the whole client against the real server on loopback and driven
// only by key presses and mouse clicks on what the user sees: the login, a
// new patient found in the patient files, a cash invoice whose first line is
// added by keyboard and second by mouse, its collecting voucher and the
// invoice paid after it, the receipt's preview, the front desk and the day
// journal with the day's figures, the clinics-income and VAT reports, and
// last the front desk refreshed over other desks' invoices of the day, its
// total the server's own sum. Each step asserts what its screen shows (dates in the working calendar's
// form, amounts to two decimals) and leaves a screenshot behind.
#include "client/SeededClient.h"

#include "client/app/ClientCommands.h"
#include "client/billing/Front_DeskRules.h"
#include "client/core/CommonClient.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/ReportLoader.h"
#include "client/core/StartupRules.h"
#include "client/reports/PrintUnit.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/Currency.h"
#include "platform/report/ReportPreview.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

bool settled(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return testsupport::waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        },
        timeoutMs);
}

// Answers the dialogs that open modally, in the order given: each answer
// names the dialog's object name (or class) and acts on it with input events.
// An answer may open a dialog of its own, which the next answer takes; a
// dialog nobody expected is recorded and closed.
class ModalDriver
{
public:
    using Answer = std::function<void(QWidget &)>;
    ModalDriver()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    void expect(const QString &name, Answer answer) { m_answers.push_back({name, std::move(answer)}); }
    bool allAnswered() const { return m_answers.empty(); }
    QStringList unexpected;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || isAnswered(modal))
            return;
        const QString name = m_answers.empty() ? QString() : m_answers.front().first;
        if (name != modal->objectName() && name != QString::fromLatin1(modal->metaObject()->className())) {
            unexpected << modal->objectName() + QLatin1Char(' ') + modal->windowTitle();
            m_answered << modal;
            modal->close();
            return;
        }
        m_answered << modal;
        // Run from the event queue, not from the timer, which does not fire
        // again while its own slot runs.
        QMetaObject::invokeMethod(
            modal, [answer = std::move(m_answers.front().second), modal] { answer(*modal); }, Qt::QueuedConnection);
        m_answers.pop_front();
    }
    bool isAnswered(QWidget *modal)
    {
        // A dialog shown again later is a new question.
        m_answered.removeIf([](const QPointer<QWidget> &w) { return w.isNull() || !w->isVisible(); });
        return m_answered.contains(modal);
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_answered;
    std::deque<std::pair<QString, Answer>> m_answers;
};

// The texts a list shows in one row.
QStringList rowTexts(QAbstractItemView *view, int row)
{
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->index(row, c).data(Qt::DisplayRole).toString().trimmed();
    return texts;
}

// The first row of the list that shows `text` in one of its cells, -1 when none.
int rowShowing(QAbstractItemView *view, const QString &text)
{
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        if (rowTexts(view, r).contains(text))
            return r;
    }
    return -1;
}

// Every text of a preview's pages, one a line.
QStringList previewTexts(QWidget &preview)
{
    QStringList all;
    if (auto *p = qobject_cast<ReportPreview *>(&preview)) {
        for (const PreparedPage &page : p->report().pages)
            all << page.texts();
    }
    return all;
}

// Types `text` as a keyboard does, letters of the Arabic layout included.
void typeKeys(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), {});
        }
    }
}

// A double click as the mouse makes it: press, release, the second press, release.
void doubleClick(QWidget *w, QPoint at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

QString shownText(QWidget *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text().trimmed();
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentText().trimmed();
    return w->property("text").toString().trimmed();
}

class MainRoad : public testsupport::SeededDatabaseTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ToolkitStart::run();
        wasRightToLeft = Vel::AppRightToLeft();
        StartServer();
        if (HasFatalFailure())
            return;
        ConnectionIni ini;
        ini.tcpPort = server->tcpPort();
        ASSERT_TRUE(ini.write());
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        // The centre's setup: a doctor on duty all day in the internal
        // medicine clinic, two services of the medicine group
        // and 15 % VAT on every service.
        run("Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) Values (4, 'د. سالم', 'Dr Salem', 7)");
        for (int day = 0; day <= 7; ++day) {
            run(QStringLiteral("Insert Into DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end, "
                               "Time_slot, IsHoliday) Values (4, %1, 1, 1, 0, 2359, 15, 0)")
                    .arg(day));
        }
        run("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Offer_cost, Is_active) Values "
            "(940, 2, 'تخطيط قلب', 'ECG', 60, 0, 1), (941, 2, 'قياس سكر', 'Sugar test', 30, 0, 1)");
        // The front desk shows the day's total.
        run("Delete From Settings Where Setting_id In (157, 269, 270, 275, 277)");
        run("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
            "(269, 'UseTax', 'True', 0, 0), (270, 'Calculate_the_tax_on_the_price_before_deduction', 'True', 0, 0), "
            "(275, 'One_ratio_for_all_services', 'True', 0, 0), (277, 'Tax_Ratio', '15', 0, 0), "
            "(157, 'ShowTotalonFrontDesk', 'True', 0, 0)");
        RegisterClientCommands();
        // The report templates as the client's setup installs them; a page
        // never goes to a printer here.
        savedReports = CurrentReportEnvironment();
        CurrentReportEnvironment().reportsPath = testsupport::sourcePath(QStringLiteral("reports")) + u'/';
        savedOutput = CurrentPrintOutput();
        CurrentPrintOutput().print = [](Report &) {
            ADD_FAILURE() << "a page was sent to a printer";
            return false;
        };
        folder = testsupport::screenshotFolder() + QStringLiteral("/MainRoad-") + (GetParam() ? "ar" : "en");
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        if (window)
            window->MdiArea->closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        UserPrivileges.clear();
        SetupData = TAppSetupDataRec();
        Vel::SetAppRightToLeft(wasRightToLeft);
        CurrentReportEnvironment() = savedReports;
        CurrentPrintOutput() = savedOutput;
        dm.Disconnect();
        server.reset();
    }

    void run(const QString &tsql)
    {
        const sql::SqlResult r = db->execute(tsql);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << tsql.toStdString();
    }
    void run(const char *tsql) { run(QString::fromUtf8(tsql)); }
    // The first cell the statement reads from the server's database.
    QVariant stored(const char *tsql)
    {
        const sql::SqlResult r = db->execute(QString::fromUtf8(tsql));
        EXPECT_TRUE(r.ok && !r.rows.isEmpty()) << r.error.toStdString() << "\n" << tsql;
        return r.ok && !r.rows.isEmpty() ? r.rows.first().first() : QVariant();
    }
    static Currency moneyOf(const QVariant &v)
    {
        if (v.metaType() == QMetaType::fromType<Currency>())
            return v.value<Currency>();
        return Currency::parse(v.toString()).value_or(Currency::fromRaw(-1));
    }

    void shot(const QString &step, QWidget *what = nullptr)
    {
        QWidget *w = what ? what : window.get();
        EXPECT_TRUE(w->grab().save(folder + QLatin1Char('/') + step + QStringLiteral(".png"))) << step.toStdString();
    }

    QMdiArea &mdi() { return *window->MdiArea; }
    QMdiSubWindow *active() { return mdi().activeSubWindow(); }
    template <class T = QWidget>
    T *in(QWidget *screen, const char *name)
    {
        T *w = screen ? screen->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Waits for a new screen and answers it.
    QMdiSubWindow *newScreen(qsizetype before)
    {
        if (!settled([&] { return mdi().subWindowList().size() > before; }))
            return nullptr;
        return mdi().subWindowList(QMdiArea::CreationOrder).last();
    }
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    void type(QWidget *w, const QString &text)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        typeKeys(w, text);
    }
    void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(w, k, m); }
    void panelButton(TvelSpeedButton *section, const char *command)
    {
        click(section);
        click(window->commandButton(QString::fromLatin1(command)));
    }

    QString money(const char *amount) const { return QString::fromLatin1(amount); }
    QString today() const { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }
    static int todayInt()
    {
        const QDate d = QDate::currentDate();
        return d.year() * 10000 + d.month() * 100 + d.day();
    }

    std::unique_ptr<sql::SqlConnection> db;
    RecordingMessageService messages;
    TDM dm;
    std::unique_ptr<TClientMainForm> window;
    ModalDriver driver;
    QString folder;
    bool wasRightToLeft = false;
    ReportEnvironment savedReports;
    PrintOutput savedOutput;
};

TEST_P(MainRoad, AReceptionistsDay)
{
    const bool arabic = GetParam();
    const QString patientA = QStringLiteral("سامي فهد");
    const QString patientE = QStringLiteral("Sami Fahd");
    const QString patient = arabic ? patientA : patientE;

    // The login, typed.
    ASSERT_TRUE(StartupRules::StoreInterfaceLanguage(arabic));
    driver.expect(QStringLiteral("SecLogin"), [](QWidget &login) {
        auto *user = login.findChild<QLineEdit *>(QStringLiteral("XUserName"));
        auto *password = login.findChild<QLineEdit *>(QStringLiteral("XPassword"));
        user->selectAll();
        QTest::keyClicks(user, QStringLiteral("Admin"));
        QTest::keyClick(user, Qt::Key_Tab);
        QTest::keyClicks(password, QStringLiteral("s3cret"));
        QTest::keyClick(password, Qt::Key_Return);
    });
    window = std::make_unique<TClientMainForm>(dm);
    window->EndProgram = [](int) {};
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(settled([&] { return window->lastStartup() == TClientMainForm::StartupResult::Ready; }, 20000));
    // The front desk is the receptionist's first screen.
    ASSERT_TRUE(settled([&] { return active() && active()->widget()->objectName() == QStringLiteral("FrontDesk"); }));
    QPointer<QMdiSubWindow> desk = active();
    shot(QStringLiteral("01-front-desk"));

    // 1. A new patient through the patient files.
    qsizetype count = mdi().subWindowList().size();
    panelButton(window->btnSetupData, "ShowCustList");
    QPointer<QMdiSubWindow> files = newScreen(count);
    ASSERT_TRUE(files);
    count = mdi().subWindowList().size();
    click(in(files->widget(), "btnNew"));
    QPointer<QMdiSubWindow> editor = newScreen(count);
    ASSERT_TRUE(editor);
    QWidget *e = editor->widget();
    type(in(e, "xCust_name"), patientA);
    type(in(e, "xCust_name_e"), patientE);
    type(in(e, "xPhone"), QStringLiteral("0551234567"));
    // A new file is registered today, in the working calendar's form.
    EXPECT_EQ(shownText(in(e, "xReg_date")), today());
    shot(QStringLiteral("02-new-patient"));
    // Save keeps the patient and closes the editor; the patient files come
    // back to the front and list him.
    click(in(e, "btnSave"));
    ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    ASSERT_TRUE(settled([&] { return editor.isNull() || editor->isHidden(); }));
    ASSERT_TRUE(settled([&] { return active() == files.data(); }, 3000));
    auto *filesGrid = in<QAbstractItemView>(files->widget(), "G");
    ASSERT_TRUE(settled([&] { return rowShowing(filesGrid, patient) >= 0; }, 3000)) << "the new patient in the list";
    const QString fileNo = stored("Select File_id From Customers Where Cust_name_e = 'Sami Fahd'").toString();
    EXPECT_TRUE(rowTexts(filesGrid, rowShowing(filesGrid, patient)).contains(fileNo))
        << rowTexts(filesGrid, rowShowing(filesGrid, patient)).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        stored("Select Cust_name || '|' || Phone || '|' || Reg_date From Customers Where Cust_name_e = 'Sami Fahd'")
            .toString(),
        patientA + QStringLiteral("|0551234567|") + QString::number(todayInt()));
    shot(QStringLiteral("03-patient-files"));
    click(in(files->widget(), "btnClose"));
    ASSERT_TRUE(settled([&] { return files.isNull() || files->isHidden(); }));
    ASSERT_TRUE(settled([&] { return active() == desk.data(); }, 3000));

    // 2. A cash invoice from the front desk (F4): the patient picked by his
    // name, the doctor chosen, the first line by keyboard, the second by mouse.
    driver.expect(QStringLiteral("CustSelectForm"), [&](QWidget &picker) {
        auto *name = picker.findChild<QLineEdit *>(QStringLiteral("xName"));
        QTest::keyClicks(name, patientE.left(4));
        QTest::qWait(300);
        QTest::keyClick(name, Qt::Key_Return);
    });
    count = mdi().subWindowList().size();
    key(desk->widget(), Qt::Key_F4);
    QPointer<QMdiSubWindow> invoice = newScreen(count);
    ASSERT_TRUE(invoice) << messages.lastText().toStdString();
    // The patient's first visit is told, with his name as the file holds it.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().contains(patientA)) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().contains(arabic ? QStringLiteral("اول حركة") : QStringLiteral("first transaction")))
        << messages.lastText().toStdString();
    messages.clear();
    QWidget *inv = invoice->widget();
    EXPECT_TRUE(shownText(in(inv, "xCustName")).contains(patient)) << shownText(in(inv, "xCustName")).toStdString();
    auto *doctor = in<QComboBox>(inv, "xDoctor");
    // The doctor picked by mouse from the list the drop list opens.
    click(doctor);
    if (!doctor->view()->isVisible())
        key(doctor, Qt::Key_Space);
    ASSERT_TRUE(settled([&] { return doctor->view()->isVisible(); }, 3000));
    {
        QAbstractItemView *list = doctor->view();
        const QString name = arabic ? QStringLiteral("د. سالم") : QStringLiteral("Dr Salem");
        int row = -1;
        for (int r = 0; r < list->model()->rowCount() && row < 0; ++r) {
            if (rowTexts(list, r).join(QLatin1Char(' ')).contains(name))
                row = r;
        }
        ASSERT_GE(row, 0) << "the doctor in the list: " << rowTexts(list, 0).join(QLatin1Char('|')).toStdString();
        const QRect cell = list->visualRect(list->model()->index(row, doctor->modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    EXPECT_TRUE(doctor->currentText().contains(arabic ? QStringLiteral("د. سالم") : QStringLiteral("Dr Salem")))
        << doctor->currentText().toStdString();
    // The doctor on duty brings his clinic.
    EXPECT_TRUE(shownText(in(inv, "xClinic"))
                    .contains(arabic ? QStringLiteral("الباطنه") : QStringLiteral("Internal medicine")))
        << shownText(in(inv, "xClinic")).toStdString();
    auto *lines = in<QAbstractItemView>(inv, "G");
    EXPECT_TRUE(in(inv, "lbLineKeys")->isVisible());
    shot(QStringLiteral("04-invoice-new"));
    // Space on the lines opens the service picker: the first service typed
    // and taken with Enter. Saving the line opens the picker again for the
    // next: the second service clicked and taken with the Ok button.
    driver.expect(QStringLiteral("FormSelectService"), [arabic](QWidget &picker) {
        // The search goes by the name of the interface's language.
        auto *search = picker.findChild<QLineEdit *>(QStringLiteral("xSearch"));
        typeKeys(search, arabic ? QStringLiteral("تخطيط قلب") : QStringLiteral("ECG"));
        QTest::keyClick(search, Qt::Key_Return);
    });
    click(lines);
    key(lines, Qt::Key_Space);
    ASSERT_TRUE(settled([&] { return rowShowing(lines, QStringLiteral("940")) >= 0; }, 5000));
    driver.expect(QStringLiteral("FormSelectService"), [&](QWidget &picker) {
        auto *grid = picker.findChild<QAbstractItemView *>(QStringLiteral("G"));
        const int row = rowShowing(grid, arabic ? QStringLiteral("قياس سكر") : QStringLiteral("Sugar test"));
        ASSERT_GE(row, 0);
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseClick(picker.findChild<QAbstractButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    click(in(inv, "btnSave"));
    ASSERT_TRUE(settled([&] { return driver.allAnswered() && !QApplication::activeModalWidget(); }, 10000));
    ASSERT_TRUE(settled([&] { return rowShowing(lines, QStringLiteral("941")) >= 0; }, 5000))
        << rowTexts(lines, 1).join(QLatin1Char('|')).toStdString();
    // The second line is saved with F12, which opens the picker for a third:
    // Escape leaves the invoice with its two lines.
    driver.expect(QStringLiteral("FormSelectService"),
                  [](QWidget &picker) { QTest::keyClick(&picker, Qt::Key_Escape); });
    key(lines, Qt::Key_F12);
    ASSERT_TRUE(settled([&] { return driver.allAnswered() && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(lines->model()->rowCount(), 2);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Lines of 60 and 30 with 15 % VAT on each: the total cost holds the VAT.
    EXPECT_EQ(shownText(in(inv, "xTotal_Cost")), money("103.50"));
    EXPECT_EQ(shownText(in(inv, "xVAT_B")), money("13.50"));
    EXPECT_EQ(shownText(in(inv, "xNetCost")), money("103.50"));
    EXPECT_EQ(shownText(in(inv, "xAmount")), money("0.00"));
    EXPECT_EQ(shownText(in(inv, "xDue")), money("103.50"));
    EXPECT_TRUE(shownText(in(inv, "xBillDateTime")).contains(QString::number(QDate::currentDate().year())));
    // As the server keeps them: the gross with the VAT, and the VAT.
    EXPECT_EQ(moneyOf(stored("Select Total_Cost From Bills_a Where Bill_type = 1")), Currency::parse(u"103.5").value());
    EXPECT_EQ(moneyOf(stored("Select VAT_B From Bills_a Where Bill_type = 1")), Currency::parse(u"13.5").value());
    shot(QStringLiteral("05-invoice-two-lines"));

    // 3. The collecting voucher (F8) for what is due.
    count = mdi().subWindowList().size();
    key(inv, Qt::Key_F8);
    QPointer<QMdiSubWindow> voucher = newScreen(count);
    ASSERT_TRUE(voucher) << messages.lastText().toStdString();
    QWidget *v = voucher->widget();
    EXPECT_EQ(shownText(in(v, "xAmount")), money("103.50"));
    EXPECT_EQ(shownText(in(v, "xTrans_date")), today());
    shot(QStringLiteral("06-voucher"));
    click(in(v, "btnSave"));
    ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(shownText(in(v, "xAmount")), money("103.50")) << "after its save";
    EXPECT_EQ(shownText(in(v, "xTrans_date")), today()) << "after its save";
    EXPECT_EQ(shownText(in(v, "xTrans_time")).size(), 5) << shownText(in(v, "xTrans_time")).toStdString();
    shot(QStringLiteral("07-voucher-saved"));
    // What the server keeps: the voucher of today for the amount, the invoice paid.
    EXPECT_EQ(moneyOf(stored("Select Credits From Vouchers Where Trans_type = 0")), Currency::parse(u"103.5").value());
    EXPECT_EQ(stored("Select Trans_date From Vouchers Where Trans_type = 0").toInt(), todayInt());
    EXPECT_EQ(moneyOf(stored("Select Amount From Bills_a Where Bill_type = 1")), Currency::parse(u"103.5").value());
    EXPECT_EQ(stored("Select Count(*) From Bills_b Where Bill_type = 1").toInt(), 2);
    click(in(v, "btnClose"));
    ASSERT_TRUE(settled([&] { return voucher.isNull() || voucher->isHidden(); }));
    // Back on the invoice, now paid.
    ASSERT_TRUE(settled([&] { return active() == invoice.data(); }, 3000));
    ASSERT_TRUE(settled([&] { return shownText(in(inv, "xAmount")) == money("103.50"); }, 3000))
        << shownText(in(inv, "xAmount")).toStdString();
    EXPECT_EQ(shownText(in(inv, "xDue")), money("0.00"));
    shot(QStringLiteral("08-invoice-paid"));

    // 4. The receipt's preview (F10): the paid invoice with its figures.
    QStringList receipt;
    driver.expect(QStringLiteral("ReportPreview"), [&](QWidget &preview) {
        receipt = previewTexts(preview);
        shot(QStringLiteral("09-receipt-preview"), &preview);
        QTest::keyClick(&preview, Qt::Key_Escape);
    });
    EXPECT_TRUE(in<QWidget>(inv, "btnPrint")->isEnabled());
    key(inv, Qt::Key_F10);
    ASSERT_TRUE(settled([&] { return driver.allAnswered() && !QApplication::activeModalWidget(); }, 10000))
        << messages.lastText().toStdString();
    EXPECT_TRUE(receipt.contains(money("103.50"))) << receipt.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(receipt.join(QLatin1Char(' ')).contains(patient)) << receipt.join(QLatin1Char('|')).toStdString();

    // 5. The front desk, once the invoice is closed: the day's invoice, paid.
    key(inv, Qt::Key_Escape);
    ASSERT_TRUE(settled([&] { return invoice.isNull() || invoice->isHidden(); }));
    ASSERT_TRUE(settled([&] { return active() == desk.data(); }, 3000));
    auto *deskGrid = in<QAbstractItemView>(desk->widget(), "G");
    // Its patient by the file's name (the list's one name column in both languages).
    ASSERT_TRUE(settled([&] { return rowShowing(deskGrid, patientA) >= 0; }, 3000))
        << "the invoice on the front desk: " << rowTexts(deskGrid, 0).join(QLatin1Char('|')).toStdString();
    const QStringList deskRow = rowTexts(deskGrid, rowShowing(deskGrid, patientA));
    EXPECT_EQ(deskRow.count(money("103.50")), 2) << deskRow.join(QLatin1Char('|')).toStdString();
    // The day's total, which the centre chose to show, to the halala.
    EXPECT_TRUE(in(desk->widget(), "LCost")->isVisible());
    EXPECT_TRUE(shownText(in(desk->widget(), "LCost")).contains(money("103.50")))
        << shownText(in(desk->widget(), "LCost")).toStdString();
    shot(QStringLiteral("10-front-desk"));

    // 6. The day journal: the collecting voucher at its time, for the amount.
    count = mdi().subWindowList().size();
    panelButton(window->btnFinancials, "ShowDailyTrans");
    QPointer<QMdiSubWindow> journal = newScreen(count);
    ASSERT_TRUE(journal);
    auto *journalGrid = in<QAbstractItemView>(journal->widget(), "G");
    ASSERT_TRUE(settled([&] { return rowShowing(journalGrid, patientA) >= 0; }, 3000));
    const QStringList voucherRow = rowTexts(journalGrid, rowShowing(journalGrid, patientA));
    EXPECT_TRUE(voucherRow.contains(money("103.50"))) << voucherRow.join(QLatin1Char('|')).toStdString();
    // Its time as a clock shows it, the day's credits to the halala.
    const QRegularExpression clock(QStringLiteral("^([0-9]|1[0-9]|2[0-3]):[0-5][0-9]$"));
    EXPECT_TRUE(clock.match(voucherRow.first()).hasMatch()) << voucherRow.first().toStdString();
    EXPECT_EQ(shownText(in(journal->widget(), "lbCredits")), money("103.50"));
    EXPECT_EQ(shownText(in(journal->widget(), "lbDebits")), money("0.00"));
    shot(QStringLiteral("11-day-journal"));
    key(journal->widget(), Qt::Key_Escape);
    ASSERT_TRUE(settled([&] { return journal.isNull() || journal->isHidden(); }));

    // 7. The clinics' income and the VAT report of today, from the report browser.
    QStringList income, vat;
    const auto openReport = [&](QWidget &browser, const QString &caption, QStringList &texts, const QString &step) {
        auto *tree = browser.findChild<QTreeWidget *>(QStringLiteral("tv1"));
        QTreeWidgetItem *node = nullptr;
        for (int g = 0; g < tree->topLevelItemCount() && !node; ++g) {
            for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i) {
                if (tree->topLevelItem(g)->child(i)->text(0).trimmed() == caption)
                    node = tree->topLevelItem(g)->child(i);
            }
        }
        ASSERT_NE(node, nullptr) << caption.toStdString();
        // The group opened by a double click, the report by another.
        doubleClick(tree->viewport(), tree->visualItemRect(node->parent()).center());
        ASSERT_TRUE(settled([&] { return tree->visualItemRect(node).isValid(); }, 3000))
            << caption.toStdString() << " group " << tree->visualItemRect(node->parent()).y() << " "
            << node->parent()->isExpanded() << " " << browser.isVisible() << tree->isVisible() << " " << tree->width();
        doubleClick(tree->viewport(), tree->visualItemRect(node).center());
        QLineEdit *dates = nullptr;
        ASSERT_TRUE(
            settled([&] { return (dates = browser.findChild<QLineEdit *>(QStringLiteral("DateRange"))); }, 3000))
            << caption.toStdString();
        // The day typed over the box's text.
        QTest::mouseClick(dates, Qt::LeftButton);
        QTest::keyClick(dates, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dates, today());
        shot(step, &browser);
        driver.expect(QStringLiteral("ReportPreview"), [&texts, step, this](QWidget &preview) {
            texts = previewTexts(preview);
            shot(step + QStringLiteral("-preview"), &preview);
            QTest::keyClick(&preview, Qt::Key_Escape);
        });
        QWidget *page = browser.findChild<QWidget *>(QStringLiteral("ReportPage"));
        ASSERT_NE(page, nullptr);
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        ASSERT_TRUE(settled([&] { return QApplication::activeModalWidget() == &browser; }, 10000));
    };
    const auto report = [&](const QString &caption, QStringList &texts, const QString &step) {
        return [&, caption, step](QWidget &browser) {
            openReport(browser, caption, texts, step);
            // The browser's own Close button, beside the report's page.
            click(browser.findChild<QAbstractButton *>(QStringLiteral("btnOk"), Qt::FindDirectChildrenOnly));
        };
    };
    driver.expect(QStringLiteral("RepGenric"), report(arabic ? QStringLiteral("اجمالى الدخل اليومى للعيادات")
                                                             : QStringLiteral("Clinics Total  income"),
                                                      income, QStringLiteral("12-clinics-income")));
    click(window->btnReports);
    ASSERT_TRUE(settled([&] { return driver.allAnswered() && !QApplication::activeModalWidget(); }, 15000));
    // The invoice's line of the day: its total, the clinic's income and what was paid.
    EXPECT_TRUE(income.contains(today())) << income.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(income.count(money("103.50")), 3) << income.join(QLatin1Char('|')).toStdString();
    driver.expect(QStringLiteral("RepGenric"),
                  report(arabic ? QStringLiteral("تقرير الضريبة") : QStringLiteral("VAT Report"), vat,
                         QStringLiteral("13-vat-report")));
    click(window->btnReports);
    ASSERT_TRUE(settled([&] { return driver.allAnswered() && !QApplication::activeModalWidget(); }, 15000));
    EXPECT_TRUE(vat.contains(money("13.50"))) << vat.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(vat.contains(money("103.50"))) << vat.join(QLatin1Char('|')).toStdString();

    // 8. Later in the day other desks add invoices: one with a discount
    // whose patient waits twice (listed twice), one partly paid, one voided.
    // The front desk, refreshed by its key, lists them and shows the day's
    // total as the server sums it, each invoice once and the voided none.
    run(QStringLiteral(
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Debits, Credits, "
        "Is_active) Values (9001, 1, 9001, 'هند علي', 'Hind Ali', 0, 0, 1), (9002, 1, 9002, 'ماجد عمر', 'Majid Omar', 0, 0, 1)"));
    run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, Clinic_id, "
                       "Total_cost, Co_disc, Pat_disc, Amount, Deleted, IsPeriodic, Claim_id) Values "
                       "(1, 501, %1, 2301, 9001, 4, 1, 250, 0, 25, 0, 0, 0, 0), "
                       "(1, 502, %1, 2302, 9002, 4, 1, 80.25, 0, 0, 50, 0, 0, 0), "
                       "(1, 503, %1, 2303, 9002, 4, 1, 40, 0, 0, 0, 1, 0, 0)")
            .arg(todayInt()));
    run(QStringLiteral("Insert Into Wait_List (WaitingId, Doctor_id, Clinic_id, Cust_id, Counter, Bill_id, Bill_type, "
                       "State, InsertDate) Values (901, 4, 1, 9001, 901, 501, 1, 1, %1), "
                       "(902, 4, 1, 9001, 902, 501, 1, 2, %1)")
            .arg(todayInt()));
    const Currency serverTotal = RemoteDSum(QStringLiteral("Bills_a"), FrontDeskNetExpression(),
                                            FrontDeskTotalCriteria(todayInt(), SetupData.iHijriAdjust));
    EXPECT_EQ(serverTotal, Currency::parse(u"408.75").value()) << "103.50 + 225 + 80.25";
    click(desk->widget());
    key(desk->widget(), Qt::Key_F5, Qt::ControlModifier);
    const auto rowsOf = [&](const QString &name) {
        int rows = 0;
        for (int r = 0; r < deskGrid->model()->rowCount(); ++r)
            rows += rowTexts(deskGrid, r).contains(name) ? 1 : 0;
        return rows;
    };
    ASSERT_TRUE(settled([&] { return rowsOf(QStringLiteral("هند علي")) > 0; }, 3000))
        << rowTexts(deskGrid, 0).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("هند علي")), 2) << "a row for each of her waiting rows";
    EXPECT_EQ(rowsOf(QStringLiteral("ماجد عمر")), 2) << "his voided invoice listed too";
    EXPECT_TRUE(shownText(in(desk->widget(), "LCost")).endsWith(serverTotal.toString(2)))
        << shownText(in(desk->widget(), "LCost")).toStdString() << " against " << serverTotal.toString(2).toStdString();
    // The first invoice's row clicked, so the voided one shows greyed.
    const QRect first = deskGrid->visualRect(deskGrid->model()->index(rowShowing(deskGrid, patientA), 3));
    QTest::mouseClick(deskGrid->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(deskGrid->currentIndex().row(), rowShowing(deskGrid, patientA));
    shot(QStringLiteral("14-front-desk-day"));

    EXPECT_TRUE(driver.allAnswered());
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MainRoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Arabic" : "English"; });

} // namespace
