// The form manager on a sample screen: the language switch (captions, hints,
// fonts, direction, menus, mirroring, each class's blank rule), a locked form,
// placement kept in the settings file, BeforeOpen, the first activation and
// the refusal to close with unsaved changes.
#include "SampleForm.h"

#include "support/TestSupport.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/FormDataSet.h"
#include "toolkit/RecordingMessageService.h"
#include "platform/base/ProgramHome.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/VelDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QVBoxLayout>
#include <QMdiSubWindow>
#include <QSettings>
#include "toolkit/core/IniFile.h"
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sets the application-wide language flag for one test and puts the former value back in its
// destructor. A test may flip the flag again while the scope lives, and the next test still starts
// from the old value. Declare it before the SampleForm: locals die in reverse order, so the form
// is gone before the flag changes back.
class LanguageScope
{
public:
    explicit LanguageScope(bool rightToLeft) : m_was(Vel::AppRightToLeft()) { Vel::SetAppRightToLeft(rightToLeft); }
    ~LanguageScope() { Vel::SetAppRightToLeft(m_was); }

private:
    bool m_was;
};

// A data set whose state the test decides. The tests hand it to the manager in no other way than
// by making it a child of the form, and it must be both a QObject and a FormDataSet for that.
class FakeDataSet : public QObject, public FormDataSet
{
public:
    FakeDataSet(QObject *parent, const QString &name, bool changed) : QObject(parent), m_changed(changed)
    {
        setObjectName(name);
    }
    QString dataSetName() const override { return objectName(); }
    bool hasUnsavedChanges() const override { return m_changed; }
    // The call is counted before the failure is thrown, so a refresh that fails still shows up as
    // one attempt.
    void refreshData() override
    {
        ++refreshes;
        if (failRefresh)
            throw std::runtime_error("connection lost");
    }
    // Left public so that a test can clear it halfway, as if the user had saved, and then try to
    // close again.
    bool m_changed;
    int refreshes = 0;
    bool failRefresh = false;
};

TEST(TvelForm, LanguageSwitchChangesCaptionsHintsFontsMenusAndDirection)
{
    LanguageScope language(false);
    SampleForm s;
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("Patients' files"));
    EXPECT_EQ(s.nameLabel->text(), QStringLiteral("Patient name"));
    EXPECT_EQ(s.deleteRow->text(), QStringLiteral("Delete row"));

    s.fx->setLanguage(Qt::RightToLeft);
    EXPECT_EQ(s.form->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(s.nameLabel->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("ملفات المرضى"));
    EXPECT_EQ(s.title->captionLabel()->text(), QStringLiteral("بيانات المريض"));
    EXPECT_EQ(s.nameLabel->text(), QStringLiteral("اسم المريض"));
    EXPECT_EQ(s.nameLabel->font(), arabicFont());
    EXPECT_EQ(s.save->text(), QStringLiteral("حفظ"));
    EXPECT_EQ(s.save->toolTip(), QStringLiteral("حفظ البيانات"));
    EXPECT_EQ(s.print->toolTip(), QStringLiteral("طباعة الملف"));
    EXPECT_EQ(s.active->text(), QStringLiteral("نشط"));
    EXPECT_EQ(s.group->title(), QStringLiteral("طريقة الدفع"));
    EXPECT_EQ(s.cash->text(), QStringLiteral("نقدي"));
    EXPECT_EQ(s.deleteRow->text(), QStringLiteral("حذف"));
    // A blank Arabic caption keeps the English caption.
    EXPECT_EQ(s.englishOnly->text(), QStringLiteral("File No."));

    s.fx->setLanguage(Qt::LeftToRight);
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("Patients' files"));
    EXPECT_EQ(s.nameLabel->text(), QStringLiteral("Patient name"));
    EXPECT_EQ(s.nameLabel->font(), englishFont());
    EXPECT_EQ(s.save->toolTip(), QStringLiteral("Save the data"));
    // Hints always switch: a blank English hint shows no hint.
    EXPECT_EQ(s.print->toolTip(), QString());
    EXPECT_EQ(s.deleteRow->text(), QStringLiteral("Delete row"));
}

