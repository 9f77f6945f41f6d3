// The calendar picker: a month of day buttons in six week columns of seven
// week-day rows (Saturday first), Gregorian or Hijri, with year and month
// steppers and edits for year, month and day. The date pickers create it,
// give it a start date and a calendar, show it and read the chosen date.
#pragma once

#include "CalendarMonth.h"

#include <QDialog>

#include <array>

class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TvelBitBtn;
class TvelForm;
class TvelLabel;
class TvelPanel;

class TTFormCalendar : public QDialog
{
public:
    explicit TTFormCalendar(QWidget *parent = nullptr);

    // Both are set before the dialog opens; the date is an Integer date in that calendar.
    bool Hijri() const { return m_hijri; }
    void setHijri(bool hijri) { m_hijri = hijri; }
    int CurrentDate() const { return m_date; }
    void setCurrentDate(int intDate);
    // The days the working calendar's Hijri dates are moved by
    // (iHijriAdjust): the week days of a Hijri month and the switch between
    // the calendars follow it.
    int HijriAdjust() const { return m_hijriAdjust; }
    void setHijriAdjust(int days) { m_hijriAdjust = days; }

    // The button of week column 1..6 and week-day row 1..7 ("W<column><row>").
    QPushButton *dayButton(int column, int row) const { return m_days[CalendarMonth::cellIndex(column, row)]; }

    TvelForm *Fx = nullptr;
    std::array<TvelLabel *, 7> LD{};
    QFrame *Box = nullptr;
    QGroupBox *G = nullptr;
    QRadioButton *GGregorian = nullptr;
    QRadioButton *GHijri = nullptr;
    TvelPanel *ToolBar = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;
    QWidget *udYear = nullptr;
    QToolButton *udYearPrev = nullptr;
    QToolButton *udYearNext = nullptr;
    QWidget *udMonth = nullptr;
    QToolButton *udMonthPrev = nullptr;
    QToolButton *udMonthNext = nullptr;
    QLineEdit *edtYear = nullptr;
    QLineEdit *edtMonth = nullptr;
    QLineEdit *edtDay = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrid();
    void buildCalendarType();
    void buildToolBar();
    QWidget *buildUpDown(const QString &name, int x, QToolButton *&prev, QToolButton *&next);
    void Opening();
    void GClick(bool hijri);
    void stepMonths(int months);
    void stepYears(int years);
    void DayClick(int cell);
    void edtDayKey();
    void edtMonthKey();
    void edtYearKey();
    void btnOkClick();
    void splitDate();
    void showDateText();
    void refreshEdits();
    void FillMonth();

    std::array<QPushButton *, CalendarMonth::Cells> m_days{};
    bool m_hijri = false;
    int m_date = 0;
    int m_hijriAdjust = 0;
    int m_year = 0, m_month = 0, m_day = 0;
};
