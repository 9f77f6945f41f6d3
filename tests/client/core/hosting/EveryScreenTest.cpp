// Every screen of the main window's panels opened once by its button in each
// language, the window at 1280x800, against the real server: a screen's frame
// stays inside the work area, comes to the front, and each list of it shows
// its row of column titles whole and at least one row; a dialog a button
// opens fits in the window. A closed screen hands the focus back to the
// screen it was opened from (an invoice opened from the front desk too), the
// patient files show the patient just saved from their editor, and the top
// bar's close picture does not throw away a voucher being entered.
#include "client/SeededClient.h"

#include "client/app/ClientCommands.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/CommandRegistry.h"
#include "client/core/ScreenHost.h"
#include "client/core/StartupRules.h"
#include "client/core/CommonClient.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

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

// What is wrong with a list as shown: its column titles cut on the right, or
// no row of it visible.
QString cutList(QAbstractItemView *view)
{
    QHeaderView *header = nullptr;
    if (auto *table = qobject_cast<QTableView *>(view))
        header = table->horizontalHeader();
    else if (auto *tree = qobject_cast<QTreeView *>(view))
        header = tree->header();
    if (!header || header->isHidden() || header->count() == 0)
        return {};
    int columns = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (!header->isSectionHidden(i))
            columns += header->sectionSize(i);
    }
    const QString name =
        view->objectName().isEmpty() ? QString::fromLatin1(view->metaObject()->className()) : view->objectName();
    if (columns > view->viewport()->width() + 1)
        return QStringLiteral("%1: columns %2 wide in %3").arg(name).arg(columns).arg(view->viewport()->width());
    const int row = qobject_cast<QTableView *>(view)
                        ? qobject_cast<QTableView *>(view)->verticalHeader()->defaultSectionSize()
                        : 16;
    if (view->viewport()->height() < row)
        return QStringLiteral("%1: no row shown (%2 high)").arg(name).arg(view->viewport()->height());
    return {};
}

class EveryScreen : public testsupport::SeededDatabaseTest
{
protected:
    void SetUp() override
    {
        ToolkitStart::run();
        wasRightToLeft = Vel::AppRightToLeft();
        StartServer();
        if (HasFatalFailure())
            return;
        testsupport::ConnectAsAdmin(dm, server->tcpPort(), 20000, messages);
        if (HasFatalFailure())
            return;
        CurrentUser = TzSecUserInfo{};
        CurrentUser.User_id = 2;
        CurrentUser.User_name = QStringLiteral("Admin");
        CurrentUser.Parent_ID = 1;
        CurrentUser.secUser = TzSecUsersPreviliges{true, true, true, true, true, true};
        UserPrivileges.clear();
        RegisterClientCommands();
        // A patient for the screens that ask for one, and the patient
        // history's button shown.
        ASSERT_TRUE(RemoteExec(QStringLiteral(
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, National_id, Class_id, "
            "Card_id, Debits, Credits, Is_active) Values (1001, 1, 10, 'أحمد علي', 'Ahmad Ali', 2, 0, '', 0, 0, 1)")));
        SetupData.ShowPatientHistory = true;
    }
    void TearDown() override
    {
        modalWatch.stop();
        if (window)
            window->MdiArea->closeAllSubWindows();
        window.reset();
        UserPrivileges.clear();
        SetupData = TAppSetupDataRec();
        Vel::SetAppRightToLeft(wasRightToLeft);
        dm.Disconnect();
        server.reset();
    }

    void openWindow(bool arabic)
    {
        EXPECT_TRUE(StartupRules::StoreInterfaceLanguage(arabic));
        window = std::make_unique<TClientMainForm>(dm);
        window->Timer->stop();
        window->EndProgram = [this](int code) { endCodes << code; };
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }

