// The calendar picker and its month grid: the grid's layout for months that
// start on each edge of the week, and the dialog driven by clicks and keys in
// the Gregorian and the Hijri calendar.
#include "client/core/CalendarMonth.h"
#include "client/core/Form_Calendar.h"

#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The expected layout of one month: where its first day stands, how many days it has and where the
// last one falls.
struct MonthCase
{
    const char *name;
    int date;
    // Counted from 1, with Saturday as 1 and Friday as 7. A row with 0 has only its number of days
    // checked.
    int firstRow;
    int days;
    // Cells count from 0, so this is firstRow + days - 2: 31 days from row 7 end in cell 36.
    int lastCell; // cell of the month's last day
};

// A column holds one week of seven cells from Saturday to Friday, and the month runs down it
// before moving on to the next column. Cells before the first day and after the last hold 0.
TEST(CalendarMonthTest, DaysFillDownTheColumns)
{
    const MonthCase cases[] = {
        {"June 2024 starts on Saturday", 20240615, 1, 30, 29},
        {"March 2024: 31 days from Friday", 20240301, 7, 31, 36},
        {"February 2024 (leap) from Thursday", 20240229, 6, 29, 33},
        {"February 2023 from Wednesday", 20230210, 5, 28, 31},
        {"Jumada I 1441 (30 days) from Friday 27 Dec 2019", 14410506, 7, 30, 35},
        {"Jumada II 1441 (29 days) from Sunday 26 Jan 2020", 14410601, 2, 29, 29},
        {"Dhul-Hijja 1442 (leap, 30 days)", 14421201, 0, 30, -1},
    };
    for (const MonthCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CalendarMonth month = CalendarMonth::of(c.date);
        EXPECT_EQ(month.days, c.days);
        if (c.firstRow == 0)
            continue;
        EXPECT_EQ(month.firstRow, c.firstRow);
        for (int cell = 0; cell < c.firstRow - 1; ++cell)
            EXPECT_EQ(month.cells[cell], 0) << cell;
        EXPECT_EQ(month.cells[c.firstRow - 1], 1);
        EXPECT_EQ(month.cells[c.lastCell], c.days);
        for (int cell = c.lastCell + 1; cell < CalendarMonth::Cells; ++cell)
            EXPECT_EQ(month.cells[cell], 0) << cell;
        EXPECT_EQ(month.cellOfDay(c.days), c.lastCell);
        // Empty cells hold 0, so a plain search for day 0 would find one of them; the answer must
        // be -1 all the same.
        EXPECT_EQ(month.cellOfDay(0), -1);
        EXPECT_EQ(month.cellOfDay(32), -1);
    }
}

// 1 Rajab 1448 is Thursday 10 December 2026 in the tabular calendar; with
// the adjustment 1 the working calendar has it on Wednesday 9 December, and
// 30 Rajab on Thursday 7 January 2027.
TEST(CalendarMonthTest, HijriDaysStandUnderTheWeekDaysOfTheirRealDays)
{
    struct Case
    {
        int date;
        int adjust;
        int firstRow;
        // The week-day row of day 30, counted from 1; 0 marks a month that has no day 30.
        int rowOf30;
    };
    // The adjustment 1 moves a Hijri month one real day earlier, so 1 Rajab 1448 goes from row 6
    // (Thursday) to row 5 (Wednesday). For Sha'ban, -1 moves it from row 1 to row 2, one day
    // later.
    const Case cases[] = {
        {14480701, 0, 6, 7}, {14480730, 1, 5, 6},  {14480801, 0, 1, 0},
        {14480815, 1, 7, 0}, {14480801, -1, 2, 0}, {20270101, 1, 7, 1}, // Gregorian months take no adjustment
    };
    for (const Case &c : cases) {
        const CalendarMonth month = CalendarMonth::of(c.date, c.adjust);
        EXPECT_EQ(month.firstRow, c.firstRow) << c.date << " " << c.adjust;
        if (c.rowOf30 != 0) {
            // The remainder by the number of rows gives the place within the column, from 0. For a
            // month from row 6, day 30 is in cell 5 + 29 = 34, and 34 % 7 + 1 is 7, a Friday.
            EXPECT_EQ(month.cellOfDay(30) % CalendarMonth::Rows + 1, c.rowOf30) << c.date << " " << c.adjust;
        } else {
            EXPECT_EQ(month.cellOfDay(30), -1) << "Sha'ban 1448 has 29 days";
        }
    }
}

