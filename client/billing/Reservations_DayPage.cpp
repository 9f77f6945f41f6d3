// The day page of the reservations screen as it is built: the month
// calendar with its day buttons, the day's reservations list and the boxes
// of the current reservation.
#include "client/billing/Reservations_Day.h"
#include "client/billing/Reservations_DayParts.h"
#include "client/billing/ReservationTimeBox.h"

#include "client/core/DataBar.h"
#include "client/core/FieldReaders.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace reservationsday;

namespace {

// Calls `action` when the watched widget is laid out again.
class LayoutWatcher : public QObject
{
public:
    // The parent owns the watcher, so it lives as long as that widget and nobody deletes it by
    // hand. Whatever the action captures must live that long too.
    LayoutWatcher(std::function<void()> action, QObject *parent) : QObject(parent), m_action(std::move(action)) {}

protected:
    // The watched object is ignored, because one watcher is made for one widget. Three events
    // count: a new size, a request to lay the children out again, and the first or a later
    // showing.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            m_action();
        // False lets the event travel on to the widget. Returning true would swallow it, and the
        // widget would miss its own resize or show handling.
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

// Puts the button bar on top and, below it, the calendar beside the grid and the editors. The
// stretch factors of 1 give spare room to the grid, while the calendar column and the editors keep
// their natural size.
QWidget *TResByDay::buildDayPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The bar's buttons are created on the window itself. Adding the bar to a layout that is
    // already installed on the page makes the page their parent, so they show and hide with it.
    layout->addLayout(buildDayBar());

