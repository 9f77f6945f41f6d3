// The reservations screen: its frame, the opening and reading of the day,
// and what the day page does (the page itself is built in
// Reservations_DayPage.cpp, the search page in Reservations_DaySearch.cpp).
#include "client/billing/BookingNotices.h"
#include "client/billing/Reservations_Day.h"
#include "client/billing/Reservations_DayParts.h"

#include "client/billing/Rep_423.h"
#include "client/billing/ReservationCalls.h"
#include "client/billing/ReservationSms.h"
#include "client/billing/Reservations_DayRules.h"
#include "client/billing/Show_WebURL.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/Cust_Select.h"
#include "client/services/DoctorDuty.h"
#include "client/services/ListFills.h"
#include "client/services/NameListSql.h"
#include "common/CurrentAccount.h"
#include "common/ProgramLog.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace reservationsday;

namespace {

// One clock for all windows of this screen. It is empty until SetClock() gives one, and Now() then
// reads the system clock.
std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> c;
    return c;
}

// Built once, at first use, and shared by the windows after that. refuse() takes its texts from
// ReservationChecks directly and not by these numbers.
const TxBiStrings &strings()
{
    static const TxBiStrings table = [] {
        TxBiStrings t;
        for (ReservationRefusal r :
             {ReservationRefusal::Status, ReservationRefusal::Physician, ReservationRefusal::Patient,
              ReservationRefusal::SlotTaken, ReservationRefusal::Date, ReservationRefusal::Time}) {
            const int n = r == ReservationRefusal::Date ? 7 : r == ReservationRefusal::Time ? 8 : int(r);
            t.Add(n, ReservationChecks::Message(r, true), ReservationChecks::Message(r, false));
        }
        t.Add(MsgDeleteQuestion, QStringLiteral("سيتم حذف  الحجز "), QStringLiteral("Reservasion will deleted"));
        t.Add(MsgConvertQuestion, QStringLiteral("ستم تحويل الحجز الى فاتورة "),
              QStringLiteral("Reservasion will converted to invoice "));
        t.Add(MsgNoPermission, QStringLiteral("ليس لديك الصلاحية لعمل هذه الوظيفة"),
              QStringLiteral("You do not have permission to do this task"));
        t.Add(MsgEmptySearch, ReservationSearch::EmptyMessage(true), ReservationSearch::EmptyMessage(false));
        return t;
    }();
    return table;
}

} // namespace

void TResByDay::SetClock(std::function<QDateTime()> c)
{
    clockSource() = std::move(c);
}

QDateTime TResByDay::Now()
{
    return clockSource() ? clockSource()() : QDateTime::currentDateTime();
}