class FormCalendarTest : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranClient")); }

    // Opens a picker on that date and calendar.
    std::unique_ptr<TTFormCalendar> open(int date, bool hijri, int hijriAdjust = 0)
    {
        // The calendar and its adjustment are set before the date, so the date is laid out with
        // both already in place.
        auto form = std::make_unique<TTFormCalendar>();
        form->setHijri(hijri);
        form->setHijriAdjust(hijriAdjust);
        form->setCurrentDate(date);
        form->show();
        form->activateWindow();
        // The key and focus checks need an active window, and activation may take a few turns of
        // the event loop. It is an EXPECT because this function returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    static QPushButton *buttonOfDay(const TTFormCalendar &form, int day)
    {
        for (int column = 1; column <= 6; ++column)
            for (int row = 1; row <= 7; ++row)
                if (form.dayButton(column, row)->text() == QString::number(day))
                    return form.dayButton(column, row);
        return nullptr;
    }
    // Joins the three edits as they stand, without padding, so 1 March 2024 must read 2024/3/1.
    static QString edits(const TTFormCalendar &form)
    {
        return form.edtYear->text() + u'/' + form.edtMonth->text() + u'/' + form.edtDay->text();
    }

    testsupport::TempHome home;
    RecordingMessageService boxes;
};

struct PickCase
{
    const char *name;
    int start;
    bool hijri;
    int day;
    int picked;
    QString firstButton; // name of the button of day 1
};

TEST_F(FormCalendarTest, ClickedDayIsReturnedOnOk)
{
    // A button's name is W with its column and row: a month from Friday has day 1 in W17, from
    // Saturday in W11 and from Sunday in W12.
    const PickCase cases[] = {
        {"Gregorian", 20240315, false, 20, 20240320, "W17"},
        {"Gregorian, month from Saturday", 20240601, false, 30, 20240630, "W11"},
        {"Hijri", 14410506, true, 10, 14410510, "W17"},
        {"Hijri, 29-day month", 14410615, true, 29, 14410629, "W12"},
    };
    for (const PickCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.start, c.hijri);
        EXPECT_EQ((c.hijri ? form->GHijri : form->GGregorian)->isChecked(), true);
        QPushButton *first = buttonOfDay(*form, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->objectName(), c.firstButton);
        // The first cell belongs to the month only when the month starts on a Saturday; otherwise
        // it is blank and disabled.
        EXPECT_EQ(form->dayButton(1, 1)->isEnabled(), c.firstButton == QStringLiteral("W11"));
        QPushButton *target = buttonOfDay(*form, c.day);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_EQ(form->CurrentDate(), c.picked);
        // The caption is day-month-year with the first two padded to two digits: 20240320 shows as
        // 20-03-2024.
        EXPECT_EQ(form->ToolBar->Caption_e(), QStringLiteral("%1-%2-%3")
                                                  .arg(c.day, 2, 10, QChar(u'0'))
                                                  .arg(c.picked / 100 % 100, 2, 10, QChar(u'0'))
                                                  .arg(c.picked / 10000));
        // The red frame sits one pixel outside the chosen day's button.
        EXPECT_EQ(form->Box->geometry(), target->geometry().adjusted(-1, -1, 1, 1));
        QTest::mouseClick(form->btnOk, Qt::LeftButton);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_FALSE(form->isVisible());
        // Asked again after Ok, because callers read the date from the closed dialog.
        EXPECT_EQ(form->CurrentDate(), c.picked);
        EXPECT_EQ(form->Hijri(), c.hijri);
    }
}

TEST_F(FormCalendarTest, GridDisablesCellsOutsideTheMonth)
{
    auto form = open(20240301, false); // 31 days from Friday
    // The month starts in row 7, so the six cells above it are blank, flat and disabled.
    for (int row = 1; row <= 6; ++row) {
        EXPECT_FALSE(form->dayButton(1, row)->isEnabled());
        EXPECT_TRUE(form->dayButton(1, row)->isFlat());
        EXPECT_TRUE(form->dayButton(1, row)->text().isEmpty());
    }
    // Day 31 is in cell 6 + 30 = 36. Five full columns take 35 cells, which leaves column 6, row
    // 2, and the cell below it is already outside the month.
    EXPECT_EQ(form->dayButton(6, 2)->text(), QStringLiteral("31"));
    EXPECT_TRUE(form->dayButton(6, 2)->isEnabled());
    EXPECT_FALSE(form->dayButton(6, 2)->isFlat());
    EXPECT_FALSE(form->dayButton(6, 3)->isEnabled());
    EXPECT_EQ(edits(*form), QStringLiteral("2024/3/1"));
}