TEST(TvelForm, LanguageSwitchMirrorsChildPositions)
{
    LanguageScope language(false);
    SampleForm s;
    s.fx->setLanguage(Qt::RightToLeft);
    // A mirrored child keeps its top and size, and its left edge becomes parent width - left -
    // width: here 420 - 10 - 101 = 309.
    EXPECT_EQ(s.nameLabel->geometry(), QRect(420 - 10 - 101, 50, 101, 21));
    EXPECT_EQ(s.group->x(), 420 - 200 - 200);
    // A nested child is mirrored within its own parent and not within the form: 200 - 10 - 120 =
    // 70, counted from the left edge of the group box.
    EXPECT_EQ(s.cash->x(), 200 - 10 - 120); // inside the group box
    // Mirroring is its own inverse, so switching back must land on the designed place exactly: 420
    // - 309 - 101 = 10. Any rounding or double mirroring would show here.
    s.fx->setLanguage(Qt::LeftToRight);
    EXPECT_EQ(s.nameLabel->geometry(), QRect(10, 50, 101, 21));
    EXPECT_EQ(s.cash->x(), 10);
}

TEST(TvelForm, SettingTheSameLanguageChangesNothingAndKeepsTheFormVisible)
{
    LanguageScope language(false);
    SampleForm s;
    s.form->show();
    // This text is in neither stored caption. If setLanguage() applied the captions again for a
    // language already in force, it would be overwritten, so its survival shows that the call
    // returned without work.
    s.nameLabel->setText(QStringLiteral("changed by the screen"));
    s.fx->setLanguage(Qt::LeftToRight);
    EXPECT_TRUE(s.form->isVisible());
    EXPECT_EQ(s.nameLabel->text(), QStringLiteral("changed by the screen"));
}

TEST(TvelForm, LoadAppliesTheApplicationLanguageUnlessLocked)
{
    LanguageScope language(false);
    SampleForm unlocked(false);
    SampleForm locked(false); // designed in English
    // The lock has to be set before Loaded(), because that is where the form takes over the
    // application's language.
    locked.fx->setLangLocked(true);
    // The flag turns only after both forms were built in English and before either is loaded, so a
    // form in Arabic afterwards can have got it from Loaded() alone.
    Vel::SetAppRightToLeft(true);
    unlocked.fx->Loaded();
    locked.fx->Loaded();
    EXPECT_EQ(unlocked.form->windowTitle(), QStringLiteral("ملفات المرضى"));
    EXPECT_EQ(unlocked.nameLabel->text(), QStringLiteral("اسم المريض"));
    EXPECT_EQ(locked.form->windowTitle(), QStringLiteral("Patients' files"));
    EXPECT_EQ(locked.fx->Language(), Qt::LeftToRight);
    EXPECT_EQ(locked.form->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(locked.nameLabel->text(), QStringLiteral("Patient name"));
}

TEST(TvelForm, CaptionSettersShowOnlyTheCurrentLanguage)
{
    LanguageScope language(true);
    SampleForm s;
    // The form shows Arabic, so the new English caption is stored but not shown. Setting the
    // caption of the language in view, as with setCaption_a() below, changes the window title at
    // once.
    s.nameLabel->setCaption_e(QStringLiteral("Name"));
    EXPECT_EQ(s.nameLabel->text(), QStringLiteral("اسم المريض"));
    s.fx->setCaption_e(QStringLiteral("Files"));
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("ملفات المرضى"));
    s.fx->setCaption_a(QStringLiteral("الملفات"));
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("الملفات"));
}

TEST(TvelForm, GetBiStringAnswersInTheInterfaceLanguageAndAbortsOnAMissingNumber)
{
    LanguageScope language(false);
    RecordingMessageService boxes;
    SampleForm s;
    // The arguments are the number, the Arabic text and the English text, in that order. The @1
    // mark comes back as it was stored; GetBiString() fills nothing in.
    s.fx->BiStrings().Add(3, QStringLiteral("لا يوجد مريض"), QStringLiteral("No patient @1"));
    EXPECT_EQ(s.fx->GetBiString(3), QStringLiteral("No patient @1"));
    // Only the application's flag changes here and the form is not switched, so the Arabic answer
    // shows that the lookup follows the flag and not the language the form is in.
    Vel::SetAppRightToLeft(true);
    EXPECT_EQ(s.fx->GetBiString(3), QStringLiteral("لا يوجد مريض"));
    // A number that was not added gives no empty text to the caller: one message box names the
    // number, then SilentAbort leaves the calling code.
    EXPECT_THROW(s.fx->GetBiString(4), SilentAbort);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("The item (4) does not exist."));
    EXPECT_EQ(boxes.last().style, MessageStyle::VelForm);
}