// Builds the window and hooks it up but shows no day yet: Open() has to follow before it is
// usable. The doctor's id is kept for the query of each day loaded.
TResByDay::TResByDay(int doctorId, QWidget *parent) : QWidget(parent), m_doctorId(doctorId)
{
    setObjectName(QStringLiteral("ResByDay"));
    setAttribute(Qt::WA_DeleteOnClose);
    db_.SetName(QStringLiteral("db_"));
    db2.SetName(QStringLiteral("db2"));
    m_ds.SetDataSet(&db_);
    m_ds2.SetDataSet(&db2);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("Daily reservations"));
    Fx->setCaption_a(QStringLiteral("الحجوزات اليومية"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    Pages = new TvelPageControl(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    tsDay = Captioned<TvelTabSheet>(Pages, field("tsDay"), QStringLiteral("Day"), QStringLiteral("اليوم"));
    tsDay->setPageControl(Pages);
    tsSearch = Captioned<TvelTabSheet>(Pages, field("tsSearch"), QStringLiteral("Search"), QStringLiteral("بحث"));
    tsSearch->setPageControl(Pages);
    auto *dayLayout = new QVBoxLayout(tsDay);
    dayLayout->setContentsMargins(2, 2, 2, 2);
    dayLayout->addWidget(buildDayPage());
    auto *searchLayout = new QVBoxLayout(tsSearch);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    searchLayout->addWidget(buildSearchPage());
    layout->addWidget(Pages, 1);
    Pages->setActivePageIndex(0);
    // Connected after the first page is chosen, so pageChanged() does not run on a half-built
    // window; Open() calls it once itself.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { pageChanged(); });

    // The lookup and calculated fields must be in db_ before LoadDay() opens it for the first
    // time.
    addFields();
    hookEvents();
    resize(1000, 600);
    // An invoice made from a reservation marks it on the server: coming back
    // to this window shows it so.
    const auto reread = [this] {
        // Both halves leave a set alone while it is not in Browse state, so a reservation being
        // typed is not lost to a reread. The search runs again only when it has been run before.
        RunGuarded([this] {
            reloadKeepingRow();
            if (db2.Active() && db2.State() == DataSetState::Browse)
                Search();
        });
    };
    WhenReactivated(this, reread);
    // An invoice window that marked a booking (or left it, changed by
    // another user) says so at once: the list shows the booking's state now.
    connect(&BookingNotices::instance(), &BookingNotices::bookingChanged, this, reread);
}

// The data sets and sources are members, and members go before QWidget deletes the child widgets.
// The controls are therefore cut loose here, while both sides still exist; otherwise they would
// point at sources already destroyed.
TResByDay::~TResByDay()
{
    m_ds.OnDataChange = nullptr;
    for (TveldbSpeedButton *b : findChildren<TveldbSpeedButton *>())
        b->setDataSource(nullptr);
    for (TveldbEdit *e : findChildren<TveldbEdit *>())
        e->setDataSource(nullptr);
    for (TveldbFixedDropList *l : findChildren<TveldbFixedDropList *>())
        l->setDataSource(nullptr);
    G->SetDataSource(nullptr);
    G2->SetDataSource(nullptr);
}

void TResByDay::addFields()
{
    // `key` is the field of the reservation, `fromKey` the field it is matched with in the other
    // set, and `result` the value shown. A reservation with Doctor_id 3 thus takes its DoctorNameA
    // from Name_a of the row of qDoctors_ whose Doctor_id is 3.
    const auto lookup = [this](const char *name, int size, ClientDataSet *from, const char *key, const char *fromKey,
                               const char *result) {
        db_.Add<StringField>(field(name), size).SetLookup(from, field(key), field(fromKey), field(result));
    };
    lookup("DoctorNameA", 50, &qDoctors_, "Doctor_id", "Doctor_id", "Name_a");
    lookup("DoctorNameE", 50, &qDoctors_, "Doctor_id", "Doctor_id", "Name_e");
    lookup("StatusTypeA", 50, &qStatus_, "Status_id", "Item_id", "Name_a");
    lookup("StatusTypeE", 50, &qStatus_, "Status_id", "Item_id", "Name_e");
    lookup("FileInfoA", 50, &qCust_, "Cust_id", "Cust_id", "FileNameA");
    lookup("FileInfoE", 50, &qCust_, "Cust_id", "Cust_id", "FileNameE");
    lookup("Cust_nameA", 60, &qCust_, "Cust_id", "Cust_id", "Cust_name");
    lookup("Cust_name_e", 60, &qCust_, "Cust_id", "Cust_id", "Cust_name_e");
    lookup("CustPhone", 80, &qCust_, "Cust_id", "Cust_id", "Phone");
    // Not stored anywhere: OnCalcFields fills both for each row.
    db_.Add<StringField>(QStringLiteral("TransTimeStr"), 8).SetFieldKind(FieldKind::Calculated);
    db_.Add<IntegerField>(QStringLiteral("RecNo")).SetFieldKind(FieldKind::Calculated);
}

// Ties the rules to the life of a row. Rights are checked before an insert, an edit or a delete
// begins; the server is asked in BeforePost and BeforeDelete, before the local set changes; the
// After hooks then only bring the window in line with what the server holds.
void TResByDay::hookEvents()
{
    db_.BeforeInsert = [this](ClientDataSet &) {
        checkRight("Add");
        // No stored row means a new reservation, both for the checks and for the save request.
        m_stored.reset();
    };
    db_.BeforeEdit = [this](ClientDataSet &) {
        checkRight("Edit");
        // The row as it was before the first change; beforePost() hands it to the checks and to
        // the server beside the changed one.
        m_stored = currentRow();
    };
    db_.OnNewRecord = [this](ClientDataSet &) { newRecord(); };
    // A new reservation started with Add is typed from its clinic on; one
    // started by typing into a box of the reservation stays in that box.
    db_.AfterInsert = [this](ClientDataSet &) {
        QWidget *focus = QApplication::focusWidget();
        // The focus may sit on a part inside the box, such as its line edit, so the box's children
        // count as the box.
        const auto holds = [focus](QWidget *box) { return focus && (focus == box || box->isAncestorOf(focus)); };
        if (!holds(cbClinic) && !holds(cbDoctor) && !holds(TimePicker) && !holds(xCust_id) && cbClinic->isVisible())
            cbClinic->setFocus(Qt::OtherFocusReason);
    };
    db_.BeforePost = [this](ClientDataSet &) { beforePost(); };
    db_.AfterPost = [this](ClientDataSet &set) {
        set.MergeChangeLog(); // the server holds it already
        afterPost();
    };
    db_.AfterCancel = [this](ClientDataSet &) {
        m_stored.reset();
        // The time picker is not bound to the field, so a cancelled edit has to be put back into
        // it by hand.
        syncTimePicker();
    };
    db_.BeforeDelete = [this](ClientDataSet &) { beforeDelete(); };
    db_.AfterDelete = [](ClientDataSet &set) { set.MergeChangeLog(); };
    // These two fields come with the day's query and not from addFields(), so their format and
    // handler are set again whenever the set opens.
    db_.AfterOpen = [this](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("Trans_time")).SetDisplayFormat(QStringLiteral("00:00"));
        set.FieldByName(QStringLiteral("Doctor_id")).OnChange = [this](Field &) { doctorChanged(); };
    };
    db_.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("TransTimeStr"))
            .SetAsString(IntTimeToText(set.FieldByName(QStringLiteral("Trans_time")).AsInteger(), SettingsCalendar()));
        // A row with no number of its own yet shows 1.
        set.FieldByName(QStringLiteral("RecNo")).SetAsInteger(std::max(set.RecNo(), 1));
    };
    // The calendar rests while a reservation is being edited: the
    // reservation belongs to the day shown, and a day chosen meanwhile
    // would show its bookings under the pending one.
    m_ds.OnStateChange = [this](DataSource &) {
        pnCalendar->setEnabled(!db_.Active() || db_.State() == DataSetState::Browse);
    };
    m_ds.OnDataChange = [this](DataSource &, Field *changed) {
        // A call without a field is taken as a new row, so everything kept by hand is brought up
        // to date. A change of Cust_id alone needs just the patient's name refreshed, since that
        // box shows a lookup through Cust_id.
        if (!changed) {
            syncTimePicker();
            updateInvoiceButton();
        } else if (changed->FieldName() == QLatin1String("Cust_id")) {
            xCustName->dataLink().Reset();
        }
    };
}