TEST_F(FormCalendarTest, DoubleClickConfirmsAndCancelKeepsNothing)
{
    auto form = open(20240315, false);
    // A double click both chooses the day and confirms the dialog; Ok is not pressed.
    QTest::mouseDClick(buttonOfDay(*form, 9), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->CurrentDate(), 20240309);

    auto cancelled = open(20240315, false);
    QTest::mouseClick(cancelled->btnCancel, Qt::LeftButton);
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled->isVisible());

    auto escaped = open(20240315, false);
    // Escape goes to the dialog itself and must end it the same way as the Cancel button.
    QTest::keyClick(escaped.get(), Qt::Key_Escape);
    EXPECT_EQ(escaped->result(), QDialog::Rejected);
}

TEST_F(FormCalendarTest, SwitchingCalendarShowsTheSameDay)
{
    auto form = open(20200101, false);
    // Clicks near the left edge at half height, where the radio button has its mark, and not in
    // the middle of a widget that may be wider than its text.
    QTest::mouseClick(form->GHijri, Qt::LeftButton, {}, QPoint(6, form->GHijri->height() / 2));
    EXPECT_TRUE(form->Hijri());
    EXPECT_EQ(form->CurrentDate(), 14410506);
    EXPECT_EQ(edits(*form), QStringLiteral("1441/5/6"));
    EXPECT_EQ(form->ToolBar->Caption_e(), QStringLiteral("06-05-1441"));
    // Jumada I 1441: 30 days from Friday.
    EXPECT_EQ(form->dayButton(1, 7)->text(), QStringLiteral("1"));
    // Day 30 of a month from Friday is in cell 6 + 29 = 35, the first cell of the sixth column.
    EXPECT_EQ(form->dayButton(6, 1)->text(), QStringLiteral("30"));
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    // Ok answers in the calendar shown at the end, not in the one the dialog was opened with.
    EXPECT_EQ(form->CurrentDate(), 14410506);

    auto back = open(14410506, true);
    QTest::mouseClick(back->GGregorian, Qt::LeftButton, {}, QPoint(6, back->GGregorian->height() / 2));
    EXPECT_FALSE(back->Hijri());
    EXPECT_EQ(back->CurrentDate(), 20200101);
    EXPECT_EQ(back->dayButton(1, 5)->text(), QStringLiteral("1")); // 1 January 2020 was a Wednesday
}

struct StepCase
{
    const char *name;
    int start;
    // A pointer to member, so the table can name a button before any form exists; each row applies
    // it to a form of its own.
    QToolButton *TTFormCalendar::*button;
    int expected;
};

TEST_F(FormCalendarTest, UpDownsStepMonthsAndYears)
{
    // The day is kept where the new month has it and lowered to its last day otherwise: 31 January
    // 2024 goes to 29 February, and a year after 29 February 2024 is 28 February 2025. Stepping
    // back from January also lowers the year.
    const StepCase cases[] = {
        {"next month clamps the day", 20240131, &TTFormCalendar::udMonthNext, 20240229},
        {"previous month over the year", 20240115, &TTFormCalendar::udMonthPrev, 20231215},
        {"next year from 29 February", 20240229, &TTFormCalendar::udYearNext, 20250228},
        {"previous year", 20240315, &TTFormCalendar::udYearPrev, 20230315},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.start, false);
        QTest::mouseClick((*form).*(c.button), Qt::LeftButton);
        EXPECT_EQ(form->CurrentDate(), c.expected);
        const int y = c.expected / 10000, m = c.expected / 100 % 100, d = c.expected % 100;
        // Splitting the date into numbers drops the leading zeros, which is how the edits show
        // month and day.
        EXPECT_EQ(edits(*form), QStringLiteral("%1/%2/%3").arg(y).arg(m).arg(d));
        // The frame around the chosen day has to follow a step, although no day button was
        // clicked.
        EXPECT_EQ(buttonOfDay(*form, d)->geometry().adjusted(-1, -1, 1, 1), form->Box->geometry());
    }
}

struct KeyCase
{
    const char *name;
    int start;
    bool hijri;
    // The edit typed into, as a pointer to member that is applied to the row's own form.
    QLineEdit *TTFormCalendar::*edit;
    QString typed;
    QString text; // the edit afterwards
    QLineEdit *TTFormCalendar::*focus; // where the focus went, nullptr: stayed
};

