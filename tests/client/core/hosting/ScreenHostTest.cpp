// Screens hosted in the real main window against the real server: a screen
// closed by its own Close or Cancel button takes its frame with it and keeps
// its placement, a screen refused at its opening leaves no frame, and each
// frame's title is the screen's caption in the interface language, following
// a language switch.
#include "client/SeededClient.h"

#include "client/app/ClientCommands.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/CommandRegistry.h"
#include "client/core/ScreenHost.h"
#include "client/core/StartupRules.h"
#include "common/CurrentAccount.h"
#include "client/core/MasterList.h"
#include "client/patients/List_Proc_b.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/PlacementIni.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelForm.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDate>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTest>
#include "toolkit/TvelSpeedButton.h"
#include <cmath>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct AdminScreen
{
    const char *command;
    const char *closeButton;
    const char *english;
    const char *arabic;
};

const AdminScreen adminScreens[] = {
    {"ShowUsersAndSecurity", "btnClose", "Groups & Users", "المجموعات والمستخدمين"},
    {"ShowSettingsGeneral", "btnCancel", "General settings", "خيارات عامة"},
};

// Waits for the condition with the deferred deletes done, as the program's
// event loop does them.
bool settled(const std::function<bool()> &condition)
{
    return testsupport::waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        },
        10000);
}

class HostedScreens : public testsupport::SeededDatabaseTest
{
protected:
    void SetUp() override
    {
        ToolkitStart::run();
        wasRightToLeft = Vel::AppRightToLeft();
        StartServer();
        if (HasFatalFailure())
            return;
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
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
    }
    void TearDown() override
    {
        window.reset();
        UserPrivileges.clear();
        Vel::SetAppRightToLeft(wasRightToLeft);
        dm.Disconnect();
        server.reset();
    }

    QMdiArea &openWindow(bool arabic)
    {
        // The main window takes the workstation's language from its settings file.
        EXPECT_TRUE(StartupRules::StoreInterfaceLanguage(arabic));
        window = std::make_unique<TClientMainForm>(dm);
        window->Timer->stop();
        window->EndProgram = [](int) {};
        window->resize(1100, 750);
        window->show();
        return *window->MdiArea;
    }
    // Runs an open procedure and answers the frame it made.
    QMdiSubWindow *open(const char *command)
    {
        QMdiArea &mdi = *window->MdiArea;
        const qsizetype before = mdi.subWindowList().size();
        RunCommand(QString::fromLatin1(command));
        QCoreApplication::processEvents();
        if (mdi.subWindowList().size() != before + 1)
            return nullptr;
        return mdi.subWindowList(QMdiArea::CreationOrder).last();
    }

    // Runs a statement on the server's database as it stands on disk.
    void store(const QString &statement)
    {
        const sql::SqlResult r = db->execute(statement);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << statement.toStdString();
    }

    RecordingMessageService messages;
    TDM dm;
    std::unique_ptr<TClientMainForm> window;
    std::unique_ptr<sql::SqlConnection> db;
    bool wasRightToLeft = false;
};

TEST_F(HostedScreens, ClosedByTheirOwnButtonTheyLeaveNoFrameAndKeepTheirPlace)
{
    QMdiArea &mdi = openWindow(false);
    for (const AdminScreen &screen : adminScreens) {
        SCOPED_TRACE(screen.command);
        QMdiSubWindow *frame = open(screen.command);
        ASSERT_NE(frame, nullptr);
        QPointer<QWidget> form = frame->widget();
        ASSERT_TRUE(form);
        TvelForm *fx = TvelForm::of(form);
        ASSERT_NE(fx, nullptr);
        const QString section = fx->sectionName();
        const bool savesSize = fx->Options().testFlag(TvelForm::FoSaveSize);
        frame->setGeometry(37, 23, 640, 420);
        auto *button = form->findChild<QAbstractButton *>(QString::fromLatin1(screen.closeButton));
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
        ASSERT_TRUE(settled([&] { return form.isNull(); }));
        EXPECT_EQ(PlacementIni::readInt(section, QStringLiteral("Left"), -1), 37);
        EXPECT_EQ(PlacementIni::readInt(section, QStringLiteral("Top"), -1), 23);
        if (savesSize) {
            EXPECT_EQ(PlacementIni::readInt(section, QStringLiteral("Width"), -1), 640);
            EXPECT_EQ(PlacementIni::readInt(section, QStringLiteral("Height"), -1), 420);
        }
    }
    // The frame's own close button still closes screen and frame.
    QMdiSubWindow *frame = open(adminScreens[0].command);
    ASSERT_NE(frame, nullptr);
    QPointer<QWidget> form = frame->widget();
    frame->close();
    ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty() && form.isNull(); }));
}