// Prepares what stays the same from day to day, then loads the first day. On false the window is
// of no use, and openReservations() deletes it.
bool TResByDay::Open()
{
    try {
        Fx->Loaded();
        const bool arabic = Vel::AppRightToLeft();
        // Today comes from Now(), so a clock given to SetClock() decides the first day shown as
        // well.
        m_calendar = ReservationCalendar(SetupData.UseHijri, TodayIntDate(SettingsCalendar(), Now().date()),
                                         SetupData.iHijriAdjust);
        {
            // Keeps the setup's choice from running what hangs on the button's toggling before a
            // day is loaded.
            const QSignalBlocker block(rbHijri);
            rbHijri->setChecked(SetupData.UseHijri);
            rbGregorian->setChecked(!SetupData.UseHijri);
        }
        showCalendar();
        xCustName->setDataField(arabic ? QStringLiteral("Cust_nameA") : QStringLiteral("Cust_name_e"));
        TimePicker->setDisplayFormat(SetupData.TimeAM_PM ? QStringLiteral("hh:mm AP") : QStringLiteral("HH:mm"));
        FillComboFromProvider(*cbDoctor2, DoctorListSql(), QStringLiteral("Doctor_id"), QStringLiteral("Name_e"),
                              QStringLiteral("Name_a"));
        FillComboFromProvider(*cbClinic2, ReservationClinicsSql(), QStringLiteral("Item_id"), QStringLiteral("Name_e"),
                              QStringLiteral("Name_a"));
        FillDropListFromProvider(*cbDoctor, DoctorNamesSql(), QStringLiteral("Doctor_id"), QStringLiteral("NameE"),
                                 QStringLiteral("NameA"));
        FillDropListFromProvider(*cbClinic, ItemNamesSql(QStringLiteral("LClinic")), QStringLiteral("Item_id"),
                                 QStringLiteral("NameE"), QStringLiteral("NameA"));
        ColorFormGrids(this);
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    pageChanged();
    return LoadDay();
}

// Reads the day m_calendar stands on. The doctors, patients and statuses are opened before the
// reservations, because the lookup fields of db_ take their names from them. They are reread with
// each day, so a name changed meanwhile shows too.
bool TResByDay::LoadDay()
{
    try {
        ClientDataSet *set = &qDoctors_;
        OpenRemoteDataSet(set, QStringLiteral("Reservations_Daydoctor"), ReservationDoctorNamesSql());
        set = &qCust_;
        OpenRemoteDataSet(set, QStringLiteral("Reservations_DayCust"), ReservationPatientsSql());
        set = &qStatus_;
        OpenRemoteDataSet(set, QStringLiteral("Reservations_DayStatus"), ReservationStatusesSql());
        set = &db_;
        OpenRemoteDataSet(set, provider, ReservationsDaySql(m_calendar.Day(), SetupData.iHijriAdjust, m_doctorId));
        // Opening can come back with the set still closed; that counts as a failed load.
        if (!db_.Active())
            return false;
        // Set once the rows are in, so a failed load leaves the earlier date standing in the
        // label.
        LDate->setText(
            LongDateText(m_calendar.Day(), SetupData.iHijriAdjust, false, SettingsCalendar(), Vel::AppRightToLeft()));
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        ShowError(QString::fromStdString(e.what()));
        return false;
    }
    syncTimePicker();
    updateInvoiceButton();
    return true;
}

void TResByDay::SetDay(int workingDay)
{
    m_calendar.SetDay(workingDay);
    showCalendar();
    LoadDay();
}

// `cell` is a place in the month's grid, not a day number, and is not checked against the grid's
// size here. A cell holding 0 has no day, and a click on it does nothing.
void TResByDay::ClickDay(int cell)
{
    const int d = m_calendar.Month().cells[size_t(cell)];
    if (d == 0)
        return;
    m_calendar.PickDay(d);
    showDay();
    tbCaption->setFocus();
}

void TResByDay::SwitchCalendar(bool hijri)
{
    m_calendar.SetShowsHijri(hijri);
    showDay();
}

void TResByDay::StepMonths(int months)
{
    m_calendar.StepMonths(months);
    showDay();
}

void TResByDay::StepYears(int years)
{
    m_calendar.StepYears(years);
    showDay();
}

// The common end of the calendar's moves. m_calendar must already stand on the new day, since both
// the drawing and the query read it from there.
void TResByDay::showDay()
{
    showCalendar();
    LoadDay();
}

// A missing right leaves through ShowErrorAbort, so callers do not test the result; an abort
// raised in a Before hook keeps the insert, edit or delete from starting.
bool TResByDay::checkRight(const char *action)
{
    if (!HasPermission(screenKey, QString::fromLatin1(action)))
        ShowErrorAbort(Fx->GetBiString(MsgNoPermission));
    return true;
}

// Must not return: the cases of beforePost() have no break after it. Without a box to go to, the
// grid gets the focus.
void TResByDay::refuse(ReservationRefusal refusal, QWidget *focus)
{
    ShowErrorAbort(ReservationChecks::Message(refusal, Vel::AppRightToLeft()), focus ? focus : G);
}

ReservationRow TResByDay::rowOf(const ClientDataSet &set)
{
    const auto i = [&set](const char *name) { return set.FieldByName(field(name)).AsInteger(); };
    ReservationRow r;
    // Booking and patient numbers are carried as raw Currency units, and Currency::fromUnits()
    // turns them back without rounding.
    r.bookingId = set.FieldByName(QStringLiteral("Booking_Id")).AsCurrency().units();
    r.clinicId = i("Clinic_id");
    r.doctorId = i("Doctor_id");
    r.transDate = i("Trans_date");
    r.transTime = i("Trans_time");
    r.custId = set.FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
    r.statusId = i("Status_id");
    // The search's select has no iAdjust column, so the field is looked for first; without it the
    // row keeps its default adjustment.
    if (Field *adjust = set.FindField(QStringLiteral("iAdjust")))
        r.iAdjust = adjust->AsInteger();
    return r;
}

ReservationRow TResByDay::currentRow() const
{
    return rowOf(db_);
}

// Called before the screen writes a field itself. A day without reservations starts a new one,
// otherwise the current row is edited, and a row already in editing is left as it is. The rights
// are checked by the Before hooks on the way, so this can end in an abort.
void TResByDay::startEditing()
{
    if (!db_.Active())
        return;
    if (db_.State() == DataSetState::Browse) {
        if (db_.IsEmpty())
            db_.Append();
        else
            db_.Edit();
    }
}

void TResByDay::newRecord()
{
    const QDateTime now = Now();
    db_.FieldByName(QStringLiteral("Booking_Id")).SetAsCurrency(Currency()); // numbered by the server
    // A new reservation belongs to the day shown, not to today, though its time is taken from the
    // clock.
    db_.FieldByName(QStringLiteral("Trans_date")).SetAsInteger(m_calendar.Day());
    db_.FieldByName(QStringLiteral("Trans_time")).SetAsInteger(Vel::QTimeToIntTime(now.time()));
    // Status 1 is the one that updateInvoiceButton() and ToInvoice() let through to an invoice.
    db_.FieldByName(QStringLiteral("Status_id")).SetAsInteger(1);
    db_.FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(0);
    db_.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(0);
    db_.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency());
    // Kept with the reservation, so its date is still read with this adjustment after the setup's
    // has changed.
    db_.FieldByName(QStringLiteral("iAdjust")).SetAsInteger(SetupData.iHijriAdjust);
    syncTimePicker();
}

