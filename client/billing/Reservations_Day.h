// The reservations screen (screen key Reservations_Day): a day page with the
// month calendar and the reservations of the shown day, where reservations
// are added, edited, deleted, printed (report 423) and turned into cash
// invoices, and a search page that finds, prints, deletes and converts them.
// Days are kept in the working calendar; the calendar radio only changes
// what the calendar shows. Every save goes to the server's
// TReservationService, which numbers new reservations; every day-page save
// sends the SMS notice. Exists once, as "ResByDay".
#pragma once

#include "client/billing/ReservationCalendar.h"
#include "client/billing/ReservationSearch.h"
#include "common/ReservationChecks.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QDateTime>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
#include <array>
#include <functional>
#include <optional>

class QFrame;
class QTimeEdit;
class QToolButton;
class TqalDBGrid;
class TqalLookupCombo;
class TvelCheckBox;
class TvelEdit;
class TvelForm;
class TvelLabel;
class TvelPageControl;
class TvelRadioButton;
class TvelSpeedButton;
class TvelTabSheet;
class TveldbEdit;
class TveldbFixedDropList;
class TveldbSpeedButton;

class TResByDay : public QWidget
{
public:
    // `doctorId` above 0 limits the day list to that doctor's reservations.
    explicit TResByDay(int doctorId = 0, QWidget *parent = nullptr);
    ~TResByDay() override;

    // Fills the lists and loads today; false, having said why, when the day
    // cannot be read.
    bool Open();
    // Reopens the lookups and the shown day's list; false when it failed.
    bool LoadDay();
    void SetDay(int workingDay);
    ReservationCalendar &Calendar() { return m_calendar; }
    int DoctorFilter() const { return m_doctorId; }

    // Day page.
    // A day button: that day shown and its bookings loaded. Every change of
    // the shown day (a day, the month or year arrows, the typed year, month
    // or day, the calendar type) loads it, so the caption, the date label and
    // the list always tell the same day.
    void ClickDay(int cell);
    void SwitchCalendar(bool hijri);
    void StepMonths(int months);
    void StepYears(int years);
    void SetPatient(qint64 custId); // the picker's choice for the current row
    void SetTime(int intTime); // the time picker's value for the current row
    // The patient picker, searching the file number given when there is one.
    void PickPatient(const QString &fileNumber = QString());
    void ToInvoice();
    void PrintDay();
    // The notice of the current row of the day list.
    void SendReservationSMS();

    // Search page.
    ReservationSearchInput SearchInput() const;
    void Search();
    void SearchClear();
    void SearchDelete();
    void SearchToInvoice();
    void SearchPrint();
    void SearchPickPatient(qint64 custId); // the search patient box's picker
    void SearchPickDate(bool from, int intDate);

    ClientDataSet &db() { return db_; }
    ClientDataSet &result() { return db2; }

    // Where "now" comes from; tests fix it.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    TvelForm *Fx = nullptr;
    TvelPageControl *Pages = nullptr;
    TvelTabSheet *tsDay = nullptr, *tsSearch = nullptr;
    // Day page.
    QWidget *pnCalendar = nullptr; // disabled while a reservation is edited
    TvelRadioButton *rbGregorian = nullptr, *rbHijri = nullptr;
    TvelEdit *xYear = nullptr, *xMonth = nullptr, *xDay = nullptr;
    QToolButton *udYearUp = nullptr, *udYearDown = nullptr, *udMonthUp = nullptr, *udMonthDown = nullptr;
    std::array<TvelSpeedButton *, CalendarMonth::Cells> W{};
    std::array<TvelLabel *, 7> LD{};
    QFrame *Shape1 = nullptr;
    TvelLabel *tbCaption = nullptr, *LDate = nullptr;
    TvelSpeedButton *btnFindDay = nullptr;
    TveldbSpeedButton *btnAdd = nullptr, *btnDelete = nullptr, *btnSave = nullptr, *btnCancel = nullptr;
    TvelSpeedButton *btnPrint = nullptr, *btnToInvoice = nullptr, *btnClose = nullptr;
    TqalDBGrid *G = nullptr;
    TveldbFixedDropList *cbClinic = nullptr, *cbDoctor = nullptr;
    QTimeEdit *TimePicker = nullptr;
    TveldbEdit *xCust_id = nullptr, *xCustName = nullptr;
    TvelSpeedButton *btnPatient = nullptr;
    // Search page.
    TvelCheckBox *cbResNo = nullptr, *cbDate = nullptr, *cbTime = nullptr;
    TvelEdit *xResFrom = nullptr, *xResTo = nullptr, *xDateFrom = nullptr, *xDateTo = nullptr, *xTimeFrom = nullptr,
             *xTimeTo = nullptr, *xPatient = nullptr;
    TvelSpeedButton *btnDateFrom = nullptr, *btnDateTo = nullptr, *btnPatient2 = nullptr;
    TqalLookupCombo *cbClinic2 = nullptr, *cbDoctor2 = nullptr;
    TvelSpeedButton *btnSearch = nullptr, *btnDelete2 = nullptr, *btnClear = nullptr, *btnToInvoice2 = nullptr,
                    *btnPrint2 = nullptr, *btnEdit2 = nullptr;
    TqalDBGrid *G2 = nullptr;
    TvelLabel *LCount = nullptr;

protected:
    // The patient box's keys and double click.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDayPage();
    QHBoxLayout *buildDayBar();
    QWidget *buildCalendar(QWidget *page);
    QHBoxLayout *buildDateEdits(QWidget *calendar);
    QWidget *buildMonthDays(QWidget *calendar);
    QVBoxLayout *buildReservationEditors(QWidget *page);
    QWidget *buildSearchPage();
    void buildDayGrid();
    void buildSearchGrid();
    void addFields();
    void hookEvents();
    void showCalendar();
    // The calendar redrawn and the shown day loaded.
    void showDay();
    void placeFrame();
    void syncTimePicker();
    void startEditing();
    void newRecord();
    void beforePost();
    void afterPost();
    void beforeDelete();
    void doctorChanged();
    void updateInvoiceButton();
    void pageChanged();
    ReservationRow currentRow() const;
    static ReservationRow rowOf(const ClientDataSet &set);
    // Turns the row into an invoice when it is still reserved; true when
    // this call changed it.
    // Refuses, with the no-permission message, a user who may not edit the
    // reservation or open and add a cash invoice.
    void checkInvoiceRights();
    // Back from the invoice window: the day read again, the same row kept.
    void reloadKeepingRow();
    void openInvoice(const ReservationRow &row);
    [[noreturn]] void refuse(ReservationRefusal refusal, QWidget *focus = nullptr);
    bool checkRight(const char *action);

    int m_doctorId = 0;
    ReservationCalendar m_calendar;
    std::optional<ReservationRow> m_stored; // the row as read, while it is edited
    bool m_syncingTime = false;
    bool m_timeFromPicker = false; // the picker is writing its own time
    int m_searchDateFrom = 0, m_searchDateTo = 0;
    qint64 m_searchPatient = 0;
    ClientDataSet db_, qDoctors_, qCust_, qStatus_, db2;
    DataSource m_ds, m_ds2;
};

void ShowReservationsDay();
void ShowReservationsDayForDoctor(int doctorId);
