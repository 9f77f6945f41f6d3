// The message boxes: texts, captions and buttons in both languages, the
// default button, the refusal by ShowErrorAbort, the Qal system boxes, the
// size and place of the message form, and the guard at slot boundaries.
#include "toolkit/core/VelLanguage.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBoxGeometry.h"
#include "toolkit/QalBoxes.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/VelFormMsg.h"
#include "platform/base/SilentAbort.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks the message boxes from the calls that ask for one, through the form that draws it, to the
// click that answers it. Where a test declares a RecordingMessageService, it reads the requests
// back from there and may queue the answers in advance. LanguageScope switches the application's
// reading direction for one test and restores the former value at its end, while the VelFormMsg
// tests put the direction into the request. The guard tests check which exceptions end in a box
// and which end silently. The last test uses no recorder and clicks real modal boxes through a
// timer.
class LanguageScope
{
public:
    explicit LanguageScope(bool rightToLeft) : m_was(Vel::AppRightToLeft()) { Vel::SetAppRightToLeft(rightToLeft); }
    ~LanguageScope() { Vel::SetAppRightToLeft(m_was); }

private:
    bool m_was;
};

struct OkBoxCase
{
    const char *name;
    // ShowMsg and ShowError share this signature, so one test body serves both.
    void (*show)(const QString &, FocusTarget);
    bool rightToLeft;
    // UTF-8, because of the Arabic rows; it has to be decoded with fromUtf8, as Latin-1 would
    // garble them.
    const char *caption;
    MessageIcon icon;
};

class OkBoxTest : public ::testing::TestWithParam<OkBoxCase>
{};