    // Closes every dialog that opens modally, after checking that it fits
    // in the main window; `problems` gathers what is wrong.
    void watchModals(const QString &step)
    {
        modalStep = step;
        modalWatch.setInterval(50);
        QObject::disconnect(&modalWatch, nullptr, nullptr, nullptr);
        QObject::connect(&modalWatch, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            const QSize size = modal->frameGeometry().size();
            if (size.width() > window->width() || size.height() > window->height())
                problems << QStringLiteral("%1: dialog %2 is %3x%4")
                                .arg(modalStep, modal->objectName())
                                .arg(size.width())
                                .arg(size.height());
            // The patient picker of a screen that asks for a patient first
            // takes the first patient, so that screen opens too.
            if (modal->objectName() == QStringLiteral("CustSelectForm") && !modal->property("picked").toBool()) {
                modal->setProperty("picked", true);
                QTest::keyClick(modal, Qt::Key_Return);
            } else if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        modalWatch.start();
    }

    // The panel buttons that open screens, by section.
    QList<std::pair<TvelSpeedButton *, TqalColorButton *>> screenButtons()
    {
        QList<std::pair<TvelSpeedButton *, TqalColorButton *>> buttons;
        const std::pair<TvelSpeedButton *, TvelPanel *> sections[] = {{window->btnSetupData, window->pnlSetup},
                                                                      {window->btnTransactions, window->pnlTrans},
                                                                      {window->btnFinancials, window->pnlFinance},
                                                                      {window->btnSystemControl, window->pnlSystem}};
        for (const auto &[section, panel] : sections) {
            for (TqalColorButton *button : panel->findChildren<TqalColorButton *>()) {
                if (!button->property("Command").toString().isEmpty() && !button->isHidden())
                    buttons << std::pair{section, button};
            }
        }
        return buttons;
    }

    // What is wrong with a screen's frame as it opened.
    QStringList frameProblems(QMdiSubWindow *frame)
    {
        QStringList found;
        const QRect area = window->MdiArea->viewport()->rect();
        if (!area.contains(frame->geometry()))
            found << QStringLiteral("frame %1,%2 %3x%4 outside the area %5x%6")
                         .arg(frame->x())
                         .arg(frame->y())
                         .arg(frame->width())
                         .arg(frame->height())
                         .arg(area.width())
                         .arg(area.height());
        if (window->MdiArea->activeSubWindow() != frame)
            found << QStringLiteral("opened behind another screen");
        for (QAbstractItemView *view : frame->widget()->findChildren<QAbstractItemView *>()) {
            if (!view->isVisibleTo(frame->widget()))
                continue;
            const QString cut = cutList(view);
            if (!cut.isEmpty())
                found << cut;
        }
        return found;
    }

    RecordingMessageService messages;
    TDM dm;
    std::unique_ptr<TClientMainForm> window;
    QTimer modalWatch;
    QString modalStep;
    QStringList problems;
    QList<int> endCodes;
    bool wasRightToLeft = false;
};

TEST_F(EveryScreen, EachOpensInsideTheWindowShowingItsColumnsInBothLanguages)
{
    const QString folder = testsupport::screenshotFolder();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        openWindow(arabic);
        int opened = 0;
        for (const auto &[section, button] : screenButtons()) {
            const QString command = button->property("Command").toString();
            SCOPED_TRACE(command.toStdString());
            watchModals(command);
            QTest::mouseClick(section, Qt::LeftButton);
            ASSERT_TRUE(button->isVisible());
            QMdiArea &mdi = *window->MdiArea;
            const qsizetype before = mdi.subWindowList().size();
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            if (mdi.subWindowList().size() == before)
                continue; // a dialog of its own, checked by the watch, or refused with a message
            QMdiSubWindow *frame = mdi.subWindowList(QMdiArea::CreationOrder).last();
            for (const QString &problem : frameProblems(frame))
                problems << command + QStringLiteral(": ") + problem;
            ++opened;
            window->grab().save(folder + QStringLiteral("/Screen-%1-%2.png").arg(command, arabic ? "ar" : "en"));
            QPointer<QMdiSubWindow> closing = frame;
            frame->close();
            ASSERT_TRUE(settled([&] { return closing.isNull() || closing->isHidden(); }));
        }
        modalWatch.stop();
        EXPECT_GE(opened, 28);
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Screen-ShowPatHistory-%1.png").arg(arabic ? "ar" : "en")))
            << "the patient history opened";
        window->MdiArea->closeAllSubWindows();
        window.reset();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The screen a panel button opens: its frame, null when none opened.
QMdiSubWindow *openBy(TClientMainForm &window, TvelSpeedButton *section, const char *command)
{
    QMdiArea &mdi = *window.MdiArea;
    const qsizetype before = mdi.subWindowList().size();
    QTest::mouseClick(section, Qt::LeftButton);
    QTest::mouseClick(window.commandButton(QString::fromLatin1(command)), Qt::LeftButton);
    QApplication::processEvents();
    if (mdi.subWindowList().size() != before + 1)
        return nullptr;
    return mdi.subWindowList(QMdiArea::CreationOrder).last();
}

// A click on a frame's title bar where no other screen covers it, as the
// user brings a screen forward.
void clickTitle(QMdiSubWindow *frame)
{
    QWidget *top = frame->window();
    QPoint point(frame->width() / 2, 8);
    for (int x = 8; x < frame->width() - 8; x += 8) {
        QWidget *hit = top->childAt(frame->mapTo(top, QPoint(x, 8)));
        if (hit == frame || frame->isAncestorOf(hit)) {
            point.setX(x);
            break;
        }
    }
    QTest::mouseClick(frame, Qt::LeftButton, {}, point);
    QApplication::processEvents();
}

TEST_F(EveryScreen, AClosedScreenGivesTheFocusBackToTheScreenThatOpenedIt)
{
    openWindow(false);
    QMdiArea &mdi = *window->MdiArea;
    QMdiSubWindow *desk = openBy(*window, window->btnTransactions, "ShowFrontDesk");
    ASSERT_NE(desk, nullptr);
    QMdiSubWindow *list = openBy(*window, window->btnSetupData, "ShowCustList");
    ASSERT_NE(list, nullptr);
    // The patient editor opened from the list by its New button.
    auto *btnNew = list->widget()->findChild<QAbstractButton *>(QStringLiteral("btnNew"));
    ASSERT_NE(btnNew, nullptr);
    const qsizetype before = mdi.subWindowList().size();
    QTest::mouseClick(btnNew, Qt::LeftButton);
    ASSERT_TRUE(settled([&] { return mdi.subWindowList().size() == before + 1; }));
    QPointer<QMdiSubWindow> editor = mdi.subWindowList(QMdiArea::CreationOrder).last();
    EXPECT_EQ(mdi.activeSubWindow(), editor.data());
    // The user looks at the front desk meanwhile and comes back to the editor.
    clickTitle(desk);
    ASSERT_EQ(mdi.activeSubWindow(), desk);
    clickTitle(editor);
    ASSERT_EQ(mdi.activeSubWindow(), editor.data());

    editor->close();
    ASSERT_TRUE(settled([&] { return editor.isNull() || editor->isHidden(); }));
    ASSERT_TRUE(settled([&] { return mdi.activeSubWindow() == list; }, 2000))
        << (mdi.activeSubWindow() ? mdi.activeSubWindow()->windowTitle().toStdString() : "none");
    // A screen opened from the panels hands the focus to the one current before it.
    QPointer<QMdiSubWindow> clinics = openBy(*window, window->btnSetupData, "ShowListClinic");
    ASSERT_TRUE(clinics);
    clinics->close();
    ASSERT_TRUE(settled([&] { return mdi.activeSubWindow() == list; }, 2000));
}

// An invoice opened from the front desk through the patient picker, the
// patient files looked at meanwhile: closing the invoice by Esc brings the
// front desk back, not the screen the user looked at last.
TEST_F(EveryScreen, AnInvoiceOpenedFromTheFrontDeskHandsTheFocusBackToIt)
{
    const QString folder = testsupport::screenshotFolder();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        openWindow(arabic);
        QMdiArea &mdi = *window->MdiArea;
        QMdiSubWindow *list = openBy(*window, window->btnSetupData, "ShowCustList");
        ASSERT_NE(list, nullptr);
        QMdiSubWindow *desk = openBy(*window, window->btnTransactions, "ShowFrontDesk");
        ASSERT_NE(desk, nullptr);
        auto *normal = desk->widget()->findChild<TvelSpeedButton *>(QStringLiteral("btnNormalPat"));
        ASSERT_NE(normal, nullptr);
        SetupData.ConsultID = 1; // a centre whose invoices are numbered
        watchModals(QStringLiteral("invoice"));
        const qsizetype before = mdi.subWindowList().size();
        QTest::mouseClick(normal, Qt::LeftButton);
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().size() == before + 1; }))
            << messages.lastText().toStdString();
        modalWatch.stop();
        QPointer<QMdiSubWindow> invoice = mdi.subWindowList(QMdiArea::CreationOrder).last();
        EXPECT_EQ(mdi.activeSubWindow(), invoice.data());
        // The picker gone, the window manager gives the main window back the focus.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        clickTitle(list);
        ASSERT_EQ(mdi.activeSubWindow(), list);
        clickTitle(invoice);
        ASSERT_EQ(mdi.activeSubWindow(), invoice.data());
        window->grab().save(folder + QStringLiteral("/WindowOrder-invoice-%1.png").arg(arabic ? "ar" : "en"));

        QTest::keyClick(invoice->widget(), Qt::Key_Escape);
        ASSERT_TRUE(settled([&] { return invoice.isNull() || invoice->isHidden(); }));
        EXPECT_TRUE(settled([&] { return mdi.activeSubWindow() == desk; }, 2000))
            << (mdi.activeSubWindow() ? mdi.activeSubWindow()->windowTitle().toStdString() : "none");
        window->grab().save(folder + QStringLiteral("/WindowOrder-closed-%1.png").arg(arabic ? "ar" : "en"));
        window->MdiArea->closeAllSubWindows();
        window.reset();
    }
}