TEST_F(HostedScreens, AScreenRefusedAtItsOpeningLeavesNoFrame)
{
    QMdiArea &mdi = openWindow(false);
    // Refused by the rights before it is made.
    TzSecUsersFormPreviliges closed;
    closed.ScreenKey = QStringLiteral("Group_Sec");
    UserPrivileges = {closed};
    RunCommand(QStringLiteral("ShowUsersAndSecurity"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(mdi.subWindowList().isEmpty());
    UserPrivileges.clear();

    // Refused by the screen itself as it first shows.
    QPointer<QWidget> refused = new QWidget;
    refused->setObjectName(QStringLiteral("RefusedScreen"));
    auto *fx = new TvelForm(refused);
    fx->setBeforeOpen([](QObject *, bool &cancel) { cancel = true; });
    ShowInMainWindow(refused);
    ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
    ASSERT_TRUE(settled([&] { return refused.isNull(); }));

    // A screen that keeps itself open when asked to close keeps its frame.
    QPointer<QWidget> stubborn = new QWidget;
    stubborn->setObjectName(QStringLiteral("StubbornScreen"));
    auto *keep = new TvelForm(stubborn);
    keep->setOnCloseQuery([](QObject *, bool &canClose) { canClose = false; });
    ShowInMainWindow(stubborn);
    stubborn->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(mdi.subWindowList().size(), 1);
    EXPECT_TRUE(stubborn && stubborn->isVisible());
    keep->setOnCloseQuery({});
    stubborn->close();
    ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
}

TEST_F(HostedScreens, FramesCarryTheScreensCaptionInTheInterfaceLanguage)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        QMdiArea &mdi = openWindow(arabic);
        for (const AdminScreen &screen : adminScreens) {
            SCOPED_TRACE(screen.command);
            QMdiSubWindow *frame = open(screen.command);
            ASSERT_NE(frame, nullptr);
            const QString english = QString::fromUtf8(screen.english);
            const QString own = arabic ? QString::fromUtf8(screen.arabic) : english;
            const QString other = arabic ? english : QString::fromUtf8(screen.arabic);
            EXPECT_EQ(frame->windowTitle(), own);
            // The language switch of the screen's form manager carries the frame along.
            TvelForm *fx = TvelForm::of(frame->widget());
            ASSERT_NE(fx, nullptr);
            fx->setLanguage(arabic ? Qt::LeftToRight : Qt::RightToLeft);
            EXPECT_EQ(frame->windowTitle(), other);
            fx->setLanguage(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_EQ(frame->windowTitle(), own);
        }
        mdi.closeAllSubWindows();
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
        window.reset();
    }
}

// The contrast ratio of two colours as screen readability rules measure it.
double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the image have: a button's background.
QColor commonest(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

TEST_F(HostedScreens, TheHighlightedSectionStaysReadableInBothLanguages)
{
    const QString folder = testsupport::screenshotFolder();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        openWindow(arabic);
        TvelSpeedButton *section = window->btnSystemControl;
        section->click();
        // The mouse resting on the section as it does after the click.
        section->setAttribute(Qt::WA_UnderMouse, true);
        ASSERT_NE(open(adminScreens[0].command), nullptr);
        QApplication::processEvents();
        EXPECT_TRUE(section->isChecked());
        EXPECT_FALSE(window->btnSetupData->isChecked());
        const QImage shot = window->grab().toImage();
        ASSERT_TRUE(shot.save(
            folder + (arabic ? QStringLiteral("/HostedScreen-ar.png") : QStringLiteral("/HostedScreen-en.png"))));
        const QRect at(section->mapTo(window.get(), QPoint(0, 0)), section->size());
        const QImage button = window->grab(at).toImage();
        const QColor background = commonest(button);
        EXPECT_GE(contrast(background, Qt::white), 4.5) << background.name().toStdString();
        // The caption is drawn: light pixels stand on the dark background.
        int light = 0;
        for (int y = 0; y < button.height(); ++y)
            for (int x = 0; x < button.width(); ++x)
                light += contrast(QColor::fromRgb(button.pixel(x, y)), background) >= 4.5 ? 1 : 0;
        EXPECT_GT(light, 20);
        // Another section taken: the mark moves with it.
        window->btnSetupData->click();
        EXPECT_TRUE(window->btnSetupData->isChecked());
        EXPECT_FALSE(section->isChecked());
        window.reset();
    }
}

// Keys typed as a keyboard sends them: each to whichever control holds the
// focus when it is pressed (the main window when none does).
void typeAtFocus(const QString &text)
{
    for (const QChar c : text) {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(to, nullptr);
        if (c.unicode() < 128) {
            QTest::keyClick(to, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(c), {});
        }
    }
}

void keyAtFocus(Qt::Key key)
{
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, key);
}