TEST_F(FormCalendarTest, EditsTakeDigitsAndCheckTheirRange)
{
    // An edit is judged once it is full: four digits for the year, two for month and day. A good
    // value moves the focus on, from year to month to day and round to the year. A bad year or
    // month is replaced by the current value and a bad day by 1, and the focus stays. The bounds
    // go by the calendar: 2049 passes and 2050 does not in Gregorian, 1334 passes and 1483 does
    // not in Hijri.
    const KeyCase cases[] = {
        {"Gregorian year 2050 puts back the current one", 20240315, false, &TTFormCalendar::edtYear, "2050", "2024",
         &TTFormCalendar::edtYear},
        {"Gregorian year 1910 is refused", 20240315, false, &TTFormCalendar::edtYear, "1910", "2024",
         &TTFormCalendar::edtYear},
        {"Gregorian year 2049 goes on to the month", 20240315, false, &TTFormCalendar::edtYear, "2049", "2049",
         &TTFormCalendar::edtMonth},
        {"Hijri year 1483 is refused", 14450910, true, &TTFormCalendar::edtYear, "1483", "1445",
         &TTFormCalendar::edtYear},
        {"Hijri year 1334 is taken", 14450910, true, &TTFormCalendar::edtYear, "1334", "1334",
         &TTFormCalendar::edtMonth},
        {"letters are dropped", 20240315, false, &TTFormCalendar::edtYear, "2a0b3c0", "2030",
         &TTFormCalendar::edtMonth},
        {"month 13 puts back the current month", 20240315, false, &TTFormCalendar::edtMonth, "13", "3",
         &TTFormCalendar::edtMonth},
        {"month 11 goes on to the day", 20240315, false, &TTFormCalendar::edtMonth, "11", "11",
         &TTFormCalendar::edtDay},
        {"day 45 becomes 1", 20240315, false, &TTFormCalendar::edtDay, "45", "1", &TTFormCalendar::edtDay},
        {"day 00 becomes 1", 20240315, false, &TTFormCalendar::edtDay, "00", "1", &TTFormCalendar::edtDay},
        {"day 28 goes on to the year", 20240315, false, &TTFormCalendar::edtDay, "28", "28", &TTFormCalendar::edtYear},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.start, c.hijri);
        QLineEdit *edit = (*form).*(c.edit);
        edit->setFocus();
        // Emptied first, so the typed digits alone fill the edit and bring it to its full length.
        edit->clear();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(QApplication::focusWidget(), (*form).*(c.focus));
    }
}

TEST_F(FormCalendarTest, TypedDateIsReturnedOnOk)
{
    auto form = open(20240315, false);
    form->edtYear->setFocus();
    QTest::keyClick(form->edtYear, Qt::Key_Backspace); // dropped
    EXPECT_EQ(form->edtYear->text(), QStringLiteral("2024"));
    form->edtYear->clear();
    QTest::keyClicks(form->edtYear, QStringLiteral("2030"));
    EXPECT_EQ(form->CurrentDate(), 20300315); // the year goes into the date at once
    form->edtMonth->clear();
    // The leading zero fills the edit's two digits; in the date the month is simply 7.
    QTest::keyClicks(form->edtMonth, QStringLiteral("07"));
    form->edtDay->clear();
    QTest::keyClicks(form->edtDay, QStringLiteral("04"));
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->CurrentDate(), 20300704);
    // A typed date that is valid raises no message on the way to Ok.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FormCalendarTest, EmptyEditKeepsTheDialogOpen)
{
    auto form = open(20240315, false);
    // Emptied by the program and not by keys, since Backspace is dropped. Ok then meets a text
    // that is no number.
    form->edtDay->clear();
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    // The failed Ok must not leave an accepted result behind, as a caller goes by it to use the
    // date.
    EXPECT_NE(form->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("'' is not a valid integer value"));
    // The date held by the form stays at the last valid day; the empty edit does not reach it.
    EXPECT_EQ(form->CurrentDate(), 20240315);
}

TEST_F(FormCalendarTest, ArabicCaptions)
{
    // The form takes its language from the layout direction while it is constructed. The direction
    // is put back right after that, and the captions checked below stay Arabic.
    qApp->setLayoutDirection(Qt::RightToLeft);
    TTFormCalendar form;
    qApp->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" التقويم"));
    EXPECT_EQ(form.G->title(), QStringLiteral(" نوع التقويم "));
    EXPECT_EQ(form.GGregorian->text(), QStringLiteral("ميلادي"));
    EXPECT_EQ(form.GHijri->text(), QStringLiteral("هجري"));
    // The week-day labels run from Saturday at 0 to Friday at 6, in the order of the grid's rows.
    // A label holds both languages at once, so one form can be asked for either.
    EXPECT_EQ(form.LD[0]->Caption_a(), QStringLiteral("السبت"));
    EXPECT_EQ(form.LD[6]->Caption_e(), QStringLiteral("Friday"));

    TTFormCalendar english;
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Calendar"));
    EXPECT_EQ(english.G->title(), QStringLiteral(" Calendar type "));
    EXPECT_EQ(english.btnOk->toolTip(), QStringLiteral("[Enter]"));
    EXPECT_EQ(english.btnCancel->toolTip(), QStringLiteral("[Esc]"));
}

