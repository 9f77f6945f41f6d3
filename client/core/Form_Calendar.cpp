/*
 * Lets the user choose a day in the Gregorian or the Hijri calendar from a month grid, with arrows
 * or by typing. The chosen day is the Integer date m_date, and m_year, m_month and m_day are its
 * parts. A day click, an arrow or a change of calendar writes m_date first, splits it, and then
 * redraws the caption, the edits and the grid from the result. Typed digits mostly just move the
 * focus on; OK reads the three edits and builds the final date from them. Calendar, adjustment and
 * start date are to be set before the dialog opens.
 */
#include "Form_Calendar.h"

#include "toolkit/DialogButtons.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

constexpr int CellWidth = 26;
constexpr int CellHeight = 24;
constexpr int GridLeft = 68;
constexpr int GridTop = 4;

// Takes the digit keys only; every other typed character, backspace
// included, is dropped. The owner hears of each digit after it went in.
class DigitEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    std::function<void()> afterDigit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        // Keys that bring no text, such as the arrows, go on to QLineEdit. Backspace is tested by
        // key too, so it is dropped even if its event carries no text.
        const bool isCharacter = !typed.isEmpty() || event->key() == Qt::Key_Backspace;
        if (!isCharacter) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        if (typed.size() != 1 || typed[0] < u'0' || typed[0] > u'9') {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        // Comes after QLineEdit took the key, so the handler reads the new text; it runs as well
        // when a maximum length kept the digit out.
        if (afterDigit)
            RunGuarded(afterDigit);
    }
};

// The text of an edit as a whole number, false when it is none.
bool readNumber(const QLineEdit *edit, int &value)
{
    bool ok = false;
    value = edit->text().toInt(&ok);
    return ok;
}

} // namespace

TTFormCalendar::TTFormCalendar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormCalendar"));
    setFixedSize(232, 272);
    buildGrid();
    buildCalendarType();
    buildToolBar();

    Fx = new TvelForm(this);
    Fx->setCaption_a(QStringLiteral(" التقويم"));
    Fx->setCaption_e(QStringLiteral("Calendar"));
    setWindowTitle(Vel::LangText(QStringLiteral(" التقويم"), QStringLiteral("Calendar")));
    // The first drawing waits for the opening, because the caller sets the calendar, the
    // adjustment and the date only after construction.
    Fx->setBeforeOpen([this](QObject *, bool &) { Opening(); });
    Fx->Loaded();
}

// Stores the date and its parts but touches no widget; Opening draws them, so a call on a dialog
// already shown would not be seen by itself.
void TTFormCalendar::setCurrentDate(int intDate)
{
    m_date = intDate;
    splitDate();
}

// Weekdays run down the rows from Saturday and weeks run across the columns. Both name tables are
// read by row - 1, so their order must match the rows that CalendarMonth fills.
void TTFormCalendar::buildGrid()
{
    static const char16_t *const english[7] = {u"Saturday",  u"Sunday",   u"Monday", u"Tuesday",
                                               u"Wednesday", u"Thursday", u"Friday"};
    static const char16_t *const arabic[7] = {u"السبت",    u"الأحد",  u"الإثنين", u"الثلاثاء",
                                              u"الأربعاء", u"الخميس", u"الجمعة"};
    for (int row = 1; row <= CalendarMonth::Rows; ++row) {
        auto *label = new TvelLabel(this);
        label->setObjectName(QStringLiteral("LD%1").arg(row));
        label->setCaption_a(QString::fromUtf16(arabic[row - 1]));
        label->setCaption_e(QString::fromUtf16(english[row - 1]));
        label->setText(Vel::LangText(label->Caption_a(), label->Caption_e()));
        label->setGeometry(4, GridTop + (row - 1) * CellHeight, GridLeft - 6, CellHeight - 2);
        LD[row - 1] = label;
    }
    for (int column = 1; column <= CalendarMonth::Columns; ++column) {
        for (int row = 1; row <= CalendarMonth::Rows; ++row) {
            const int cell = CalendarMonth::cellIndex(column, row);
            auto *button = new QPushButton(this);
            button->setObjectName(QStringLiteral("W%1%2").arg(column).arg(row));
            button->setGeometry(GridLeft + (column - 1) * CellWidth, GridTop + (row - 1) * CellHeight, CellWidth - 2,
                                CellHeight - 2);
            // A push button in a QDialog is auto-default unless told otherwise, and Enter would
            // then press the day button holding the focus.
            button->setAutoDefault(false);
            button->installEventFilter(this);
            ConnectGuarded(button, &QPushButton::clicked, this, [this, cell](bool) { DayClick(cell); });
            m_days[cell] = button;
        }
    }
    Box = new QFrame(this);
    Box->setObjectName(QStringLiteral("Box"));
    // The frame lies over the button of the current day and would otherwise take the clicks meant
    // for it.
    Box->setAttribute(Qt::WA_TransparentForMouseEvents);
    Box->setStyleSheet(QStringLiteral("QFrame#Box { border: 2px solid red; background: transparent; }"));
}

