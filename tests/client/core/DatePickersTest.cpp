// The date pickers: the day they open on, the calendar of their answer, and
// a pick made by clicking in the calendar dialog they show.
#include "client/core/DatePickers.h"
#include "client/core/Form_Calendar.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"

#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelBitBtn.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fixed day handed to PickerStartDate, so the expected dates do not depend on the clock.
const QDate Today(2020, 1, 1); // 6/5/1441 in Hijri
// 29 Rajab 1448 in the tabular calendar, 30 Rajab with the adjustment 1.
const QDate RajabEnd(2027, 1, 7);

// The last two fields have initial values, so only the rows about the adjustment need to spell
// them out.
struct StartCase
{
    const char *name;
    int date;
    bool hijri;
    bool requireValid;
    int start;
    int adjust = 0;
    QDate today = Today;
};

TEST(DatePickersTest, StartDate)
{
    // A non-zero date is kept as it is, unless requireValid is set and the date does not exist:
    // 20241345 has month 13 and day 45. In that case, and for 0, today is given in the calendar
    // asked for. The adjustment shifts the Hijri result alone: 7 January 2027 is 14480729 with 0,
    // 14480730 with 1 and 14480728 with -1, while the Gregorian row stays at 20270107.
    const StartCase cases[] = {
        {"given Gregorian date", 20240315, false, false, 20240315},
        {"given Hijri date", 14450910, true, true, 14450910},
        {"no date, Gregorian: today", 0, false, false, 20200101},
        {"no date, Hijri: today in Hijri", 0, true, false, 14410506},
        {"invalid date kept when not checked", 20241345, false, false, 20241345},
        {"invalid date checked: today", 20241345, false, true, 20200101},
        {"invalid date checked, Hijri: today in Hijri", 99, true, true, 14410506},
        {"no date, Hijri, adjustment 0", 0, true, false, 14480729, 0, RajabEnd},
        {"no date, Hijri, adjustment 1: the working calendar's today", 0, true, false, 14480730, 1, RajabEnd},
        {"no date, Hijri, adjustment -1", 0, true, false, 14480728, -1, RajabEnd},
        {"no date, Gregorian: no adjustment", 0, false, false, 20270107, 1, RajabEnd},
    };
    for (const StartCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PickerStartDate(c.date, c.hijri, c.requireValid, c.adjust, c.today), c.start);
    }
}

TEST(DatePickersTest, AnswerInTheCalendarAskedFor)
{
    // The calendar of the picked date is told from the number itself, so a date already in the
    // calendar asked for comes back unchanged and 0 stays 0. The adjustment counts in both
    // directions: 14480730 is 20270107 with 1 but 20270108 with 0. The last row crosses a month:
    // the day after 30 Rajab is 14480801.
    const struct
    {
        int picked;
        bool hijri;
        int adjust;
        int answer;
    } cases[] = {
        {20200101, false, 0, 20200101},
        {14410506, true, 0, 14410506},
        {20200101, true, 0, 14410506},
        {14410506, false, 0, 20200101},
        {0, true, 0, 0},
        {0, false, 0, 0},
        {20270107, true, 1, 14480730},
        {14480730, false, 1, 20270107},
        {14480730, false, 0, 20270108},
        {20270108, true, 1, 14480801},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PickedInCalendar(c.picked, c.hijri, c.adjust), c.answer) << c.picked << " " << c.hijri;
}

// Runs the action on the calendar dialog once it is open.
void whenCalendarOpens(std::function<void(TTFormCalendar *)> action)
{
    // Must be started before the picker is called: that call blocks until the dialog closes, and
    // the timer fires inside the dialog's own event loop.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The action is copied into the lambda because this function returns before it runs. Locals
    // that the action itself captures by reference stay alive, as the test is still waiting in the
    // picker call.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *form = dynamic_cast<TTFormCalendar *>(QApplication::activeModalWidget());
        // Another window, or a calendar not yet on screen: the timer keeps running and looks again
        // 5 ms later.
        if (!form || !form->isVisible())
            return;
        // Stopped before the action, which handles events and may close the dialog; a further tick
        // could otherwise run it twice. deleteLater is used because the timer is still emitting
        // its signal.
        timer->stop();
        timer->deleteLater();
        action(form);
    });
    timer->start();
}