TEST(TvelForm, SecondManagerOnAFormIsRefused)
{
    RecordingMessageService boxes;
    QWidget form;
    // The form owns its manager as a child object, which is how a second one can be noticed and
    // why nothing here deletes it.
    new TvelForm(&form);
    EXPECT_THROW(new TvelForm(&form), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral(".Create: Only one TxForm class is allowed for each form."));
    EXPECT_THROW(new TvelForm(nullptr), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral(".Create: Only Allowed for TForm classes."));
    // A constructor that throws has its finished base classes destroyed, which takes the refused
    // manager off the form's list of children again. One manager remains, the first.
    EXPECT_EQ(form.findChildren<TvelForm *>().size(), 1);
}

// Gives each test a home folder of its own and points ProgramHome there before any form is made,
// so placements saved by one test are not found by the next.
class PlacementTest : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranClient")); }
    // Opens the settings file anew at each call. QSettings cannot be copied; returning the
    // temporary directly works because C++17 builds it in place in the caller's variable.
    QSettings ini() const { return QSettings(ProgramHome::iniFile(), QSettings::IniFormat); }
    testsupport::TempHome home;
};

TEST_F(PlacementTest, PositionAndSizeAreWrittenOnCloseAndRestored)
{
    {
        SampleForm s(false);
        s.fx->setOptions(TvelForm::FoSavePosition | TvelForm::FoSaveSize);
        s.fx->Loaded();
        s.form->show();
        // Size and place change after the show, as a user would change them, so the values checked
        // below cannot be the designed ones.
        s.form->resize(500, 300);
        s.form->move(40, 60);
        // Closing is what writes the placement; the file is read while the form still exists, so
        // its destructor cannot have done the writing.
        ASSERT_TRUE(s.form->close());
        QSettings file = ini();
        // The section is the form's object name with .Fx added, so two forms with the same object
        // name would share one placement.
        EXPECT_EQ(file.value(QStringLiteral("CustList.Fx/Left")).toString(), QStringLiteral("40"));
        EXPECT_EQ(file.value(QStringLiteral("CustList.Fx/Top")).toString(), QStringLiteral("60"));
        EXPECT_EQ(file.value(QStringLiteral("CustList.Fx/Width")).toString(), QStringLiteral("500"));
        EXPECT_EQ(file.value(QStringLiteral("CustList.Fx/Height")).toString(), QStringLiteral("300"));
        EXPECT_EQ(file.value(QStringLiteral("CustList.Fx/Maximized")).toString(), QStringLiteral("False"));
    }
    SampleForm again(false);
    again.fx->setOptions(TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    again.fx->Loaded();
    EXPECT_EQ(again.form->pos(), QPoint(40, 60));
    EXPECT_EQ(again.form->size(), QSize(500, 300));
}

TEST_F(PlacementTest, FormDestroyedWithoutClosingKeepsItsPlacement)
{
    {
        SampleForm s(false);
        s.fx->setOptions(TvelForm::FoSavePosition | TvelForm::FoSaveSize);
        s.fx->Loaded();
        // This form is not shown and not closed. Its placement can reach the file only while the
        // form is being destroyed at the end of the block, which is why the file is opened after
        // it.
        s.form->resize(450, 280);
        s.form->move(70, 90);
    }
    QSettings file = ini();
    EXPECT_EQ(file.value(QStringLiteral("CustList.Fx/Left")).toString(), QStringLiteral("70"));
    EXPECT_EQ(file.value(QStringLiteral("CustList.Fx/Width")).toString(), QStringLiteral("450"));
}

TEST_F(PlacementTest, ZeroPositionIsCentredAndMissingSizeKeepsTheDesign)
{
    {
        QSettings file = ini();
        // Left and Top both 0 count as no saved place. Width and Height are left out altogether,
        // which is a different case: the designed 420 x 260 must stay.
        file.setValue(QStringLiteral("CustList.Fx/Left"), 0);
        file.setValue(QStringLiteral("CustList.Fx/Top"), 0);
    }
    SampleForm s(false);
    s.fx->setOptions(TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    s.fx->Loaded();
    const QRect screen = s.form->screen()->geometry();
    EXPECT_EQ(s.form->size(), QSize(420, 260));
    // Centred across, but with only a third of the free height above the form. On a screen of 1024
    // x 768 that is x = (1024 - 420) / 2 = 302 and y = (768 - 260) / 3 = 169.
    EXPECT_EQ(s.form->pos(), QPoint((screen.width() - 420) / 2, (screen.height() - 260) / 3));
}

// A dialog with a layout and nothing saved: the size its designer gave it
// (as the user log's 560 x 420, set after the manager loaded) stays at its
// first show, not its layout's minimum; one given no size takes the size its
// layout asks for, never the platform's first guess of 640 x 480.
TEST_F(PlacementTest, NothingSavedKeepsTheDesignedSizeOfALaidOutDialog)
{
    // Loads the manager before the dialog has been given a size, so whatever the manager does
    // about the size has to wait until the first show.
    const auto make = [](QDialog &dialog) {
        dialog.setObjectName(QStringLiteral("UserLog"));
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("a list"), &dialog));
        auto *fx = new TvelForm(&dialog);
        fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
        fx->Loaded();
    };
    {
        // The block ends before the settings file is removed below. A form may also store its
        // placement while it is destroyed, and a late write would hand its 560 x 420 to the second
        // dialog.
        QDialog designed;
        make(designed);
        designed.resize(560, 420);
        designed.show();
        QApplication::processEvents();
        EXPECT_EQ(designed.size(), QSize(560, 420));
        designed.close();
    }
    EXPECT_EQ(ini().value(QStringLiteral("UserLog.Fx/Width")).toString(), QStringLiteral("560"));
    // Both dialogs have the same object name and so the same section; with the file left in place
    // the second one would restore the first one's size.
    QFile::remove(ProgramHome::iniFile());
    QDialog undesigned;
    make(undesigned);
    undesigned.show();
    // Lets the events posted by the show and the layout run, so that the settled size is compared
    // and not a passing one.
    QApplication::processEvents();
    EXPECT_EQ(undesigned.size(), undesigned.sizeHint());
    EXPECT_NE(undesigned.size(), QSize(640, 480));
}