// Proposes the clinic where the chosen doctor has a duty at the row's date and time. Without such
// a duty the clinic stays as it was. It hangs on Doctor_id alone, so a later change of the time
// does not ask again.
void TResByDay::doctorChanged()
{
    if (db_.State() != DataSetState::Edit && db_.State() != DataSetState::Insert)
        return;
    const ReservationRow row = currentRow();
    // newRecord() sets the doctor to 0, and there is no duty to ask for then.
    if (row.doctorId < 1)
        return;
    const int clinic = GetDutyClinic(row.doctorId, row.transDate, row.iAdjust, row.transTime);
    if (clinic > 0)
        db_.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(clinic);
}

void TResByDay::SetTime(int intTime)
{
    // The picker's own change: it keeps what is being typed into it, and the
    // row going into editing does not set it back to the stored time.
    const QScopedValueRollback<bool> fromPicker(m_timeFromPicker, true);
    startEditing();
    // With the set closed, startEditing() does nothing, so the state is tested before writing.
    if (db_.State() == DataSetState::Edit || db_.State() == DataSetState::Insert)
        db_.FieldByName(QStringLiteral("Trans_time")).SetAsInteger(intTime);
}

void TResByDay::syncTimePicker()
{
    if (m_timeFromPicker || !db_.Active() || db_.IsEmpty())
        return;
    const int t = db_.FieldByName(QStringLiteral("Trans_time")).AsInteger();
    const QSignalBlocker block(TimePicker);
    m_syncingTime = true;
    // Hours and minutes are split from one number and held within a day, because QTime is invalid
    // outside it: 930 gives 9:30, and 2475 would give 23:59.
    TimePicker->setTime(QTime(std::clamp(t / 100, 0, 23), std::clamp(t % 100, 0, 59)));
    m_syncingTime = false;
}