void TTFormCalendar::buildCalendarType()
{
    const bool arabic = Vel::AppRightToLeft();
    G = new QGroupBox(arabic ? QStringLiteral(" نوع التقويم ") : QStringLiteral(" Calendar type "), this);
    G->setObjectName(QStringLiteral("G"));
    // Seven weekday rows of 24 from 4 end the grid at 172; 42 more reach 214, which stays above
    // the tool bar at 222.
    G->setGeometry(4, GridTop + CalendarMonth::Rows * CellHeight, 224, 42);
    auto *layout = new QHBoxLayout(G);
    layout->setContentsMargins(6, 0, 6, 0);
    GGregorian = new QRadioButton(arabic ? QStringLiteral("ميلادي") : QStringLiteral("Gregorian"), G);
    GHijri = new QRadioButton(arabic ? QStringLiteral("هجري") : QStringLiteral("Hijri"), G);
    layout->addWidget(GGregorian);
    layout->addWidget(GHijri);
    // The clicked signal, unlike toggled, is not sent by setChecked, so Opening can mark the
    // current calendar without running GClick.
    ConnectGuarded(GGregorian, &QRadioButton::clicked, this, [this](bool) { GClick(false); });
    ConnectGuarded(GHijri, &QRadioButton::clicked, this, [this](bool) { GClick(true); });
}

// The pair becomes a child of ToolBar, which must exist by then. The caller gets both buttons
// through the references and connects them itself.
QWidget *TTFormCalendar::buildUpDown(const QString &name, int x, QToolButton *&prev, QToolButton *&next)
{
    auto *upDown = new QWidget(ToolBar);
    upDown->setObjectName(name);
    upDown->setGeometry(x, 26, 16, 22);
    next = new QToolButton(upDown);
    next->setObjectName(name + QStringLiteral("Next"));
    next->setArrowType(Qt::UpArrow);
    next->setGeometry(0, 0, 16, 11);
    prev = new QToolButton(upDown);
    prev->setObjectName(name + QStringLiteral("Prev"));
    prev->setArrowType(Qt::DownArrow);
    prev->setGeometry(0, 11, 16, 11);
    return upDown;
}