// Beside the front desk in the main window, Add in the services list keeps
// the keyboard in the list: the name typed next goes into the new row, the
// cost after it, and Save, clicked with the cost still being typed, saves the
// row and leaves the keyboard in the list; the front desk sees none of it.
TEST_F(HostedScreens, AfterAddTheTypingGoesIntoTheNewRow)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        const QString name = arabic ? QStringLiteral("تدليك") : QStringLiteral("Massage");
        QMdiArea &mdi = openWindow(arabic);
        QMdiSubWindow *deskFrame = open("ShowFrontDesk");
        ASSERT_NE(deskFrame, nullptr);
        QMdiSubWindow *frame = open("ShowListProcB");
        ASSERT_NE(frame, nullptr);
        auto *services = dynamic_cast<TListProc_b *>(frame->widget());
        ASSERT_NE(services, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(mdi.activeSubWindow(), frame);
        QApplication::processEvents();
        const int rows = services->db().RecordCount();
        ASSERT_GT(rows, 0);
        const QRect cell = services->G->visualRect(services->G->model()->index(0, 1));
        QTest::mouseClick(services->G->viewport(), Qt::LeftButton, {}, cell.center());

        QTest::mouseClick(services->btnAdd, Qt::LeftButton);
        ASSERT_EQ(services->db().State(), DataSetState::Insert) << messages.lastText().toStdString();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && services->isAncestorOf(focused)) << "the keyboard stays in the list";
        ASSERT_NO_FATAL_FAILURE(typeAtFocus(name));
        ASSERT_NO_FATAL_FAILURE(keyAtFocus(Qt::Key_Return));
        const QString nameField = arabic ? QStringLiteral("Name_a") : QStringLiteral("Name_e");
        EXPECT_EQ(services->db().FieldByName(nameField).AsString(), name);
        // Return moves on, past the other language's name, to the cost.
        const int costColumn = FindGridColumn(*services->G, QStringLiteral("Cost"));
        if (services->G->currentIndex().column() < costColumn) {
            ASSERT_NO_FATAL_FAILURE(keyAtFocus(Qt::Key_Return));
        }
        ASSERT_EQ(services->G->currentIndex().column(), costColumn);
        // Saved with the cost still in its editor.
        ASSERT_NO_FATAL_FAILURE(typeAtFocus(QStringLiteral("40")));
        EXPECT_EQ(mdi.activeSubWindow(), frame);
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(
            testsupport::screenshotFolder()
            + (arabic ? QStringLiteral("/ServiceAdded-ar.png") : QStringLiteral("/ServiceAdded-en.png"))));
        QTest::mouseClick(services->btnSave, Qt::LeftButton);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        const sql::SqlResult saved =
            db->execute(QStringLiteral("Select Cost From Proc_b Where %1 = '%2'").arg(nameField, name));
        ASSERT_TRUE(saved.ok && saved.rows.size() == 1) << saved.error.toStdString();
        EXPECT_EQ(saved.rows.first().first().toInt(), 40);
        // After the save the keyboard is still the list's, its editor gone.
        EXPECT_EQ(QApplication::focusWidget(), services->G)
            << QApplication::focusWidget()->metaObject()->className() << " "
            << QApplication::focusWidget()->objectName().toStdString();
        mdi.closeAllSubWindows();
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
        window.reset();
    }
}