TEST(TvelForm, CancelledBeforeOpenClosesAndFreesTheForm)
{
    SampleForm s(false);
    s.fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoAutoFree);
    int calls = 0;
    s.fx->setBeforeOpen([&](QObject *sender, bool &cancel) {
        ++calls;
        EXPECT_EQ(sender, s.form);
        cancel = true;
    });
    // Stands for a screen opened under a wait cursor. A cancelled opening must take the cursor
    // away too, or it would stay after the form is gone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // BeforeOpen runs inside show(), so its count can be checked on the next line without waiting
    // for events.
    s.form->show();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(s.fx->isOpened());
    // The form is freed by a deferred delete, which plain event processing may leave in the queue,
    // so it is sent by name in each round. Once the guard is null, s.form points to nothing and
    // must not be used.
    EXPECT_TRUE(testsupport::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return s.guard.isNull();
    }));
}

TEST(TvelForm, AbortInBeforeOpenCancelsToo)
{
    RecordingMessageService boxes;
    SampleForm s;
    // The handler leaves its cancel argument alone. The exception alone must stop the opening, and
    // the manager must add no second message to the one already shown.
    s.fx->setBeforeOpen([](QObject *, bool &) { ShowErrorAbort(QStringLiteral("No permission")); });
    s.form->show();
    EXPECT_TRUE(testsupport::waitFor([&] { return !s.form->isVisible(); }));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(s.fx->isOpened());
}

TEST(TvelForm, BeforeOpenRunsAtEveryShowWithoutAutoCentre)
{
    SampleForm s(false);
    // Without FoAutoCenter the handler is not limited to the first opening: hiding and showing the
    // same form again asks it a second time.
    s.fx->setOptions(TvelForm::TxFormOptions());
    s.fx->Loaded();
    int calls = 0;
    s.fx->setBeforeOpen([&](QObject *, bool &) { ++calls; });
    s.form->show();
    s.form->hide();
    s.form->show();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(s.fx->isOpened());
}