void TTFormCalendar::buildToolBar()
{
    ToolBar = new TvelPanel(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setGeometry(0, 222, 232, 50);
    ToolBar->setVerticalAlignment(Qt::AlignTop);
    ToolBar->setFocusPolicy(Qt::StrongFocus);

    auto *year = new DigitEdit(ToolBar);
    year->afterDigit = [this] { edtYearKey(); };
    edtYear = year;
    edtYear->setObjectName(QStringLiteral("edtYear"));
    edtYear->setGeometry(4, 26, 40, 22);
    udYear = buildUpDown(QStringLiteral("udYear"), 44, udYearPrev, udYearNext);
    auto *month = new DigitEdit(ToolBar);
    month->afterDigit = [this] { edtMonthKey(); };
    edtMonth = month;
    edtMonth->setObjectName(QStringLiteral("edtMonth"));
    edtMonth->setGeometry(62, 26, 26, 22);
    udMonth = buildUpDown(QStringLiteral("udMonth"), 88, udMonthPrev, udMonthNext);
    auto *day = new DigitEdit(ToolBar);
    day->afterDigit = [this] { edtDayKey(); };
    edtDay = day;
    edtDay->setObjectName(QStringLiteral("edtDay"));
    edtDay->setMaxLength(2);
    edtDay->setGeometry(106, 26, 26, 22);

    btnOk = NewOkButton(ToolBar);
    btnOk->setGeometry(136, 26, 46, 22);
    btnCancel = NewCancelButton(ToolBar);
    btnCancel->setGeometry(184, 26, 46, 22);

    connect(btnOk, &TvelBitBtn::Click, this, [this] { btnOkClick(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    ConnectGuarded(udYearPrev, &QToolButton::clicked, this, [this](bool) { stepYears(-1); });
    ConnectGuarded(udYearNext, &QToolButton::clicked, this, [this](bool) { stepYears(1); });
    ConnectGuarded(udMonthPrev, &QToolButton::clicked, this, [this](bool) { stepMonths(-1); });
    ConnectGuarded(udMonthNext, &QToolButton::clicked, this, [this](bool) { stepMonths(1); });
}

void TTFormCalendar::Opening()
{
    (m_hijri ? GHijri : GGregorian)->setChecked(true);
    splitDate();
    refreshEdits();
    showDateText();
    FillMonth();
}

void TTFormCalendar::splitDate()
{
    Vel::SplitIntDate(m_date, m_year, m_month, m_day);
}

void TTFormCalendar::refreshEdits()
{
    edtYear->setText(QString::number(m_year));
    edtMonth->setText(QString::number(m_month));
    edtDay->setText(QString::number(m_day));
}

void TTFormCalendar::showDateText()
{
    const QString text = Vel::IntDateToText(m_date);
    ToolBar->setCaption_a(text);
    ToolBar->setCaption_e(text);
    ToolBar->captionLabel()->setText(text);
}

void TTFormCalendar::FillMonth()
{
    const CalendarMonth month = CalendarMonth::of(m_date, m_hijriAdjust);
    for (int cell = 0; cell < CalendarMonth::Cells; ++cell) {
        QPushButton *button = m_days[cell];
        const int day = month.cells[cell];
        // A 0 marks a cell with no day of this month: its button is disabled, flat and blank, and
        // DayClick reads the blank as 0 again.
        button->setEnabled(day != 0);
        button->setFlat(day == 0);
        button->setText(day != 0 ? QString::number(day) : QString());
    }
    const int current = month.cellOfDay(m_day);
    Box->setVisible(current >= 0);
    if (current < 0)
        return;
    // One pixel more on each side makes the 24 by 22 button a frame of 26 by 24, exactly the size
    // of one cell.
    const QRect around = m_days[current]->geometry().adjusted(-1, -1, 1, 1);
    Box->setGeometry(around);
    Box->raise();
}

void TTFormCalendar::GClick(bool hijri)
{
    if (hijri == m_hijri)
        return;
    // The same real day is looked up with the adjustment first; SwapCalendar, which is given no
    // adjustment, serves only when that lookup answers 0.
    const int same = Vel::DayInCalendar(m_date, hijri, m_hijriAdjust);
    m_date = same != 0 ? same : Vel::SwapCalendar(m_date);
    m_hijri = hijri;
    splitDate();
    refreshEdits();
    showDateText();
    FillMonth();
}

// Steps from m_date, not from the edits: digits typed into the month or day edit are replaced when
// refreshEdits writes the parts back.
void TTFormCalendar::stepMonths(int months)
{
    // By the months of the calendar shown, the day clamped to the month reached.
    if (const int moved = Vel::IncIntDateMonths(m_date, months))
        m_date = moved;
    splitDate();
    showDateText();
    refreshEdits();
    FillMonth();
}

void TTFormCalendar::stepYears(int years)
{
    // A step answered with 0 leaves m_date as it was; the redraw below then shows the old date
    // again.
    if (const int moved = Vel::IncIntDateYears(m_date, years))
        m_date = moved;
    splitDate();
    showDateText();
    refreshEdits();
    FillMonth();
}

void TTFormCalendar::DayClick(int cell)
{
    // The day is read from the button's caption, so it depends on FillMonth having labelled the
    // grid.
    const int day = m_days[cell]->text().toInt();
    if (day == 0)
        return;
    m_date = Vel::MakeIntDate(m_year, m_month, day);
    splitDate();
    showDateText();
    refreshEdits();
    ToolBar->setFocus();
    FillMonth();
}

// Waits for the second digit, since a first one may still grow: 3 may become 30. Then 45 is
// replaced by 1, while 30 moves the focus to the year. Neither m_day nor m_date changes here; the
// edit is read on OK.
void TTFormCalendar::edtDayKey()
{
    if (edtDay->text().size() <= 1)
        return;
    const int day = edtDay->text().toInt();
    if (day < 1 || day > 31)
        edtDay->setText(QStringLiteral("1"));
    else
        edtYear->setFocus();
}

// Like edtDayKey, but a wrong month falls back to m_month: with m_month 4, typing 13 puts 4 back.
// A good one moves on to the day without changing m_month.
void TTFormCalendar::edtMonthKey()
{
    if (edtMonth->text().size() <= 1)
        return;
    const int month = edtMonth->text().toInt();
    if (month < 1 || month > 12)
        edtMonth->setText(QString::number(m_month));
    else
        edtDay->setFocus();
}

void TTFormCalendar::edtYearKey()
{
    if (edtYear->text().size() <= 3)
        return;
    const int year = edtYear->text().toInt();
    // The limits are years of the calendar shown: 2020 passes in Gregorian but is refused in
    // Hijri, and 1440 the other way round.
    const bool inRange = m_hijri ? (year >= 1334 && year <= 1482) : (year >= 1911 && year <= 2049);
    if (!inRange)
        edtYear->setText(QString::number(m_year));
    else
        edtMonth->setFocus();
    // Read from the edit after a refused year was put back there, so a refusal leaves m_year
    // unchanged; a good year enters m_date at once.
    m_year = edtYear->text().toInt();
    m_date = Vel::MakeIntDate(m_year, m_month, m_day);
}

void TTFormCalendar::btnOkClick()
{
    int year = 0, month = 0, day = 0;
    for (QLineEdit *edit : {edtYear, edtMonth, edtDay}) {
        // Here year is only a scratch variable for the test. The first edit without a number gets
        // the focus and the message, and the abort keeps the dialog open.
        if (!readNumber(edit, year)) {
            edit->setFocus();
            ShowErrorAbort(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()), edit);
        }
    }
    readNumber(edtYear, year);
    readNumber(edtMonth, month);
    readNumber(edtDay, day);
    // Built from the edits, not from m_date, so that one-digit days and months, which the key
    // handlers leave alone, count too.
    m_date = Vel::MakeIntDate(year, month, day);
    accept();
}

bool TTFormCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *button = qobject_cast<QPushButton *>(watched);
        // A widget that is not in m_days gives the array's length as its cell, which the range
        // test below turns away.
        const int cell = int(std::find(m_days.begin(), m_days.end(), button) - m_days.begin());
        if (button && button->isEnabled() && cell < CalendarMonth::Cells) {
            // The day the double click is on, should its first click have gone astray.
            RunGuarded([this, cell] {
                DayClick(cell);
                btnOkClick();
            });
            // Keeps the event from QPushButton, which would treat the double click as a second
            // press and send another click on release.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