// In a list of the main window, rows typed one after another with Tab alone:
// Add, the name in the interface's language, Tab to the other name, Tab out
// of the row. Leaving the new row saves it and starts the next new row in the
// interface language's name column, where the next name typed goes; nothing
// typed is lost or copied into the other name, the list never jumps back to
// its first row, and the database holds each row with both names as typed.
TEST_F(HostedScreens, TabOutOfANewListRowSavesItAndTheTypingGoesOnInTheNextRow)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        QMdiArea &mdi = openWindow(arabic);
        QMdiSubWindow *frame = open("ShowListFileTypes");
        ASSERT_NE(frame, nullptr);
        auto *list = dynamic_cast<TMasterList *>(frame->widget());
        ASSERT_NE(list, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
        const int before = list->db().RecordCount();
        ASSERT_GT(before, 1);
        const QStringList first = arabic ? QStringList{"عيون", "Eyes"} : QStringList{"Eyes", "عيون"};
        const QStringList second = arabic ? QStringList{"جلدية", "Skin"} : QStringList{"Skin", "جلدية"};

        QTest::mouseClick(list->btnAdd, Qt::LeftButton);
        ASSERT_EQ(list->db().State(), DataSetState::Insert) << messages.lastText().toStdString();
        // The name of the interface's language first, then the other one.
        ASSERT_NO_FATAL_FAILURE(typeAtFocus(first[0]));
        ASSERT_NO_FATAL_FAILURE(keyAtFocus(Qt::Key_Tab));
        ASSERT_NO_FATAL_FAILURE(typeAtFocus(first[1]));
        // Out of the row: saved, and a new row takes the next typing.
        ASSERT_NO_FATAL_FAILURE(keyAtFocus(Qt::Key_Tab));
        QApplication::processEvents();
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(list->db().State(), DataSetState::Insert) << "the next row is a new one";
        EXPECT_EQ(list->db().RecordCount(), before + 1);
        EXPECT_EQ(list->G->currentIndex().row(), before + 1) << "not back at the first row";
        EXPECT_EQ(list->G->SelectedIndex(), arabic ? 1 : 2) << "the interface language's name column";
        QWidget *focused = QApplication::focusWidget();
        EXPECT_TRUE(focused && (focused == list->G || list->G->isAncestorOf(focused)));
        ASSERT_NO_FATAL_FAILURE(typeAtFocus(second[0]));
        ASSERT_NO_FATAL_FAILURE(keyAtFocus(Qt::Key_Tab));
        ASSERT_NO_FATAL_FAILURE(typeAtFocus(second[1]));
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(testsupport::screenshotFolder()
                                        + QStringLiteral("/ListTabbed-%1.png").arg(arabic ? "ar" : "en")));
        // F12 saves the second row where Tab left it.
        ASSERT_NO_FATAL_FAILURE(keyAtFocus(Qt::Key_F12));
        QApplication::processEvents();
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(list->db().State(), DataSetState::Browse);

        const auto stored = [&](const QString &nameA) {
            const sql::SqlResult r =
                db->execute(QStringLiteral("Select Name_a, Name_e From FileTypes Where Name_a = ?"), {nameA});
            return r.ok && r.rows.size() == 1 ? QStringList{r.rows[0][0].toString(), r.rows[0][1].toString()}
                                              : QStringList{};
        };
        const QString firstA = arabic ? first[0] : first[1];
        const QString firstE = arabic ? first[1] : first[0];
        EXPECT_EQ(stored(firstA), (QStringList{firstA, firstE}));
        const QString secondA = arabic ? second[0] : second[1];
        const QString secondE = arabic ? second[1] : second[0];
        EXPECT_EQ(stored(secondA), (QStringList{secondA, secondE}));
        mdi.closeAllSubWindows();
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
        window.reset();
        ASSERT_TRUE(db->execute(QStringLiteral("Delete From FileTypes Where Item_id > 5")).ok);
    }
}