TEST(TvelForm, WithoutAutoCentreTheOwnActivateHandlerRunsAtEveryActivationAndNoRefresh)
{
    SampleForm s(false);
    // FoRefreshData without FoAutoCenter has no effect: the first-start step is not taken at all,
    // so the data set is not refreshed and isFirstStart() stays true.
    s.fx->setOptions(TvelForm::FoRefreshData);
    auto *clean = new FakeDataSet(s.form, QStringLiteral("cdsList"), false);
    int activations = 0;
    s.fx->setOnActivate([&](QObject *) { ++activations; });
    s.fx->Loaded();
    s.form->show();
    QEvent activate(QEvent::WindowActivate);
    // Sent straight to the form, so the count does not hang on the window system. The show may
    // bring an activation of its own, hence at least two and not exactly two.
    QCoreApplication::sendEvent(s.form, &activate);
    QCoreApplication::sendEvent(s.form, &activate);
    EXPECT_GE(activations, 2);
    EXPECT_EQ(clean->refreshes, 0);
    EXPECT_TRUE(s.fx->isFirstStart());
}

TEST(TvelForm, LabelsTakeTheFontOfTheApplicationLanguageAtLoad)
{
    LanguageScope language(true);
    SampleForm s(false);
    // This label has a blank Arabic caption and keeps its English text, yet its font still follows
    // the application's language.
    s.englishOnly->setFont_a(arabicFont());
    s.englishOnly->setFont(englishFont());
    s.fx->Loaded();
    EXPECT_EQ(s.englishOnly->font(), arabicFont());
}

TEST(TvelForm, FirstActivationRefreshesCleanDataSetsAndRunsTheOwnHandlerOnce)
{
    SampleForm s(false);
    s.fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoRefreshData);
    auto *clean = new FakeDataSet(s.form, QStringLiteral("cdsList"), false);
    // Fetching rows again would lose what the user has typed, so a data set with unsaved changes
    // is passed over.
    auto *edited = new FakeDataSet(s.form, QStringLiteral("cdsEdit"), true);
    auto *failing = new FakeDataSet(s.form, QStringLiteral("cdsFail"), false);
    // An exception from one data set must stay inside the manager: the form's own handler still
    // has to run, and the failed refresh is not tried again at the later activation.
    failing->failRefresh = true;
    int activations = 0;
    s.fx->setOnActivate([&](QObject *) { ++activations; });
    s.fx->Loaded();
    s.form->show();
    s.form->activateWindow();
    // The real activation has to arrive before the one sent by hand below; otherwise that one
    // would be the first and the test would say nothing about later ones.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.form));
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(s.form, &activate); // a later activation
    EXPECT_EQ(clean->refreshes, 1);
    EXPECT_EQ(edited->refreshes, 0);
    EXPECT_EQ(failing->refreshes, 1);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(s.fx->isFirstStart());
}