// Whether a list of the screen shows a row holding `text`.
bool listShows(QWidget *screen, const QString &text)
{
    for (QAbstractItemView *view : screen->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        if (!model || !view->isVisible())
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                if (model->index(row, column).data().toString() == text)
                    return true;
    }
    return false;
}

// A patient typed into the editor the patient files opened and saved with
// F12: the files list, in front again, shows him without a Refresh.
TEST_F(EveryScreen, ThePatientFilesShowThePatientJustSaved)
{
    const QString folder = testsupport::screenshotFolder();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        openWindow(arabic);
        QMdiArea &mdi = *window->MdiArea;
        QMdiSubWindow *list = openBy(*window, window->btnSetupData, "ShowCustList");
        ASSERT_NE(list, nullptr);
        // A patient of his own for each language, his names in both.
        const char *const names[2] = {arabic ? "ريم سعد" : "سالم عمر", arabic ? "Reem Saad" : "Salem Omar"};
        const QString name = QString::fromUtf8(names[arabic ? 0 : 1]);
        ASSERT_FALSE(listShows(list->widget(), name));
        const qsizetype before = mdi.subWindowList().size();
        QTest::keyClick(list->widget(), Qt::Key_F4);
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().size() == before + 1; }));
        QPointer<QMdiSubWindow> editor = mdi.subWindowList(QMdiArea::CreationOrder).last();
        TveldbEdit *nameBox = nullptr;
        for (const auto &[box, typed] : {std::pair{"xCust_name", names[0]}, std::pair{"xCust_name_e", names[1]}}) {
            nameBox = editor->widget()->findChild<TveldbEdit *>(QLatin1String(box));
            ASSERT_NE(nameBox, nullptr) << box;
            QTest::mouseClick(nameBox, Qt::LeftButton);
            // Letter by letter, Arabic ones too, as a keyboard types them.
            for (const QChar letter : QString::fromUtf8(typed))
                QTest::sendKeyEvent(QTest::Click, nameBox, letter == u' ' ? Qt::Key_Space : Qt::Key_unknown,
                                    QString(letter), Qt::NoModifier);
        }
        QTest::keyClick(nameBox, Qt::Key_F12);
        ASSERT_TRUE(settled([&] { return editor.isNull() || editor->isHidden(); }))
            << messages.lastText().toStdString();
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        ASSERT_TRUE(settled([&] { return mdi.activeSubWindow() == list; }, 2000));
        EXPECT_TRUE(settled([&] { return listShows(list->widget(), name); }, 2000));
        window->grab().save(folder + QStringLiteral("/PatientFiles-saved-%1.png").arg(arabic ? "ar" : "en"));
        window->MdiArea->closeAllSubWindows();
        window.reset();
    }
}