// In a main window 1100 pixels wide the reservations screen opens inside the
// work area with every button of its bar, its calendar and its editors whole;
// narrowed by the user as far as it goes, its day list, then narrower than
// its columns, scrolls sideways to the last column, and nothing else is cut.
TEST_F(HostedScreens, TheReservationsFitANarrowWindowAndTheirListScrollsSideways)
{
    ASSERT_NO_FATAL_FAILURE(store(QStringLiteral(
        "Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) Values (4, 'د. سالم', 'Dr Salem', 7)")));
    ASSERT_NO_FATAL_FAILURE(store(QStringLiteral(
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Phone, Is_active) Values "
        "(1001, 1, 10, 'أحمد علي عبدالله الحربي', 'Ahmad Ali Abdullah Al-Harbi', '0551234', 1)")));
    ASSERT_NO_FATAL_FAILURE(store(
        QStringLiteral(
            "Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, Status_id) "
            "Values (1, 1, 4, %1, 900, 1001, 1)")
            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        QMdiArea &mdi = openWindow(arabic);
        ASSERT_EQ(window->width(), 1100);
        QMdiSubWindow *frame = open("ShowReservationsDay");
        ASSERT_NE(frame, nullptr);
        QWidget *screen = frame->widget();
        auto *list = screen->findChild<TqalDBGrid *>(QStringLiteral("G"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 1) << "today's booking is listed";
        const QRect area = mdi.viewport()->rect();
        // Every control of the day page lies whole inside the frame and the work area.
        const auto nothingCut = [&] {
            QApplication::processEvents();
            EXPECT_TRUE(area.contains(frame->geometry()))
                << "frame " << frame->geometry().x() << ".." << frame->geometry().right() << " in " << area.width();
            for (QWidget *w : screen->findChildren<QWidget *>()) {
                if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QRect at(w->mapTo(mdi.viewport(), QPoint(0, 0)), w->size());
                EXPECT_TRUE(area.contains(at))
                    << w->objectName().toStdString() << " at " << at.x() << ".." << at.right();
                EXPECT_TRUE(screen->rect().contains(QRect(w->mapTo(screen, QPoint(0, 0)), w->size())))
                    << w->objectName().toStdString();
            }
        };
        nothingCut();
        // The booking's patient box shows the patient's whole name.
        auto *patient = screen->findChild<QLineEdit *>(QStringLiteral("xCustName"));
        ASSERT_NE(patient, nullptr);
        EXPECT_EQ(patient->text(),
                  arabic ? QStringLiteral("أحمد علي عبدالله الحربي") : QStringLiteral("Ahmad Ali Abdullah Al-Harbi"));
        EXPECT_GT(patient->width() - 8, patient->fontMetrics().horizontalAdvance(patient->text()))
            << "the name box is " << patient->width() << " wide";
        const QString suffix = arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png");
        EXPECT_TRUE(
            window->grab().save(testsupport::screenshotFolder() + QStringLiteral("/Reservations-1100") + suffix));
        window->resize(1440, 900);
        QApplication::processEvents();
        EXPECT_TRUE(
            window->grab().save(testsupport::screenshotFolder() + QStringLiteral("/Reservations-1440") + suffix));
        window->resize(1100, 750);
        QApplication::processEvents();

        frame->resize(frame->minimumSizeHint().width(), frame->height());
        nothingCut();
        QHeaderView *header = list->horizontalHeader();
        ASSERT_GT(header->length(), list->viewport()->width()) << "narrowed, the list is narrower than its columns";
        QScrollBar *sideways = list->horizontalScrollBar();
        EXPECT_TRUE(sideways->isVisible());
        // Clicked on the bar's track beside its far arrow until it ends, the
        // list shows its last column whole.
        const int arrow = sideways->height();
        const QPoint farEnd(arabic ? arrow + 2 : sideways->width() - arrow - 2, sideways->height() / 2);
        for (int click = 0; click < 20 && sideways->value() < sideways->maximum(); ++click)
            QTest::mouseClick(sideways, Qt::LeftButton, {}, farEnd);
        EXPECT_EQ(sideways->value(), sideways->maximum());
        QApplication::processEvents();
        const int last = header->logicalIndex(header->count() - 1);
        const QRect lastCell = list->visualRect(list->model()->index(0, last));
        EXPECT_TRUE(list->viewport()->rect().contains(lastCell))
            << lastCell.x() << ".." << lastCell.right() << " in " << list->viewport()->width();
        EXPECT_TRUE(
            window->grab().save(testsupport::screenshotFolder() + QStringLiteral("/Reservations-narrowed") + suffix));
        mdi.closeAllSubWindows();
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
        window.reset();
    }
}

} // namespace