void TResByDay::SetPatient(qint64 custId)
{
    ClientDataSet *set = &qCust_;
    // The patients are reread before the id is set, so that the lookups also find a patient added
    // since the day was loaded.
    OpenRemoteDataSet(set, QStringLiteral("Reservations_DayCust"), ReservationPatientsSql());
    startEditing();
    db_.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency::fromUnits(custId));
}

// Makes the patient's box a way into the picker: a double click, Enter, Space or a digit opens it.
// True means the event ends here, false lets the box have it.
bool TResByDay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != xCust_id)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { PickPatient(); });
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Shortcuts such as copying stay with the box.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString typed = key->text();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
        RunGuarded([this] { PickPatient(); });
        return true;
    }
    if (typed.size() == 1 && typed[0].isDigit()) {
        // The digit opens the picker as the start of a file number and is turned into its ASCII
        // form first, so an Arabic-Indic three arrives as "3".
        const QString digit(QChar(u'0' + typed[0].digitValue()));
        RunGuarded([this, digit] { PickPatient(digit); });
        return true;
    }
    if (typed.size() == 1 && typed[0].isPrint()) {
        QApplication::beep(); // read-only: nothing typed here goes anywhere
        return true;
    }
    // Keys that print nothing, such as Tab and the arrows, keep their usual work.
    return false;
}