TEST_F(EveryScreen, TheClosePictureAsksBeforeItThrowsAwayAVoucherBeingEntered)
{
    openWindow(false);
    // Nothing being entered: the program ends at once, without a question.
    QMdiSubWindow *list = openBy(*window, window->btnSetupData, "ShowListClinic");
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(window->imgClose, Qt::LeftButton);
    EXPECT_EQ(endCodes, QList<int>{0});
    EXPECT_EQ(messages.count(), 0);
    endCodes.clear();

    QPointer<QMdiSubWindow> deposit = openBy(*window, window->btnFinancials, "ShowVoucherDeposit");
    ASSERT_TRUE(deposit);
    auto *amount = deposit->widget()->findChild<TveldbEdit *>(QStringLiteral("xAmount"));
    ASSERT_NE(amount, nullptr);
    QTest::mouseClick(amount, Qt::LeftButton);
    QTest::keyClick(amount, Qt::Key_End);
    while (!amount->text().isEmpty())
        QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClicks(amount, QStringLiteral("250"));
    // No: nothing closes and the amount stays as typed.
    messages.queueAnswer(MessageButton::No);
    QTest::mouseClick(window->imgClose, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(endCodes.isEmpty());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("Attempt to end the program.")));
    ASSERT_TRUE(deposit && deposit->isVisible());
    EXPECT_EQ(amount->text(), QStringLiteral("250"));
    // Yes: the screens close and the program ends.
    messages.queueAnswer(MessageButton::Yes);
    QTest::mouseClick(window->imgClose, Qt::LeftButton);
    EXPECT_EQ(endCodes, QList<int>{0});
    EXPECT_TRUE(settled([&] { return deposit.isNull() || deposit->isHidden(); }));
}

} // namespace
