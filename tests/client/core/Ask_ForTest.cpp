// The prompt dialogs driven as a user would: answers typed into the edit,
// Ok or Cancel clicked (or Enter and Esc pressed), and the boxes they raise.
#include "client/core/Ask_For.h"

#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"

#include <QApplication>
#include <QQueue>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One user step on the open prompt: the answer to type, then how to leave.
enum class Leave { OkClick, EnterKey, CancelClick, EscKey };
// The tables below often give only the answer: {"7"} types 7 and leaves by clicking Ok, the
// default of `leave`.
struct Step
{
    QString answer;
    Leave leave = Leave::OkClick;
};

// Plays the steps one by one on whichever prompt is open, recording the text
// each step found in the edit.
class PromptDriver
{
public:
    // Must be built before the prompt is opened: AskForText and its siblings return only when the
    // prompt is left, so the steps have to be played by the timer from inside the prompt's own
    // event loop.
    explicit PromptDriver(const QList<Step> &steps)
    {
        for (const Step &step : steps)
            m_steps.enqueue(step);
        m_timer.setInterval(5);
        // The timer is a member, so the connection ends with the driver and no tick can reach a
        // destroyed one.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    // The edit's text as each step found it, in step order. It shows what a prompt starts from.
    QStringList seen;
    // Counts the prompts the driver had to close itself, either because one was shown after the
    // steps ran out or because the last step did not close it. The cases that check it expect 0.
    int leftOpen = 0;
    // Steps not yet played. Anything above 0 after the call means the prompt closed earlier than
    // the case foresaw.
    int remaining() const { return int(m_steps.size()); }

private:
    // Plays at most one step per tick. A prompt that refuses an answer is met again by the next
    // tick, which plays the following step on it.
    void tick()
    {
        // With no modal window, or one of another type, the cast gives null and the step stays
        // queued for the next tick.
        auto *form = dynamic_cast<TFormAskFor *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        if (m_steps.isEmpty()) {
            // Shown once more than the steps foresee: record it and close it.
            ++leftOpen;
            form->reject();
            return;
        }
        // Taken off the queue before it is played, so that an empty queue further down means this
        // was the last step.
        const Step step = m_steps.dequeue();
        // Read before the answer overwrites it, otherwise `seen` would hold the typed answers.
        seen << form->F1->text();
        form->F1->setText(step.answer);
        // The simulated clicks and keys are handled before the call returns, so the visibility
        // check after the switch already sees whether the prompt accepted the step.
        switch (step.leave) {
        case Leave::OkClick:
            QTest::mouseClick(form->btnOk, Qt::LeftButton);
            break;
        case Leave::CancelClick:
            QTest::mouseClick(form->btnCancel, Qt::LeftButton);
            break;
        case Leave::EnterKey:
            // The key goes to the edit, not to a button, as when a user presses Enter while still
            // typing.
            QTest::keyClick(form->F1, Qt::Key_Return);
            break;
        case Leave::EscKey:
            QTest::keyClick(form->F1, Qt::Key_Escape);
            break;
        }
        // A prompt still open after the last step would wait forever: record
        // that (the test then fails on leftOpen) and close it.
        if (m_steps.isEmpty() && form->isVisible()) {
            ++leftOpen;
            form->reject();
        }
    }
    QQueue<Step> m_steps;
    QTimer m_timer;
};

class AskForTest : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranClient")); }
    testsupport::TempHome home;
    // Collects the boxes raised during a whole test, so a test that loops over cases clears it
    // before each one.
    RecordingMessageService boxes;
};

const QString Blank = QStringLiteral("Please enter specified data or press [Cancel] button.");

// `text` is what the caller's variable holds after the call: the answer when confirmed, still
// `start` when cancelled.
struct TextCase
{
    const char *name;
    QString start;
    bool allowEmpty;
    QList<Step> steps;
    bool result;
    QString text;
    QStringList messages;
};