TEST(TvelForm, ScreenInsideTheMainWindowKeepsItsPlacementAndActivatesOnce)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("ListClinic"));
    // The form goes into its subwindow before the manager is made. From here on it is the
    // subwindow, not the form, that is placed, measured and freed.
    QMdiSubWindow *sub = area.addSubWindow(form);
    auto *fx = new TvelForm(form);
    EXPECT_EQ(fx->Options(), TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSaveSize | TvelForm::FoAutoFree);
    int activations = 0;
    fx->setOnActivate([&](QObject *) { ++activations; });
    sub->resize(300, 200);
    fx->Loaded();
    sub->show();
    area.setActiveSubWindow(sub);
    EXPECT_TRUE(testsupport::waitFor([&] { return activations == 1; }, 1000));
    // Centred in the area of 900 x 700 and not on the screen: x = 600 / 2 = 300, y = 500 / 3 = 166
    // after integer division.
    EXPECT_EQ(sub->pos(), QPoint((900 - 300) / 2, (700 - 200) / 3));
    sub->resize(320, 240);
    // Freeing must take the subwindow and not just the form inside it, or an empty frame would
    // remain in the area.
    QPointer<QMdiSubWindow> guard = sub;
    ASSERT_TRUE(sub->close());
    EXPECT_EQ(Vel::IniReadValue(QStringLiteral("ListClinic.Fx"), QStringLiteral("Width"), 0).toString(),
              QStringLiteral("320"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(activations, 1);
}

TEST(TvelForm, ClosingWithUnsavedChangesIsRefusedWithTheDataSetName)
{
    struct Case
    {
        bool rightToLeft;
        const char *message;
    } cases[] = {{false, "cdsPatient\r\nPlease save or cancel changes first."},
                 {true, "cdsPatient\r\nمن فضلك قم بحفظ أو إهمال التعديلات أولاً."}};
    for (const Case &c : cases) {
        LanguageScope language(c.rightToLeft);
        RecordingMessageService boxes;
        SampleForm s(false);
        s.fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoCheckModified | TvelForm::FoAutoFree);
        auto *data = new FakeDataSet(s.form, QStringLiteral("cdsPatient"), true);
        // Tells whether the form's own close query was asked. The manager's check comes first, and
        // while it refuses, the own query is not reached.
        bool ownQuery = false;
        s.fx->setOnCloseQuery([&](QObject *, bool &) { ownQuery = true; });
        s.fx->Loaded();
        s.form->show();
        EXPECT_FALSE(s.form->close());
        EXPECT_TRUE(s.form->isVisible());
        EXPECT_FALSE(ownQuery);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
        // The same form is closed again after its changes are gone: now the own query runs, the
        // close succeeds and FoAutoFree deletes the form. The data set is its child and goes with
        // it, so neither may be touched after the next lines.
        data->m_changed = false;
        EXPECT_TRUE(s.form->close());
        EXPECT_TRUE(ownQuery);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(s.guard.isNull());
    }
}

TEST(TvelForm, OwnCloseHandlerMayKeepTheFormOpen)
{
    SampleForm s;
    // The action handed back decides: with None the close event is refused, so close() answers
    // false and the form stays on screen.
    s.fx->setOnClose([](QObject *, TvelForm::CloseAction &action) { action = TvelForm::CloseAction::None; });
    s.form->show();
    EXPECT_FALSE(s.form->close());
    EXPECT_TRUE(s.form->isVisible());
}

TEST(TvelForm, MenuItemsAreCollectedAndStaleOnesDropped)
{
    LanguageScope language(false);
    SampleForm s;
    auto *print = new QAction(QStringLiteral("Print"), s.form);
    print->setObjectName(QStringLiteral("MnuPrint"));
    auto *separator = new QAction(s.form);
    separator->setObjectName(QStringLiteral("N1"));
    separator->setSeparator(true);
    // A record with no action of that name on the form. Collecting the items must drop it, skip
    // the separator and add the new MnuPrint after the sample's MnuDelete.
    s.fx->BiMenuItems().add(QStringLiteral("MnuGone"), QStringLiteral("x"), QStringLiteral("y"));
    s.fx->BiMenuItems().GetAllMenuItems(false);
    QStringList names;
    for (const TxMenuItemRec &rec : s.fx->BiMenuItems().items())
        names << rec.ItemName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("MnuDelete"), QStringLiteral("MnuPrint")}));
    const TxMenuItemRec &printRec = s.fx->BiMenuItems().items().at(1);
    // An item found for the first time has no translation yet, so its present text serves as the
    // caption in both languages and neither shows blank.
    EXPECT_EQ(printRec.CapA, QStringLiteral("Print"));
    EXPECT_EQ(printRec.CapE, QStringLiteral("Print"));
}

TEST(TvelForm, TextureIsPaintedStretchedOrTiled)
{
    for (bool tile : {false, true}) {
        SampleForm s;
        QPixmap texture(8, 8);
        texture.fill(Qt::red);
        QPixmap corner(2, 2);
        s.fx->setTexture(texture);
        s.fx->setTile(tile);
        const QImage shot = s.form->grab().toImage();
        // The point lies far outside the first 8 x 8 pixels, so it is red only if the texture was
        // spread over the form in one way or the other.
        EXPECT_EQ(shot.pixelColor(200, 250), QColor(Qt::red)) << tile;
    }
}

} // namespace