// Looks through the cells by their text, so a test need not know where the month starts. The whole
// text is compared, so 1 does not match 11. A day the month does not have gives nullptr.
QPushButton *buttonOfDay(TTFormCalendar *form, int day)
{
    for (int column = 1; column <= 6; ++column)
        for (int row = 1; row <= 7; ++row)
            if (form->dayButton(column, row)->text() == QString::number(day))
                return form->dayButton(column, row);
    return nullptr;
}

class DatePickerDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranClient")); }
    testsupport::TempHome home;
    RecordingMessageService boxes;
};

TEST_F(DatePickerDialogTest, PickDateReturnsTheClickedDay)
{
    struct Case
    {
        const char *name;
        int start;
        bool hijri;
        // The calendar the dialog is expected to open in. It is kept apart from the flag passed to
        // PickDate, though in these rows the two agree.
        bool dialogHijri;
        int day;
        int answer;
    };
    const Case cases[] = {
        {"Gregorian", 20240315, false, false, 20, 20240320},
        {"Hijri", 14410506, true, true, 10, 14410510},
        // A Hijri start with the flag clear: the month shown is the Hijri
        // one and the answer its Gregorian equivalent (6/5/1441 is 1 Jan 2020).
        {"Hijri start, Gregorian answer", 14410506, false, false, 6, 20200101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int date = c.start;
        // Starts as the opposite of what is expected, so the check below fails if the action never
        // ran.
        bool seenHijri = !c.dialogHijri;
        int seenStart = 0;
        whenCalendarOpens([&](TTFormCalendar *form) {
            seenHijri = form->Hijri();
            seenStart = form->CurrentDate();
            QTest::mouseClick(buttonOfDay(form, c.day), Qt::LeftButton);
            QTest::mouseClick(form->btnOk, Qt::LeftButton);
        });
        // The date goes in as the day to open on and comes back as the answer, by reference; the
        // result tells whether Ok was pressed.
        EXPECT_TRUE(PickDate(date, c.hijri));
        EXPECT_EQ(seenHijri, c.dialogHijri);
        EXPECT_EQ(seenStart, c.start);
        EXPECT_EQ(date, c.answer);
    }
}

TEST_F(DatePickerDialogTest, CancelAnswersNothing)
{
    int date = 20240315;
    whenCalendarOpens([](TTFormCalendar *form) { QTest::mouseClick(form->btnCancel, Qt::LeftButton); });
    // Cancelling shows in two ways: PickDate returns false and leaves the caller's date alone,
    // PickDateFrom returns 0.
    EXPECT_FALSE(PickDate(date, false));
    EXPECT_EQ(date, 20240315);

    whenCalendarOpens([](TTFormCalendar *form) { QTest::keyClick(form, Qt::Key_Escape); });
    EXPECT_EQ(PickDateFrom(true, 14450910), 0);
}

TEST_F(DatePickerDialogTest, PickDateFromAndTodayOpenWhereAsked)
{
    int seen = 0;
    whenCalendarOpens([&](TTFormCalendar *form) {
        seen = form->CurrentDate();
        QTest::mouseClick(buttonOfDay(form, 1), Qt::LeftButton);
        QTest::mouseClick(form->btnOk, Qt::LeftButton);
    });
    // Opens on 10 Ramadan and has day 1 clicked, so the month and year of the start date carry
    // over into the answer.
    EXPECT_EQ(PickDateFrom(true, 14450910), 14450901);
    EXPECT_EQ(seen, 14450910);

    // Today in the working calendar with the settings' adjustment, as the
    // day journal's Date button opens it.
    for (const int adjust : {0, 1}) {
        SCOPED_TRACE(adjust);
        // PickDateToday has no parameter for the adjustment and takes it from this global, which
        // is why the test sets it here and puts 0 back after the loop.
        SetupData.iHijriAdjust = adjust;
        const int todayHijri = TodayIntDate(WorkingCalendar{true, adjust, false});
        // A value that neither round expects, so an action that never ran cannot pass for
        // adjustment 0.
        int seenAdjust = -9;
        whenCalendarOpens([&](TTFormCalendar *form) {
            seen = form->CurrentDate();
            seenAdjust = form->HijriAdjust();
            // No day is clicked, so Ok hands back the day the dialog opened on.
            QTest::mouseClick(form->btnOk, Qt::LeftButton);
        });
        EXPECT_EQ(PickDateToday(true), todayHijri);
        EXPECT_EQ(seen, todayHijri);
        EXPECT_EQ(seenAdjust, adjust);
    }
    SetupData.iHijriAdjust = 0;
}

} // namespace