// Example of a refusal: "  " with Ok raises the Blank box and leaves the prompt open, then
// "second" with Ok closes it. The call answers true once, with one box recorded and no step
// remaining.
TEST_F(AskForTest, TextAnswersAndChecks)
{
    const TextCase cases[] = {
        {"typed answer", "old", false, {{"new", Leave::OkClick}}, true, "new", {}},
        {"enter confirms", "old", false, {{"by key", Leave::EnterKey}}, true, "by key", {}},
        {"empty allowed", "old", true, {{"", Leave::OkClick}}, true, "", {}},
        {"cancel keeps text", "old", false, {{"typed", Leave::CancelClick}}, false, "old", {}},
        {"esc keeps text", "old", false, {{"typed", Leave::EscKey}}, false, "old", {}},
        {"blank refused, dialog stays",
         "old",
         false,
         {{"  ", Leave::OkClick}, {"second", Leave::OkClick}},
         true,
         "second",
         {Blank}},
        {"blank refused on enter", "", false, {{"", Leave::EnterKey}, {"x", Leave::EnterKey}}, true, "x", {Blank}},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        QString text = c.start;
        PromptDriver driver(c.steps);
        EXPECT_EQ(AskForText(QStringLiteral("Caption"), QStringLiteral("Prompt"), text, c.allowEmpty), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(driver.remaining(), 0);
        EXPECT_EQ(driver.leftOpen, 0);
        // value(0) gives an empty string if no prompt ever appeared, which would match an empty
        // start; the check of remaining() catches that. Only the first entry is compared, because
        // a later step meets a prompt that was already typed into.
        EXPECT_EQ(driver.seen.value(0), c.start);
        QStringList shown;
        for (const MessageRequest &box : boxes.shown())
            shown << box.text;
        EXPECT_EQ(shown, c.messages);
    }
}

// `value` is the caller's variable after the call, and `boxes` the number of range errors on the
// way.
struct IntegerCase
{
    const char *name;
    QList<Step> steps;
    bool result;
    int value;
    int boxes;
};

// Both bounds belong to the range. For "11" then "9", the first answer raises one box, the prompt
// comes up again showing 5, and 9 is accepted; cancelling after a refusal leaves the variable at
// 5.
TEST_F(AskForTest, IntegerAsksAgainUntilInRange)
{
    const QString outOfRange = QStringLiteral("Incorrect number. Please enter number between 1 and 10.");
    const IntegerCase cases[] = {
        {"in range", {{"7"}}, true, 7, 0},
        {"upper bound", {{"10"}}, true, 10, 0},
        {"lower bound", {{"1"}}, true, 1, 0},
        {"above then in range", {{"11"}, {"9"}}, true, 9, 1},
        {"below then in range", {{"-3"}, {"2"}}, true, 2, 1},
        {"zero below the minimum", {{"0"}, {"1"}}, true, 1, 1},
        {"above then cancel", {{"11"}, {"3", Leave::CancelClick}}, false, 5, 1},
        {"cancel at once", {{"8", Leave::EscKey}}, false, 5, 0},
    };
    for (const IntegerCase &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        int value = 5;
        PromptDriver driver(c.steps);
        EXPECT_EQ(AskForInteger(QStringLiteral("Count"), QStringLiteral("How many?"), value, 1, 10), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(driver.remaining(), 0);
        EXPECT_EQ(driver.leftOpen, 0);
        // The box count must hold before last() is read below, so a mismatch ends the test here.
        ASSERT_EQ(boxes.count(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(boxes.last().text, outOfRange);
            EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
        }
        // Every showing starts from the old value again.
        for (const QString &shown : driver.seen)
            EXPECT_EQ(shown, QStringLiteral("5"));
    }
}

// With the range 0.5 to 3, the answer 3.5 raises the box and 2.25 is then accepted.
TEST_F(AskForTest, FloatAsksAgainUntilInRange)
{
    double value = 1.5;
    PromptDriver driver({{QStringLiteral("3.5")}, {QStringLiteral("2.25")}});
    EXPECT_TRUE(AskForFloat(QStringLiteral("Rate"), QStringLiteral("Rate?"), value, 0.5, 3));
    EXPECT_DOUBLE_EQ(value, 2.25);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Incorrect number. Please enter number between 0.5 and 3."));
    ASSERT_EQ(driver.seen.size(), 2);
    // Compared as a number, so the test does not depend on how the prompt writes 1.5.
    EXPECT_EQ(driver.seen[1].toDouble(), 1.5);

    double kept = 1.5;
    PromptDriver cancel({{QStringLiteral("2"), Leave::CancelClick}});
    EXPECT_FALSE(AskForFloat(QStringLiteral("Rate"), QStringLiteral("Rate?"), kept, 0.5, 3));
    EXPECT_DOUBLE_EQ(kept, 1.5);
}

TEST_F(AskForTest, ArabicMessagesAndCaptions)
{
    qApp->setLayoutDirection(Qt::RightToLeft);
    QString text;
    PromptDriver driver({{QString()}, {QStringLiteral("نص")}});
    const bool ok = AskForText(QStringLiteral("عنوان"), QStringLiteral("سؤال"), text, false);
    // The direction belongs to the whole application. It is put back before the first check, since
    // a failing ASSERT returns at once and would leave later tests running right to left.
    qApp->setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, QStringLiteral("نص"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("من فضلك أدخل البيانات المطلوبة أو إضغط مفتاح [إهمال]."));

    // Built after the direction is back to left to right, so its captions and hints are expected
    // in English.
    TFormAskFor form;
    EXPECT_EQ(form.btnOk->text(), QStringLiteral("Ok"));
    EXPECT_EQ(form.btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form.btnOk->toolTip(), QStringLiteral("[Enter]"));
    EXPECT_EQ(form.btnCancel->toolTip(), QStringLiteral("[Esc]"));
}

} // namespace