TEST_P(OkBoxTest, ShowsTextCaptionAndOneOkButton)
{
    const OkBoxCase &c = GetParam();
    // The direction must be switched before the box is asked for, since caption and direction are
    // expected to follow it.
    LanguageScope language(c.rightToLeft);
    RecordingMessageService boxes;
    c.show(QStringLiteral("Saved"), nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Saved"));
    EXPECT_EQ(boxes.last().caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(boxes.last().icon, c.icon);
    EXPECT_EQ(boxes.last().rightToLeft, c.rightToLeft);
    EXPECT_EQ(boxes.last().buttons, QList<MessageButton>{MessageButton::Ok});
    EXPECT_EQ(boxes.last().style, MessageStyle::VelForm);
}

// The last argument turns each row's name into the test's name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(VelBoxes, OkBoxTest,
                         ::testing::Values(OkBoxCase{"MsgEnglish", ShowMsg, false, "Information",
                                                     MessageIcon::Information},
                                           OkBoxCase{"MsgArabic", ShowMsg, true, "معلومات", MessageIcon::Information},
                                           OkBoxCase{"ErrorEnglish", ShowError, false, "Error", MessageIcon::Error},
                                           OkBoxCase{"ErrorArabic", ShowError, true, "خطأ", MessageIcon::Error}),
                         [](const auto &info) { return std::string(info.param.name); });

struct QuestionCase
{
    const char *name;
    bool rightToLeft;
    bool defaultYes;
    const char *text;
};

class SureTest : public ::testing::TestWithParam<QuestionCase>
{};

TEST_P(SureTest, AppendsTheQuestionAndPutsYesFirstInReadingOrder)
{
    const QuestionCase &c = GetParam();
    LanguageScope language(c.rightToLeft);
    RecordingMessageService boxes;
    // Yes is queued here and No further down, whatever the row's default is, so the result must
    // come from the answer and not from the default button.
    boxes.queueAnswer(MessageButton::Yes);
    EXPECT_TRUE(Sure(QStringLiteral("Delete this row?"), c.defaultYes));
    ASSERT_EQ(boxes.count(), 1);
    const MessageRequest &box = boxes.last();
    EXPECT_EQ(box.text, QString::fromUtf8(c.text));
    EXPECT_EQ(box.caption, c.rightToLeft ? QStringLiteral("تنبيه") : QStringLiteral("Alert"));
    EXPECT_EQ(box.icon, MessageIcon::Question);
    EXPECT_EQ(box.defaultButton, c.defaultYes ? MessageButton::Yes : MessageButton::No);
    // Screen order: a right-to-left reader meets the rightmost button first.
    const QList<MessageButton> readingOrder =
        c.rightToLeft ? QList<MessageButton>(box.buttons.rbegin(), box.buttons.rend()) : box.buttons;
    // English sends {Yes, No} as it is. Arabic sends {No, Yes} from left to right, which reversed
    // gives the same list.
    EXPECT_EQ(readingOrder, (QList<MessageButton>{MessageButton::Yes, MessageButton::No}));

    boxes.queueAnswer(MessageButton::No);
    EXPECT_FALSE(Sure(QStringLiteral("Delete this row?"), c.defaultYes));
}

// In the Arabic rows the caller's English text stays as it was and only the added question is
// Arabic: the addition follows the application's direction, not the language of the text.
INSTANTIATE_TEST_SUITE_P(
    VelBoxes, SureTest,
    ::testing::Values(QuestionCase{"English", false, true, "Delete this row? Are you sure?"},
                      QuestionCase{"EnglishDefaultNo", false, false, "Delete this row? Are you sure?"},
                      QuestionCase{"Arabic", true, true, "Delete this row? هل أنت متأكد؟"},
                      QuestionCase{"ArabicDefaultNo", true, false, "Delete this row? هل أنت متأكد؟"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VelBoxes, SelectYesAsksTheTextUnchanged)
{
    LanguageScope language(false);
    // With no answer queued, the recorder replies with each box's default button.
    RecordingMessageService boxes;
    EXPECT_FALSE(SelectYes(QStringLiteral("Print the bill?"), false)); // the default answer: No
    EXPECT_TRUE(SelectYes(QStringLiteral("Print the bill?"), true));
    ASSERT_EQ(boxes.count(), 2);
    // Nothing is added to the text, whereas Sure would append its own question.
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Print the bill?"));
}

TEST(VelBoxes, ShowErrorStaysSilentForTheAbortTextInAnyCase)
{
    RecordingMessageService boxes;
    QLineEdit first, second;
    for (const char *text : {"Operation aborted", "OPERATION ABORTED", "operation Aborted"})
        ShowError(QString::fromLatin1(text), &second);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(second.hasFocus());
    // The whole text has to match, not just its beginning: this longer one does bring up a box.
    ShowError(QStringLiteral("Operation aborted by user"));
    EXPECT_EQ(boxes.count(), 1);
}

TEST(VelBoxes, ShowErrorAbortEndsTheOperationAfterTheBox)
{
    RecordingMessageService boxes;
    bool ranOn = false;
    const bool completed = RunGuarded([&] {
        ShowErrorAbort(QStringLiteral("The amount is required."));
        ranOn = true;
    });
    // The exception ends the lambda before ranOn is set, and RunGuarded reports that as false.
    EXPECT_FALSE(completed);
    EXPECT_FALSE(ranOn);
    // One box, not two: ShowErrorAbort has already told the user, so the guard must not show the
    // abort as an error of its own.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("The amount is required."));
    // Outside a guard the SilentAbort reaches the caller, so code that calls this needs a guard
    // further up.
    EXPECT_THROW(ShowErrorAbort(QStringLiteral("x")), SilentAbort);
}

TEST(VelBoxes, FocusMovesToTheGivenWidgetAfterTheBox)
{
    RecordingMessageService boxes;
    QWidget form;
    auto *first = new QLineEdit(&form);
    auto *second = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    first->setFocus();
    ShowMsg(QStringLiteral("Check the name"), second);
    // Polled, so the focus may also arrive after ShowMsg has returned.
    EXPECT_TRUE(testsupport::waitFor([&] { return second->hasFocus(); }));
}

struct VelFormCase
{
    const char *name;
    bool rightToLeft;
    bool defaultYes;
    // A Qt::Key value kept as int, cast back when the key is sent.
    int key;
    MessageButton expected;
};

class VelFormKeysTest : public ::testing::TestWithParam<VelFormCase>
{};

// The real message form: Enter presses the default button, Esc counts as No.
TEST_P(VelFormKeysTest, AnswersByKey)
{
    const VelFormCase &c = GetParam();
    MessageRequest request;
    request.icon = MessageIcon::Question;
    request.rightToLeft = c.rightToLeft;
    request.text = QStringLiteral("Delete?");
    // Buttons are listed as they stand on the screen from left to right, so a right-to-left
    // request has to name No first; the form is not asked to turn the list round.
    request.buttons = c.rightToLeft ? QList<MessageButton>{MessageButton::No, MessageButton::Yes}
                                    : QList<MessageButton>{MessageButton::Yes, MessageButton::No};
    request.defaultButton = c.defaultYes ? MessageButton::Yes : MessageButton::No;
    VelFormMsg form(request);
    form.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The key goes to the widget that holds the focus, as a real key press would, and to the form
    // itself only if nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key(c.key));
    EXPECT_EQ(form.answer(), c.expected);
    EXPECT_FALSE(form.isVisible());
}

// The Escape row has Yes as its default, so its No cannot come from the default button.
// ArabicEnterNo checks that the default is found by its meaning and not by its place in the row.
INSTANTIATE_TEST_SUITE_P(VelBoxes, VelFormKeysTest,
                         ::testing::Values(VelFormCase{"EnterYes", false, true, Qt::Key_Return, MessageButton::Yes},
                                           VelFormCase{"EnterNo", false, false, Qt::Key_Return, MessageButton::No},
                                           VelFormCase{"ArabicEnterNo", true, false, Qt::Key_Return, MessageButton::No},
                                           VelFormCase{"EscapeIsNo", false, true, Qt::Key_Escape, MessageButton::No}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(VelFormMsg, PlacesYesBeforeNoInReadingOrderAndTranslatesButtons)
{
    for (bool rightToLeft : {false, true}) {
        MessageRequest request;
        request.rightToLeft = rightToLeft;
        request.buttons = rightToLeft ? QList<MessageButton>{MessageButton::No, MessageButton::Yes}
                                      : QList<MessageButton>{MessageButton::Yes, MessageButton::No};
        // The form is never shown in this test, so the buttons must have their final places when
        // the constructor returns.
        VelFormMsg form(request);
        const int yes = form.button(MessageButton::Yes)->x();
        const int no = form.button(MessageButton::No)->x();
        // Yes lies to the right of No exactly when the reading direction is right to left, so one
        // comparison covers both passes.
        EXPECT_EQ(rightToLeft, yes > no) << rightToLeft;
        EXPECT_EQ(form.button(MessageButton::Yes)->text(), rightToLeft ? QStringLiteral("نعم") : QStringLiteral("Yes"));
        EXPECT_EQ(form.button(MessageButton::No)->text(), rightToLeft ? QStringLiteral("لا") : QStringLiteral("No"));
        // The pair is centred in the bar: equal room on both sides.
        const int left = qMin(yes, no);
        const int right = form.width() - (qMax(yes, no) + MessageBoxGeometry::ButtonWidth);
        // An odd number of spare pixels cannot be halved evenly, hence the tolerance of one.
        EXPECT_LE(qAbs(left - right), 1);
    }
}

TEST(VelFormMsg, ArabicMessageIsBoldAndRightAligned)
{
    MessageRequest request;
    request.rightToLeft = true;
    request.text = QStringLiteral("تم الحفظ");
    request.buttons = {MessageButton::Ok};
    VelFormMsg form(request);
    EXPECT_TRUE(form.info()->font().bold());
    EXPECT_TRUE(form.info()->alignment() & Qt::AlignRight);
    EXPECT_EQ(form.button(MessageButton::Ok)->text(), QStringLiteral("موافق"));
    // A single button is centred with integer division, so an odd remainder leaves the extra pixel
    // on the right.
    EXPECT_EQ(form.button(MessageButton::Ok)->x(), (form.width() - MessageBoxGeometry::ButtonWidth) / 2);
}

TEST(MessageBoxGeometry, GrowsWithTheMessageAndSitsAtOneThirdOfTheFreeScreen)
{
    const QRect screen(0, 0, 1200, 900);
    // The expected sizes follow from the text: width is the text's, at most 800, plus 96; height
    // is the text's, at least 64, plus 42. So 100 x 20 gives 196 x 106, and 5000 x 300 gives 800 +
    // 96 = 896 by 300 + 42 = 342.
    struct Case
    {
        QSize text;
        QSize form;
    } cases[] = {
        {{100, 20}, {196, 106}}, // short text: icon height kept
        {{300, 64}, {396, 106}}, // as high as the icon
        {{800, 200}, {896, 242}}, // two thirds of 1200 at most, taller
        {{5000, 300}, {896, 342}}, // never wider than the limit plus the margins
    };
    for (const Case &c : cases) {
        const QRect form = MessageBoxGeometry::formRect(c.text, screen);
        EXPECT_EQ(form.size(), c.form) << c.text.width();
        EXPECT_EQ(form.left(), (1200 - c.form.width()) / 2);
        // A third of the free height lies above the form, rounded down: for the first row (900 -
        // 106) / 3 = 264, with left at (1200 - 196) / 2 = 502.
        EXPECT_EQ(form.top(), (900 - c.form.height()) / 3);
    }
    // The free area need not start at 0. Here it begins at 40, which is added after the division:
    // 40 + 754 / 3 = 291.
    EXPECT_EQ(MessageBoxGeometry::formRect({100, 20}, QRect(0, 40, 1200, 860)).top(), 40 + (860 - 106) / 3);
}

TEST(VelFormMsg, LongMessageWrapsWithinTwoThirdsOfTheScreen)
{
    MessageRequest request;
    // 400 times five characters, 2000 in all, with spaces at which the label can wrap.
    request.text = QString(QStringLiteral("word ")).repeated(400);
    request.buttons = {MessageButton::Ok};
    VelFormMsg form(request);
    const QRect screen = form.screen()->availableGeometry();
    // 96 is the same allowance beside the text as in the geometry cases above. The screen is the
    // real one, so the test compares with its limits instead of fixed sizes.
    EXPECT_LE(form.width(), MessageBoxGeometry::measureWidth(screen) + 96);
    EXPECT_GT(form.height(), MessageBoxGeometry::FormHeight);
}

TEST(QalBoxes, CaptionAndReadingFollowTheText)
{
    LanguageScope language(false); // the application's language plays no part
    RecordingMessageService boxes;
    QalErrorBox(QStringLiteral("الرقم غير صحيح"));
    QalErrorBox(QStringLiteral("Wrong number"));
    ASSERT_EQ(boxes.count(), 2);
    // These captions carry a space on either side, unlike the plain "Error" of ShowError.
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral(" خطأ "));
    // True although the application is set to left to right: the Arabic letters in the text
    // decide.
    EXPECT_TRUE(boxes.shown()[0].rightToLeft);
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral(" Error "));
    EXPECT_FALSE(boxes.shown()[1].rightToLeft);
    EXPECT_EQ(boxes.shown()[1].style, MessageStyle::SystemBox);
    EXPECT_FALSE(boxes.shown()[1].systemModal);

    boxes.clear();
    // No answer is queued, so the result is the default passed in: false gives No here, and true
    // gives Yes below.
    EXPECT_FALSE(QalAlertYesNo(QStringLiteral("هل تريد الحذف"), false));
    EXPECT_EQ(boxes.last().caption, QStringLiteral(" تنبيه "));
    EXPECT_EQ(boxes.last().defaultButton, MessageButton::No);
    EXPECT_TRUE(QalAlertYesNo(QStringLiteral("Delete it"), true));
    EXPECT_EQ(boxes.last().caption, QStringLiteral(" Alert "));

    EXPECT_THROW(QalErrorAbort(QStringLiteral("x")), SilentAbort);
    ZepErrorBox(QStringLiteral("Zep"));
    // The same flag is false for QalErrorBox above, so the two calls are not interchangeable.
    EXPECT_TRUE(boxes.last().systemModal);
}

TEST(Guard, ShowsOrdinaryErrorsAndKeepsThemOutOfQt)
{
    RecordingMessageService boxes;
    EXPECT_TRUE(RunGuarded([] {}));
    // An ordinary error also makes RunGuarded return false, but unlike an abort it is shown in a
    // box with its own text.
    EXPECT_FALSE(RunGuarded([] { ZepRaiseError(QStringLiteral("Claim file is missing")); }));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Claim file is missing"));
    // The English caption is expected without a LanguageScope here, so tests that change the
    // direction must put it back.
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Error"));

    QAction action;
    int runs = 0;
    // Qt does not support exceptions that leave a slot, so the guard has to catch them inside the
    // connection. Counting before the abort shows that the slot did run.
    ConnectGuarded(&action, &QAction::triggered, &action, [&](bool) {
        ++runs;
        Abort();
    });
    action.trigger();
    EXPECT_EQ(runs, 1);
    // Still the one box from the error above: Abort() adds none.
    EXPECT_EQ(boxes.count(), 1);
}

} // namespace

namespace {

// The widget service itself: a box is shown modally and answered by a click.
void clickWhenShown(const QString &buttonText)
{
    // Has to be called before the box is opened. The zero timer fires only when events are
    // processed, which happens in the modal box's own loop; by then the box is on the screen,
    // while the test is held up in the call that opened it. The text is captured by value because
    // this function has returned long before.
    QTimer::singleShot(0, [buttonText] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            if (button->text() == buttonText && button->isVisible()) {
                button->click();
                // Stops at the first match, since the click may close the box and the remaining
                // pointers should not be relied on afterwards. It also skips the failure below.
                return;
            }
        }
        FAIL() << "no button " << buttonText.toStdString();
    });
}

TEST(WidgetMessageService, VelAndSystemBoxesAreAnsweredByTheirButtons)
{
    LanguageScope language(false);
    // Each question is answered with the opposite of its default, so the result can only come from
    // the click. One call arms one click, so every box needs its own.
    clickWhenShown(QStringLiteral("No"));
    EXPECT_FALSE(Sure(QStringLiteral("Delete this row?"), true));
    clickWhenShown(QStringLiteral("Yes"));
    EXPECT_TRUE(Sure(QStringLiteral("Delete this row?"), false));
    clickWhenShown(QStringLiteral("Yes"));
    EXPECT_TRUE(QalAlertYesNo(QStringLiteral("Print it?"), false));
    // Switches the direction in mid-test; the scope at the top still restores the value it found
    // on entry.
    Vel::SetAppRightToLeft(true);
    clickWhenShown(QStringLiteral("نعم"));
    EXPECT_TRUE(SelectYes(QStringLiteral("طباعة؟"), false));
    clickWhenShown(QStringLiteral("موافق"));
    ShowMsg(QStringLiteral("تم"));
    // Checks that the last box has closed and left no modal window behind to block later tests.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