// The picker on 30 Rajab 1448 with the adjustment 1 (Thursday 7 January
// 2027): the day under Thursday, the month steps by Hijri months with the day
// clamped, and the switch to Gregorian keeps the real day.
TEST_F(FormCalendarTest, HijriMonthsWithTheAdjustment)
{
    // Rajab starts in row 5 here, so day 30 is in cell 4 + 29 = 33: four full columns take 28,
    // which leaves column 5, row 6.
    auto form = open(14480730, true, 1);
    EXPECT_EQ(form->dayButton(5, 6)->text(), QStringLiteral("30")) << "Thursday";
    EXPECT_EQ(form->dayButton(1, 5)->text(), QStringLiteral("1")) << "1 Rajab on Wednesday";
    struct Step
    {
        QToolButton *TTFormCalendar::*button;
        int date;
        // The row of day 1 after the step; 0 leaves that check out.
        int firstRow;
    };
    // The steps build on one another. Day 30 becomes 29 in Sha'ban and stays 29 in Ramadan and
    // back in Rajab: the form does not remember the day it started from.
    const Step steps[] = {
        {&TTFormCalendar::udMonthNext, 14480829, 7}, // Sha'ban has 29 days, from Friday 8 January
        {&TTFormCalendar::udMonthNext, 14480929, 1}, // Ramadan from Saturday 6 February
        {&TTFormCalendar::udMonthPrev, 14480829, 7}, {&TTFormCalendar::udMonthPrev, 14480729, 5},
        {&TTFormCalendar::udYearNext, 14490729, 0},  {&TTFormCalendar::udYearPrev, 14480729, 5},
    };
    for (const Step &s : steps) {
        QTest::mouseClick((*form).*(s.button), Qt::LeftButton);
        EXPECT_EQ(form->CurrentDate(), s.date);
        const int y = s.date / 10000, m = s.date / 100 % 100, d = s.date % 100;
        EXPECT_EQ(edits(*form), QStringLiteral("%1/%2/%3").arg(y).arg(m).arg(d));
        if (s.firstRow != 0) {
            EXPECT_EQ(form->dayButton(1, s.firstRow)->text(), QStringLiteral("1")) << s.date;
        }
        EXPECT_EQ(buttonOfDay(*form, d)->geometry().adjusted(-1, -1, 1, 1), form->Box->geometry());
    }
    // The steps ended on 29 Rajab, so day 30 is chosen again before the calendar is switched.
    QTest::mouseClick(buttonOfDay(*form, 30), Qt::LeftButton);
    QTest::mouseClick(form->GGregorian, Qt::LeftButton, {}, QPoint(6, form->GGregorian->height() / 2));
    // The adjustment is part of the conversion: with 0 the same Hijri date would be 20270108.
    // Switching back must use it again to return to 30 Rajab.
    EXPECT_EQ(form->CurrentDate(), 20270107);
    QTest::mouseClick(form->GHijri, Qt::LeftButton, {}, QPoint(6, form->GHijri->height() / 2));
    EXPECT_EQ(form->CurrentDate(), 14480730);
}

TEST_F(FormCalendarTest, ScreenshotsOfAHijriMonth)
{
    for (const bool arabic : {false, true}) {
        // Set before the form is built, because the form takes its captions and direction at
        // construction.
        Vel::SetAppRightToLeft(arabic);
        auto form = open(14480730, true, 1);
        QTest::mouseClick(form->udMonthNext, Qt::LeftButton);
        EXPECT_EQ(form->CurrentDate(), 14480829);
        // What is checked is that the picture can be saved; its looks are not compared with
        // anything. The language is part of the name, so the second round does not overwrite the
        // first.
        ASSERT_TRUE(form->grab().toImage().save(testsupport::screenshotFolder() + QStringLiteral("/Form_Calendar-Hijri")
                                                + (arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png"))));
    }
    // Later tests expect English forms, and this setting would outlive the test.
    Vel::SetAppRightToLeft(false);
}

} // namespace