    // The calendar beside the day's list.
    auto *body = new QHBoxLayout;
    body->addWidget(buildCalendar(page));
    auto *right = new QVBoxLayout;
    G = new TqalDBGrid(page);
    G->setObjectName(QStringLiteral("G"));
    // Fills the grid through the member G, so G must be assigned before this call.
    buildDayGrid();
    right->addWidget(G, 1);
    right->addLayout(buildReservationEditors(page));
    body->addLayout(right, 1);
    layout->addLayout(body, 1);
    return page;
}

// Builds two kinds of buttons. The data buttons get no click handler here: they act on the set
// behind m_ds through their data action. The others run a method of this window.
QHBoxLayout *TResByDay::buildDayBar()
{
    // The data buttons, then the window's own.
    auto *bar = new QHBoxLayout;
    // The button is passed as a reference to the member pointer, so one call both creates it and
    // stores it for the rest of the class. The order of the calls is the order on the bar.
    const auto dataButton = [&](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabic,
                                TxActionType action, TxEnabledWhenType when, QKeyCombination key) {
        b = Captioned<TveldbSpeedButton>(this, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(64);
        b->setDataSource(&m_ds);
        b->setDataAction(action);
        // Ties the button to the state of the data set: Add is offered while browsing, Delete
        // while browsing with at least one row, Save and Cancel while a row is being edited.
        b->setEnabledWhen(when);
        b->setHotKey(key);
        bar->addWidget(b);
    };
    const auto button = [&](TvelSpeedButton *&b, const char *name, const char *english, const char *arabic,
                            QKeyCombination key, std::function<void()> action) {
        b = NewBarButton(this, name, english, arabic, key, std::move(action));
        b->setMinimumWidth(64);
        bar->addWidget(b);
    };
    dataButton(btnAdd, "btnAdd", "Add", "إضافة", TxActionType::atAdd, TxEnabledWhenType::txBrowsing,
               QKeyCombination(Qt::Key_F4));
    dataButton(btnDelete, "btnDelete", "Delete", "حذف", TxActionType::atDelete, TxEnabledWhenType::txBrowsingNotEmpty,
               QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    dataButton(btnSave, "btnSave", "Save", "حفظ", TxActionType::atSave, TxEnabledWhenType::txEditing,
               QKeyCombination(Qt::Key_F12));
    dataButton(btnCancel, "btnCancel", "Cancel", "إلغاء", TxActionType::atCancel, TxEnabledWhenType::txEditing,
               QKeyCombination(Qt::ControlModifier, Qt::Key_F12));
    button(btnPrint, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { PrintDay(); });
    button(btnToInvoice, "btnToInvoice", "Res. to Invoice", "تحويل لفاتورة", QKeyCombination(Qt::Key_F11),
           [this] { ToInvoice(); });
    button(btnClose, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
    bar->addStretch();
    // Left empty here; showCalendar writes the shown day into it.
    tbCaption = new TvelLabel(this);
    tbCaption->setObjectName(QStringLiteral("tbCaption"));
    bar->addWidget(tbCaption);
    return bar;
}

QWidget *TResByDay::buildCalendar(QWidget *page)
{
    auto *calendar = new QWidget(page);
    calendar->setObjectName(QStringLiteral("pnCalendar"));
    // The whole calendar sits on one panel, so disabling that panel blocks the day buttons, the
    // arrows and the typed boxes together, and the day cannot be changed under a reservation that
    // is being edited.
    pnCalendar = calendar;
    auto *cal = new QVBoxLayout(calendar);
    cal->setContentsMargins(0, 0, 0, 0);
    auto *gr = Captioned<TvelGroupBox>(calendar, field("gr"), QStringLiteral(" Calendar type "),
                                       QStringLiteral(" نوع التقويم "));
    auto *grLayout = new QHBoxLayout(gr);
    rbGregorian =
        Captioned<TvelRadioButton>(gr, field("rbGregorian"), QStringLiteral("Gregorian"), QStringLiteral("ميلادي"));
    rbHijri = Captioned<TvelRadioButton>(gr, field("rbHijri"), QStringLiteral("Hijri"), QStringLiteral("هجري"));
    grLayout->addWidget(rbGregorian);
    grLayout->addWidget(rbHijri);
    cal->addWidget(gr);
    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // choosing Gregorian switches Hijri off and arrives here with false. Connecting both would
    // switch the calendar twice for one click.
    connect(rbHijri, &QAbstractButton::toggled, this,
            [this](bool on) { RunGuarded([this, on] { SwitchCalendar(on); }); });

    cal->addLayout(buildDateEdits(calendar));
    cal->addWidget(buildMonthDays(calendar));
    btnFindDay = Captioned<TvelSpeedButton>(calendar, field("btnFindDay"), QStringLiteral("Search in specific period"),
                                            QStringLiteral("بحث في فترة محددة"));
    btnFindDay->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(btnFindDay, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { LoadDay(); }); });
    cal->addWidget(btnFindDay);
    LDate = new TvelLabel(calendar);
    LDate->setObjectName(QStringLiteral("LDate"));
    LDate->setWordWrap(true);
    cal->addWidget(LDate);
    cal->addStretch();
    return calendar;
}

// The year, month and day typed or stepped by their arrows.
QHBoxLayout *TResByDay::buildDateEdits(QWidget *calendar)
{
    const auto edit = [&](TvelEdit *&e, const char *name, int width) {
        e = new TvelEdit(calendar);
        e->setObjectName(field(name));
        e->setFixedWidth(width);
        // Only the digits 0 to 9 can be typed, but the pattern also matches an empty text, so the
        // typing handlers must cope with an emptied box.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    };
    const auto upDown = [&](QToolButton *&up, QToolButton *&down, const char *upName, const char *downName) {
        up = new QToolButton(calendar);
        up->setObjectName(field(upName));
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(calendar);
        down->setObjectName(field(downName));
        down->setArrowType(Qt::DownArrow);
        up->setFixedSize(18, 12);
        down->setFixedSize(18, 12);
    };
    edit(xYear, "xYear", 48);
    edit(xMonth, "xMonth", 30);
    edit(xDay, "xDay", 30);
    xYear->setMaxLength(4);
    xMonth->setMaxLength(2);
    xDay->setMaxLength(2);
    upDown(udYearUp, udYearDown, "udYearUp", "udYearDown");
    upDown(udMonthUp, udMonthDown, "udMonthUp", "udMonthDown");
    const auto stacked = [&](QToolButton *up, QToolButton *down) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(up);
        box->addWidget(down);
        return box;
    };
    auto *edits = new QHBoxLayout;
    edits->addWidget(Captioned<TvelLabel>(calendar, field("lbYear"), QStringLiteral("Year"), QStringLiteral("السنة")));
    edits->addWidget(xYear);
    edits->addLayout(stacked(udYearUp, udYearDown));
    edits->addWidget(
        Captioned<TvelLabel>(calendar, field("lbMonth"), QStringLiteral("Month"), QStringLiteral("الشهر")));
    edits->addWidget(xMonth);
    edits->addLayout(stacked(udMonthUp, udMonthDown));
    edits->addWidget(Captioned<TvelLabel>(calendar, field("lbDay"), QStringLiteral("Day"), QStringLiteral("اليوم")));
    edits->addWidget(xDay);
    edits->addStretch();
    connect(udYearUp, &QToolButton::clicked, this, [this] { RunGuarded([this] { StepYears(1); }); });
    connect(udYearDown, &QToolButton::clicked, this, [this] { RunGuarded([this] { StepYears(-1); }); });
    connect(udMonthUp, &QToolButton::clicked, this, [this] { RunGuarded([this] { StepMonths(1); }); });
    connect(udMonthDown, &QToolButton::clicked, this, [this] { RunGuarded([this] { StepMonths(-1); }); });
    // One handler serves the three boxes. The calendar method given for the box judges the text,
    // and its outcome says whether to correct the box, load the day, and pass the focus on to the
    // next box.
    const auto typed = [this](TvelEdit *e,
                              ReservationCalendar::EditOutcome (ReservationCalendar::*type)(const QString &),
                              TvelEdit *next) {
        // The signal textEdited comes from the user's typing alone, not from setText. The
        // correction below and the refresh in showCalendar therefore do not call this handler
        // again.
        connect(e, &QLineEdit::textEdited, this, [this, e, type, next](const QString &text) {
            const ReservationCalendar::EditOutcome out = (m_calendar.*type)(text);
            // Null means no correction. An empty text that is not null counts as one and clears
            // the box, so isNull must not be swapped for isEmpty.
            if (!out.replaceWith.isNull())
                e->setText(out.replaceWith);
            // Text that is neither accepted nor corrected, such as a half-typed number, leaves the
            // shown day and its list as they are.
            if (out.accepted || !out.replaceWith.isNull())
                RunGuarded([this] { showDay(); });
            // Comes after the reload, so that the typed box still has the focus while showCalendar
            // decides whether to rewrite it.
            if (out.moveFocus)
                next->setFocus();
        });
    };
    // The focus goes round in a ring: from day to year, from year to month, and from month back to
    // day.
    typed(xDay, &ReservationCalendar::TypeDay, xYear);
    typed(xMonth, &ReservationCalendar::TypeMonth, xDay);
    typed(xYear, &ReservationCalendar::TypeYear, xMonth);

    return edits;
}

QWidget *TResByDay::buildMonthDays(QWidget *calendar)
{
    // Weeks in columns, week days in rows (Saturday first).
    auto *days = new QWidget(calendar);
    days->setObjectName(QStringLiteral("pnDays"));
    auto *grid = new QGridLayout(days);
    grid->setSpacing(3);
    for (int row = 1; row <= CalendarMonth::Rows; ++row) {
        // Week days are numbered from 1, while LD and the grid rows count from 0, hence the row -
        // 1 below. Column 0 of the grid is kept for these names.
        TvelLabel *label = Captioned<TvelLabel>(days, QStringLiteral("LD%1").arg(row), Vel::WeekDayName(row, false),
                                                Vel::WeekDayName(row, true));
        LD[size_t(row - 1)] = label;
        grid->addWidget(label, row - 1, 0);
    }
    for (int cell = 0; cell < CalendarMonth::Cells; ++cell) {
        auto *b = new TvelSpeedButton(days);
        b->setObjectName(ReservationCalendar::CellName(cell));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFixedSize(34, 26);
        W[size_t(cell)] = b;
        // Cells run down a week before moving to the next column, and the 1 added skips the names.
        // With seven rows, cell 9 lands in grid row 9 % 7 = 2 and grid column 9 / 7 + 1 = 2.
        grid->addWidget(b, cell % CalendarMonth::Rows, cell / CalendarMonth::Rows + 1);
        connect(b, &TvelSpeedButton::Click, this, [this, cell] { RunGuarded([this, cell] { ClickDay(cell); }); });
    }
    // The frame is a child of the panel but is not in its grid layout, so it can lie over any day
    // button. placeFrame alone positions it.
    Shape1 = new QFrame(days);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid red; background: transparent; }"));
    // The frame covers the button of the framed day; without this it would take the clicks meant
    // for that button.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The buttons have no final positions until the layout has run, and they move when the panel
    // is resized, so the frame is placed again each time.
    days->installEventFilter(new LayoutWatcher([this] { placeFrame(); }, days));
    return days;
}

QVBoxLayout *TResByDay::buildReservationEditors(QWidget *page)
{
    // The current reservation's doctor, clinic, time and patient.
    auto *editors = new QVBoxLayout;
    const auto list = [&](TveldbFixedDropList *&l, const char *name, const char *column) {
        l = new TveldbFixedDropList(page);
        l->setObjectName(field(name));
        l->setDataSource(&m_ds);
        l->setDataField(field(column));
        l->setFixedWidth(200);
    };
    list(cbClinic, "cbClinic", "Clinic_id");
    list(cbDoctor, "cbDoctor", "Doctor_id");
    // Unlike the boxes around it, the time box has no data source or field. Its value reaches the
    // row through SetTime, in the handler at the end of this method.
    TimePicker = new ReservationTimeBox(page);
    TimePicker->setObjectName(QStringLiteral("TimePicker"));
    TimePicker->setLayoutDirection(Qt::LeftToRight); // a clock reads left to right
    xCust_id = new TveldbEdit(page);
    xCust_id->setObjectName(QStringLiteral("xCust_id"));
    xCust_id->setDataSource(&m_ds);
    xCust_id->setDataField(QStringLiteral("Cust_id"));
    // The patient is chosen with the picker, never typed here: the box is
    // grey and read-only, yet a click or Tab gives it the focus, so that
    // nothing typed meant for it lands in another box. There Enter, Space or
    // a double click opens the picker, and a typed file number opens it
    // searching that number.
    SetControlsEditable({xCust_id}, false);
    xCust_id->setFocusPolicy(Qt::StrongFocus);
    xCust_id->setToolTip(
        Vel::LangText(QStringLiteral("يختار المريض بزر ... أو Enter، أو بكتابة رقم ملفه"),
                      QStringLiteral("Choose the patient with ... or Enter, or type his file number")));
    // Sends the box's events through this window's eventFilter first, which is where its keys and
    // double click are handled.
    xCust_id->installEventFilter(this);
    xCustName = new TveldbEdit(page);
    xCustName->setObjectName(QStringLiteral("xCustName"));
    xCustName->setDataSource(&m_ds);
    xCustName->setReadOnly(true);
    xCustName->setFocusPolicy(Qt::NoFocus);
    // The patient's whole name: the box takes the row's free width.
    xCustName->setFixedSizeIndex(0);
    xCustName->setMinimumWidth(220);
    btnPatient = new TvelSpeedButton(page);
    btnPatient->setObjectName(QStringLiteral("btnPatient"));
    btnPatient->setText(QStringLiteral("..."));
    btnPatient->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(btnPatient, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { PickPatient(); }); });
    const auto label = [&](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(page, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    auto *first = new QHBoxLayout;
    first->addWidget(label("lbClinic", "Clinic", "العيادة"));
    first->addWidget(cbClinic);
    first->addWidget(label("lbDoctor", "Physician", "الطبيب"));
    first->addWidget(cbDoctor);
    first->addStretch();
    first->addWidget(label("lbTime", "Time", "الوقت"));
    first->addWidget(TimePicker);
    auto *second = new QHBoxLayout;
    second->addWidget(label("lbPatient", "Patient", "المريض"));
    second->addWidget(xCust_id);
    second->addWidget(btnPatient);
    second->addWidget(xCustName, 1);
    editors->addLayout(first);
    editors->addLayout(second);
    // timeChanged also fires when code sets the time. m_syncingTime marks that case; without the
    // test, merely showing a row's time would write it back as if the user had changed it.
    connect(TimePicker, &QTimeEdit::timeChanged, this, [this](QTime t) {
        if (!m_syncingTime)
            RunGuarded([this, t] { SetTime(Vel::QTimeToIntTime(t)); });
    });
    return editors;
}

void TResByDay::buildDayGrid()
{
    G->SetReadOnly(true);
    G->SetOptions(G->Options() | dgRowSelect | dgAlwaysShowSelection);
    // The first field is shown in Arabic and the second in English; a column that does not depend
    // on the language names the same field twice. The key handler below relies on the position of
    // the patient column.
    const struct
    {
        const char *fieldA, *fieldE, *english, *arabic;
        int width;
    } columns[] = {
        {"Booking_Id", "Booking_Id", "#", "#", 50},
        {"TransTimeStr", "TransTimeStr", "Time", "الوقت", 70},
        {"DoctorNameA", "DoctorNameE", "Physician", "الطبيب", 150},
        {"Cust_nameA", "Cust_name_e", "Patient", "المريض", 180},
        {"StatusTypeA", "StatusTypeE", "Status", "الحالة", 80},
        {"CustPhone", "CustPhone", "Phone", "الهاتف", 110},
        {"FileInfoA", "FileInfoE", "File", "الملف", 80},
    };
    for (const auto &c : columns) {
        GridColumn &column = G->AddColumn();
        column.FieldName_a = field(c.fieldA);
        column.FieldName_e = field(c.fieldE);
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        column.ReadOnly = true;
        column.SetWidth(c.width);
    }
    G->ColumnsChanged();
    G->SetDataSource(&m_ds);
    // Even rows a shade darker.
    G->_OnCellColor = [this](GridEngine &, int, QColor &, QColor &cell) {
        if (!db_.Active() || db_.IsEmpty() || db_.FieldByName(QStringLiteral("RecNo")).AsInteger() % 2 != 0)
            return;
        cell = QColor(std::max(cell.red() - 16, 0), std::max(cell.green() - 16, 0), std::max(cell.blue() - 16, 0));
    };
    G->OnKeyDown = [this](GridEngine &grid, int &key, Qt::KeyboardModifiers) {
        // Index 3, counted from 0, is the patient column, so Space there opens the picker. Moving
        // or inserting columns before it means changing this number.
        if (key == Qt::Key_Space && grid.SelectedIndex() == 3) {
            key = 0;
            PickPatient();
        }
    };
}

// Redraws the boxes, caption, day buttons and frame from m_calendar alone. It reads no
// reservations; loading the day's list is a separate step.
void TResByDay::showCalendar()
{
    const int shown = m_calendar.ShownDay();
    int year = 0, month = 0, day = 0;
    Vel::SplitIntDate(shown, year, month, day);
    const auto show = [](TvelEdit *e, int value) {
        // A focused box that already holds the right number is left untouched. If the user types
        // 05 for day 5, the text stays 05 and the cursor stays put; rewriting it as 5 would
        // disturb the typing.
        if (!e->hasFocus() || e->text().toInt() != value)
            e->setText(QString::number(value));
    };
    show(xYear, year);
    show(xMonth, month);
    show(xDay, day);
    tbCaption->setText(IntDateToSlashText(shown));
    const CalendarMonth layout = m_calendar.Month();
    for (int cell = 0; cell < CalendarMonth::Cells; ++cell) {
        TvelSpeedButton *b = W[size_t(cell)];
        // Zero marks a cell outside the month: its button stays in place, so the grid keeps its
        // shape, but it has no text and cannot be clicked.
        const int d = layout.cells[size_t(cell)];
        b->setText(d ? QString::number(d) : QString());
        b->setEnabled(d != 0);
        b->setAutoRaise(d == 0); // flat when empty, raised otherwise
    }
    placeFrame();
}

void TResByDay::placeFrame()
{
    const int cell = m_calendar.FramedCell();
    // A negative cell means there is no day to frame. Leaving here also keeps it from being used
    // as an index into W.
    if (cell < 0) {
        Shape1->hide();
        return;
    }
    const QRect r = W[size_t(cell)]->geometry();
    // Grows the button's rectangle by 2 on each side, so a 34 by 26 button gets a frame of 38 by
    // 30. The 2 pixel border then lies around the button, within the grid's spacing of 3, and does
    // not cover its number.
    Shape1->setGeometry(r.adjusted(-2, -2, 2, 2));
    Shape1->show();
    Shape1->raise();
}