void TResByDay::PickPatient(const QString &fileNumber)
{
    const Currency chosen = SelectPatient(fileNumber);
    // Nothing above zero means no patient was chosen, and the reservation stays untouched, not
    // even put into editing.
    if (chosen > Currency())
        SetPatient(chosen.units());
}

// Runs before the local set takes the row: first the checks here, then the save on the server,
// then the number given by the server goes into the row. Leaving early by an abort keeps the row
// in editing, with what was typed.
void TResByDay::beforePost()
{
    const ReservationRow row = currentRow();
    if (db_.State() == DataSetState::Insert)
        m_stored.reset();
    // Handed over as functions, since each is a question to the server: one is asked only when
    // Check() calls it.
    const ReservationLookups lookups{
        [](int doctor) { return RemoteDCount(QStringLiteral("Doctors"), ReservationDoctorCriteria(doctor)) > 0; },
        [](qint64 cust) { return RemoteDCount(QStringLiteral("Customers"), ReservationPatientCriteria(cust)) > 0; },
        [](int doctor, long long day, int time) {
            return RemoteDCount(QStringLiteral("Reservations"), SlotCondition(doctor, day, time)) > 0;
        },
    };
    // The time comes from Now(), so a clock given to SetClock() rules the checks too.
    const ReservationRefusal refusal = ReservationChecks::Check(row, m_stored, lookups, Now());
    switch (refusal) {
    case ReservationRefusal::None:
        break;
    case ReservationRefusal::Physician:
        refuse(refusal, cbDoctor);
    case ReservationRefusal::Patient:
        refuse(refusal, xCust_id);
    case ReservationRefusal::Time:
        refuse(refusal, TimePicker);
    // The refusals without a box of their own put the focus on the grid.
    default:
        refuse(refusal);
    }
    ReservationAnswer answer;
    try {
        answer = ReservationCalls::Save(ReservationSaveRequest{row, m_stored});
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    // The call can come back and still carry a refusal, which is a different case from the
    // RemoteCallError above. The row must not be posted locally then either.
    if (!answer.ok())
        ShowErrorAbort(ReservationAnswerText(answer, Vel::AppRightToLeft()), G);
    // Written while the row is still open, so it is posted with its number, and a later edit or
    // delete names the right booking.
    db_.FieldByName(QStringLiteral("Booking_Id")).SetAsCurrency(Currency::fromUnits(answer.bookingId));
}

// Runs only after the server has accepted the save, so no notice goes out for a refused one. It is
// reached for changed reservations as well as for new ones.
void TResByDay::afterPost()
{
    m_stored.reset();
    updateInvoiceButton();
    SendReservationSMS();
}

void TResByDay::beforeDelete()
{
    checkRight("Delete");
    // A "no" is raised as a SilentAbort, which stops the deletion without a message. Returning
    // would let it go on.
    if (!Sure(Fx->GetBiString(MsgDeleteQuestion), false))
        throw SilentAbort();
    ReservationAnswer answer;
    try {
        // The server deletes first; when it fails or refuses, the abort keeps the row in the local
        // set as well.
        answer = ReservationCalls::Delete(currentRow());
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    if (!answer.ok())
        ShowErrorAbort(ReservationAnswerText(answer, Vel::AppRightToLeft()), G);
}

// The button needs the day page, a row that is not being edited, and status 1. That depends on the
// row, the page and the state together, so it is worked out anew after each load, post, row change
// and page change.
void TResByDay::updateInvoiceButton()
{
    const bool day = Pages->ActivePageIndex() == 0;
    btnToInvoice->setEnabled(day && db_.Active() && !db_.IsEmpty() && db_.State() == DataSetState::Browse
                             && db_.FieldByName(QStringLiteral("Status_id")).AsInteger() == 1);
}

void TResByDay::pageChanged()
{
    const bool day = Pages->ActivePageIndex() == 0;
    btnPrint->setEnabled(day);
    // The buttons of the search page, on exactly when the day page's print button is off.
    for (TvelSpeedButton *b : {btnSearch, btnDelete2, btnClear, btnToInvoice2, btnPrint2, btnEdit2})
        b->setEnabled(!day);
    // btnToInvoice depends on the row as well as on the page, so it is not simply switched here.
    updateInvoiceButton();
}

void TResByDay::checkInvoiceRights()
{
    checkRight("Edit");
    // The reservation turns into a cash invoice: without that screen's
    // rights to open and add, nothing opens and nothing changes.
    if (!HasPermission(invoiceScreenKey, u"Open") || !HasPermission(invoiceScreenKey, u"Add"))
        ShowErrorAbort(Fx->GetBiString(MsgNoPermission));
}

void TResByDay::openInvoice(const ReservationRow &row)
{
    // The reservation stays as it is: the invoice's save that gives it a
    // service marks it invoiced, in the same transaction.
    const QString command = QStringLiteral("ShowEditNormalInvoiceForBooking");
    // Where the invoice command is not registered, nothing opens. The five values go as one text,
    // and the command has to split them in this order: doctor, patient (raw Currency units),
    // clinic, date, time.
    if (CommandRegistered(command))
        RunCommand(command, QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(row.doctorId)
                                .arg(row.custId)
                                .arg(row.clinicId)
                                .arg(row.transDate)
                                .arg(row.transTime));
}

// Rereads the day without moving the user off the row. A row being edited is left alone, since
// loading would throw it away.
void TResByDay::reloadKeepingRow()
{
    if (!db_.Active() || db_.State() != DataSetState::Browse)
        return;
    // Read before LoadDay(), which replaces the rows. The row is found again by clinic, doctor and
    // time; an empty day has no key, and the search for it is skipped.
    const QVariantList key = db_.IsEmpty() ? QVariantList()
                                           : QVariantList{db_.FieldByName(QStringLiteral("Clinic_id")).AsInteger(),
                                                          db_.FieldByName(QStringLiteral("Doctor_id")).AsInteger(),
                                                          db_.FieldByName(QStringLiteral("Trans_time")).AsInteger()};
    if (!LoadDay())
        return;
    if (!key.isEmpty())
        db_.Locate(QStringLiteral("Clinic_id;Doctor_id;Trans_time"), key);
    // LoadDay() set the button for the row it ended on, and Locate() may have moved to another.
    updateInvoiceButton();
}

// The rights are checked before the question is asked, so nobody confirms something that would be
// refused afterwards.
void TResByDay::ToInvoice()
{
    if (!db_.Active() || db_.IsEmpty())
        return;
    checkInvoiceRights();
    if (!Sure(Fx->GetBiString(MsgConvertQuestion), false))
        return;
    const ReservationRow row = currentRow();
    // Tested on the row itself and not trusted to the button's state; with another status neither
    // an invoice nor a notice follows.
    if (row.statusId == 1) {
        openInvoice(row);
        SendReservationSMS();
    }
    // Off until the row is looked at again. Coming back to this window rereads the day, and the
    // button returns if the status is still 1.
    btnToInvoice->setEnabled(false);
}

// The same day and adjustment go into the condition and the heading, so the two speak of one day.
// The report gets a condition and not the rows on the screen.
void TResByDay::PrintDay()
{
    const int day = m_calendar.Day();
    PrintRep423(ReservationSearch::DayWhere(day, SetupData.iHijriAdjust),
                LongDateText(day, SetupData.iHijriAdjust, false, SettingsCalendar(), Vel::AppRightToLeft()));
}

// Called after a save and after an invoice is opened. It reads the current row of db_, so that row
// must still be the reservation meant; the names and the phone come from its lookup fields.
void TResByDay::SendReservationSMS()
{
    const SmsSettings settings = SmsSettings::From(SetupData);
    if (!settings.allow || !db_.Active() || db_.IsEmpty())
        return;
    const auto text = [this](const char *name) { return db_.FieldByName(field(name)).AsString(); };
    SmsReservation r;
    r.phone = text("CustPhone");
    r.patientA = text("Cust_nameA");
    r.patientE = text("Cust_name_e");
    r.doctorA = text("DoctorNameA");
    r.doctorE = text("DoctorNameE");
    r.day = db_.FieldByName(QStringLiteral("Trans_date")).AsInteger();
    r.timeText = text("TransTimeStr");
    // The duty is asked for only when the message names the clinic, which spares the calls
    // otherwise. When no duty is found, dutyClinic stays at 0 or below and the message says clinic
    // "0".
    if (settings.sendClinic) {
        const int doctor = db_.FieldByName(QStringLiteral("Doctor_id")).AsInteger();
        const int adjust = db_.FieldByName(QStringLiteral("iAdjust")).AsInteger();
        const int time = db_.FieldByName(QStringLiteral("Trans_time")).AsInteger();
        r.dutyClinic = GetDutyClinic(doctor, r.day, adjust, time);
        if (r.dutyClinic > 0)
            GetDutyClinicName(doctor, r.day, adjust, r.dutyClinicName, settings.lang, time);
    }
    const std::optional<ReservationSms::Notice> notice = ReservationSms::Compose(settings, r);
    if (!notice)
        return;
    // Logged before the address is opened, so the attempt is on record even if the opening fails.
    // The logged line has the password masked; the opened address carries the real one and must
    // not go to the log.
    AppendLog(notice->logLine);
    ShowWebURL(notice->address);
}

namespace {

// The right to open is checked before a window is built. The builder returns null when Open()
// fails.
void openReservations(int doctorId)
{
    if (!CheckOpen(screenKey))
        return;
    OpenSingleScreen(QStringLiteral("ResByDay"), [doctorId]() -> QWidget * {
        auto *form = new TResByDay(doctorId);
        if (!form->Open()) {
            // A window that did not open is not closed either, so WA_DeleteOnClose would not free
            // it.
            delete form;
            return nullptr;
        }
        return form;
    });
}

} // namespace

void ShowReservationsDay()
{
    // Doctor 0 stands for no given doctor.
    openReservations(0);
}

void ShowReservationsDayForDoctor(int doctorId)
{
    openReservations(doctorId);
}
