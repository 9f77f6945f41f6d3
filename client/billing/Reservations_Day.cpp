// The reservations screen.
#include "client/billing/Reservations_Day.h"

#include "client/billing/Rep_423.h"
#include "client/billing/ReservationCalls.h"
#include "client/billing/ReservationSms.h"
#include "client/billing/Show_WebURL.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/Cust_Select.h"
#include "client/patients/PatientLists.h"
#include "client/services/DoctorDuty.h"
#include "client/services/ListFills.h"
#include "common/CurrentAccount.h"
#include "common/PickLangText.h"
#include "common/ProgramLog.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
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

namespace {

const QString screenKey = QStringLiteral("Reservations_Day");
const QString provider = QStringLiteral("Reservations_Day");

enum Msg {
    MsgDeleteQuestion = 5,
    MsgConvertQuestion = 6,
    MsgNoPermission = 9,
    MsgEmptySearch = 10,
};

std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> c;
    return c;
}

const TxBiStrings &strings()
{
    static const TxBiStrings table = [] {
        TxBiStrings t;
        for (ReservationRefusal r : {ReservationRefusal::Status, ReservationRefusal::Physician,
                                     ReservationRefusal::Patient, ReservationRefusal::SlotTaken,
                                     ReservationRefusal::Date, ReservationRefusal::Time}) {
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

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// A day button's double click.
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(std::function<void()> action, QObject *parent) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            RunGuarded(m_action);
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

// Calls `action` when the watched widget is laid out again.
class LayoutWatcher : public QObject
{
public:
    LayoutWatcher(std::function<void()> action, QObject *parent) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            m_action();
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void TResByDay::SetClock(std::function<QDateTime()> c)
{
    clockSource() = std::move(c);
}

QDateTime TResByDay::Now()
{
    return clockSource() ? clockSource()() : QDateTime::currentDateTime();
}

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
    connect(Pages, &QTabWidget::currentChanged, this, [this] { pageChanged(); });

    addFields();
    hookEvents();
    resize(1000, 600);
}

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

QWidget *TResByDay::buildDayPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    // The data buttons, then the window's own.
    auto *bar = new QHBoxLayout;
    const auto dataButton = [&](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabic,
                                TxActionType action, TxEnabledWhenType when, QKeyCombination key) {
        b = Captioned<TveldbSpeedButton>(this, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(64);
        b->setDataSource(&m_ds);
        b->setDataAction(action);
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
    tbCaption = new TvelLabel(this);
    tbCaption->setObjectName(QStringLiteral("tbCaption"));
    bar->addWidget(tbCaption);
    layout->addLayout(bar);

    // The calendar beside the day's list.
    auto *body = new QHBoxLayout;
    auto *calendar = new QWidget(page);
    calendar->setObjectName(QStringLiteral("pnCalendar"));
    auto *cal = new QVBoxLayout(calendar);
    cal->setContentsMargins(0, 0, 0, 0);
    auto *gr = Captioned<TvelGroupBox>(calendar, field("gr"), QStringLiteral(" Calendar type "),
                                        QStringLiteral(" نوع التقويم "));
    auto *grLayout = new QHBoxLayout(gr);
    rbGregorian = Captioned<TvelRadioButton>(gr, field("rbGregorian"), QStringLiteral("Gregorian"), QStringLiteral("ميلادي"));
    rbHijri = Captioned<TvelRadioButton>(gr, field("rbHijri"), QStringLiteral("Hijri"), QStringLiteral("هجري"));
    grLayout->addWidget(rbGregorian);
    grLayout->addWidget(rbHijri);
    cal->addWidget(gr);
    connect(rbHijri, &QAbstractButton::toggled, this, [this](bool on) { RunGuarded([this, on] { SwitchCalendar(on); }); });

    const auto edit = [&](TvelEdit *&e, const char *name, int width) {
        e = new TvelEdit(calendar);
        e->setObjectName(field(name));
        e->setFixedWidth(width);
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
    edits->addWidget(Captioned<TvelLabel>(calendar, field("lbMonth"), QStringLiteral("Month"), QStringLiteral("الشهر")));
    edits->addWidget(xMonth);
    edits->addLayout(stacked(udMonthUp, udMonthDown));
    edits->addWidget(Captioned<TvelLabel>(calendar, field("lbDay"), QStringLiteral("Day"), QStringLiteral("اليوم")));
    edits->addWidget(xDay);
    edits->addStretch();
    cal->addLayout(edits);
    connect(udYearUp, &QToolButton::clicked, this, [this] { RunGuarded([this] { StepYears(1); }); });
    connect(udYearDown, &QToolButton::clicked, this, [this] { RunGuarded([this] { StepYears(-1); }); });
    connect(udMonthUp, &QToolButton::clicked, this, [this] { RunGuarded([this] { StepMonths(1); }); });
    connect(udMonthDown, &QToolButton::clicked, this, [this] { RunGuarded([this] { StepMonths(-1); }); });
    const auto typed = [this](TvelEdit *e, ReservationCalendar::EditOutcome (ReservationCalendar::*type)(const QString &),
                              TvelEdit *next) {
        connect(e, &QLineEdit::textEdited, this, [this, e, type, next](const QString &text) {
            const ReservationCalendar::EditOutcome out = (m_calendar.*type)(text);
            if (!out.replaceWith.isNull())
                e->setText(out.replaceWith);
            if (out.accepted || !out.replaceWith.isNull())
                showCalendar();
            if (out.moveFocus)
                next->setFocus();
        });
    };
    typed(xDay, &ReservationCalendar::TypeDay, xYear);
    typed(xMonth, &ReservationCalendar::TypeMonth, xDay);
    typed(xYear, &ReservationCalendar::TypeYear, xMonth);

    // Weeks in columns, week days in rows (Saturday first).
    auto *days = new QWidget(calendar);
    days->setObjectName(QStringLiteral("pnDays"));
    auto *grid = new QGridLayout(days);
    grid->setSpacing(3);
    for (int row = 1; row <= CalendarMonth::Rows; ++row) {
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
        grid->addWidget(b, cell % CalendarMonth::Rows, cell / CalendarMonth::Rows + 1);
        connect(b, &TvelSpeedButton::Click, this, [this, cell] { RunGuarded([this, cell] { ClickDay(cell); }); });
        b->installEventFilter(new DoubleClickFilter([this, cell] { DoubleClickDay(cell); }, b));
    }
    Shape1 = new QFrame(days);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid red; background: transparent; }"));
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    days->installEventFilter(new LayoutWatcher([this] { placeFrame(); }, days));
    cal->addWidget(days);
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
    body->addWidget(calendar);

    auto *right = new QVBoxLayout;
    G = new TqalDBGrid(page);
    G->setObjectName(QStringLiteral("G"));
    buildDayGrid();
    right->addWidget(G, 1);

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
    TimePicker = new QTimeEdit(page);
    TimePicker->setObjectName(QStringLiteral("TimePicker"));
    TimePicker->setLayoutDirection(Qt::LeftToRight); // a clock reads left to right
    xCust_id = new TveldbEdit(page);
    xCust_id->setObjectName(QStringLiteral("xCust_id"));
    xCust_id->setDataSource(&m_ds);
    xCust_id->setDataField(QStringLiteral("Cust_id"));
    xCust_id->setReadOnly(true);
    xCust_id->setFocusPolicy(Qt::NoFocus);
    xCustName = new TveldbEdit(page);
    xCustName->setObjectName(QStringLiteral("xCustName"));
    xCustName->setDataSource(&m_ds);
    xCustName->setReadOnly(true);
    xCustName->setFocusPolicy(Qt::NoFocus);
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
    right->addLayout(editors);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);
    connect(TimePicker, &QTimeEdit::timeChanged, this, [this](QTime t) {
        if (!m_syncingTime)
            RunGuarded([this, t] { SetTime(Vel::QTimeToIntTime(t)); });
    });
    return page;
}

void TResByDay::buildDayGrid()
{
    G->SetReadOnly(true);
    G->SetOptions(G->Options() | dgRowSelect | dgAlwaysShowSelection);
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
        if (key == Qt::Key_Space && grid.SelectedIndex() == 3) {
            key = 0;
            PickPatient();
        }
    };
}

QWidget *TResByDay::buildSearchPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    const auto button = [&](TvelSpeedButton *&b, const char *name, const char *english, const char *arabic,
                            QKeyCombination key, std::function<void()> action) {
        b = NewBarButton(this, name, english, arabic, key, std::move(action));
        b->setMinimumWidth(64);
        bar->addWidget(b);
    };
    button(btnEdit2, "btnEdit2", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
           [this] { checkRight("Edit"); });
    btnEdit2->setVisible(false);
    button(btnSearch, "btnSearch", "Search", "بحث", QKeyCombination(Qt::Key_Return), [this] { Search(); });
    button(btnDelete2, "btnDelete2", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
           [this] { SearchDelete(); });
    button(btnClear, "btnClear", "Search Clear", "مسح البحث", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
           [this] { SearchClear(); });
    button(btnToInvoice2, "btnToInvoice2", "Res. to Invoice", "تحويل لفاتورة", QKeyCombination(Qt::Key_F11),
           [this] { SearchToInvoice(); });
    button(btnPrint2, "btnPrint2", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { SearchPrint(); });
    bar->addStretch();
    LCount = new TvelLabel(page);
    LCount->setObjectName(QStringLiteral("LCount"));
    bar->addWidget(LCount);
    layout->addLayout(bar);

    auto *form = new QGridLayout;
    const auto check = [&](TvelCheckBox *&c, const char *name, const char *english, const char *arabic) {
        c = Captioned<TvelCheckBox>(page, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    const auto edit = [&](TvelEdit *&e, const char *name, bool readOnly = false) {
        e = new TvelEdit(page);
        e->setObjectName(field(name));
        e->setReadOnly(readOnly);
        e->setMinimumWidth(90);
    };
    const auto pair = [&](const char *name, TvelEdit *a, TvelEdit *b, QWidget *extraA = nullptr,
                          QWidget *extraB = nullptr) {
        auto *panel = new QWidget(page);
        panel->setObjectName(field(name));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        a->setParent(panel);
        b->setParent(panel);
        row->addWidget(a);
        if (extraA) {
            extraA->setParent(panel);
            row->addWidget(extraA);
        }
        row->addWidget(Captioned<TvelLabel>(panel, QString::fromLatin1(name) + QStringLiteral("To"), QStringLiteral("To"),
                                            QStringLiteral("إلى")));
        row->addWidget(b);
        if (extraB) {
            extraB->setParent(panel);
            row->addWidget(extraB);
        }
        row->addStretch();
        return panel;
    };
    const auto picker = [&](TvelSpeedButton *&b, const char *name) {
        b = new TvelSpeedButton(page);
        b->setObjectName(field(name));
        b->setText(QStringLiteral("..."));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    };
    check(cbResNo, "cbResNo", "Res No", "رقم الحجز");
    check(cbDate, "cbDate", "Date", "التاريخ");
    check(cbTime, "cbTime", "Time range :", "فترة الوقت :");
    edit(xResFrom, "xResFrom");
    edit(xResTo, "xResTo");
    edit(xDateFrom, "xDateFrom", true);
    edit(xDateTo, "xDateTo", true);
    edit(xTimeFrom, "xTimeFrom");
    edit(xTimeTo, "xTimeTo");
    edit(xPatient, "xPatient");
    picker(btnDateFrom, "btnDateFrom");
    picker(btnDateTo, "btnDateTo");
    picker(btnPatient2, "btnPatient2");
    QWidget *resPanel = pair("pnResNo", xResFrom, xResTo);
    QWidget *datePanel = pair("pnDate", xDateFrom, xDateTo, btnDateFrom, btnDateTo);
    QWidget *timePanel = pair("pnTime", xTimeFrom, xTimeTo);
    cbResNo->setControl(resPanel);
    cbDate->setControl(datePanel);
    cbTime->setControl(timePanel);
    cbClinic2 = new TqalLookupCombo(page);
    cbClinic2->setObjectName(QStringLiteral("cbClinic2"));
    cbDoctor2 = new TqalLookupCombo(page);
    cbDoctor2->setObjectName(QStringLiteral("cbDoctor2"));
    const auto label = [&](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(page, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    form->addWidget(cbResNo, 0, 0);
    form->addWidget(resPanel, 0, 1);
    form->addWidget(cbDate, 1, 0);
    form->addWidget(datePanel, 1, 1);
    form->addWidget(cbTime, 2, 0);
    form->addWidget(timePanel, 2, 1);
    form->addWidget(label("lbClinic2", "Clinic", "العيادة"), 0, 2);
    form->addWidget(cbClinic2, 0, 3);
    form->addWidget(label("lbDoctor2", "Physician", "الطبيب"), 1, 2);
    form->addWidget(cbDoctor2, 1, 3);
    form->addWidget(label("lbPatient2", "Patient", "المريض"), 2, 2);
    auto *patient = new QHBoxLayout;
    patient->addWidget(xPatient, 1);
    patient->addWidget(btnPatient2);
    form->addLayout(patient, 2, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    layout->addLayout(form);
    connect(btnDateFrom, &TvelSpeedButton::Click, this, [this] {
        if (const int d = PickDateFrom(SetupData.UseHijri, TodayIntDate()))
            RunGuarded([this, d] { SearchPickDate(true, d); });
    });
    connect(btnDateTo, &TvelSpeedButton::Click, this, [this] {
        if (const int d = PickDateFrom(SetupData.UseHijri, TodayIntDate()))
            RunGuarded([this, d] { SearchPickDate(false, d); });
    });
    connect(btnPatient2, &TvelSpeedButton::Click, this, [this] {
        const Currency chosen = SelectPatient();
        if (chosen > Currency())
            RunGuarded([this, chosen] { SearchPickPatient(chosen.units()); });
    });
    connect(xPatient, &QLineEdit::textEdited, this, [this] { m_searchPatient = 0; });
    xPatient->setText(QStringLiteral("0"));

    G2 = new TqalDBGrid(page);
    G2->setObjectName(QStringLiteral("G2"));
    buildSearchGrid();
    layout->addWidget(G2, 1);
    return page;
}

void TResByDay::buildSearchGrid()
{
    AddReadOnlyColumns(*G2, {
                                {"Booking_Id", "Booking_Id", "Res. no", "رقم الحجز", 100},
                                {"Trans_date", "Trans_date", "Date", "التاريخ", 100},
                                {"Transtime", "Transtime", "Time", "الوقت", 100},
                                {"DoctorNameA", "DoctorNameE", "Physician", "الطبيب", 100},
                                {"ClinicA", "ClinicE", "Clinic", "العيادة", 100},
                                {"Cust_name", "Cust_name_e", "Patient", "المريض", 100},
                                {"StatusA", "StatusE", "Status", "الحالة", 100},
                                {"Phone", "Phone", "Phone", "الهاتف", 100},
                                {"FileTypeA", "FileTypeE", "File", "الملف", 100},
                            });
    G2->SetDataSource(&m_ds2);
}

void TResByDay::addFields()
{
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
    db_.Add<StringField>(QStringLiteral("TransTimeStr"), 8).SetFieldKind(FieldKind::Calculated);
    db_.Add<IntegerField>(QStringLiteral("RecNo")).SetFieldKind(FieldKind::Calculated);
}

void TResByDay::hookEvents()
{
    db_.BeforeInsert = [this](ClientDataSet &) {
        checkRight("Add");
        m_stored.reset();
    };
    db_.BeforeEdit = [this](ClientDataSet &) {
        checkRight("Edit");
        m_stored = currentRow();
    };
    db_.OnNewRecord = [this](ClientDataSet &) { newRecord(); };
    db_.BeforePost = [this](ClientDataSet &) { beforePost(); };
    db_.AfterPost = [this](ClientDataSet &set) {
        set.MergeChangeLog(); // the server holds it already
        afterPost();
    };
    db_.AfterCancel = [this](ClientDataSet &) {
        m_stored.reset();
        syncTimePicker();
    };
    db_.BeforeDelete = [this](ClientDataSet &) { beforeDelete(); };
    db_.AfterDelete = [](ClientDataSet &set) { set.MergeChangeLog(); };
    db_.AfterOpen = [this](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("Trans_time")).SetDisplayFormat(QStringLiteral("00:00"));
        set.FieldByName(QStringLiteral("Doctor_id")).OnChange = [this](Field &) { doctorChanged(); };
    };
    db_.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("TransTimeStr"))
            .SetAsString(IntTimeToText(set.FieldByName(QStringLiteral("Trans_time")).AsInteger(), SettingsCalendar()));
        set.FieldByName(QStringLiteral("RecNo")).SetAsInteger(std::max(set.RecNo(), 1));
    };
    m_ds.OnDataChange = [this](DataSource &, Field *changed) {
        if (!changed) {
            syncTimePicker();
            updateInvoiceButton();
        } else if (changed->FieldName() == QLatin1String("Cust_id")) {
            xCustName->dataLink().Reset();
        }
    };
}

bool TResByDay::Open()
{
    try {
        Fx->Loaded();
        const bool arabic = Vel::AppRightToLeft();
        m_calendar = ReservationCalendar(SetupData.UseHijri, TodayIntDate(SettingsCalendar(), Now().date()),
                                         SetupData.iHijriAdjust);
        {
            const QSignalBlocker block(rbHijri);
            rbHijri->setChecked(SetupData.UseHijri);
            rbGregorian->setChecked(!SetupData.UseHijri);
        }
        showCalendar();
        xCustName->setDataField(arabic ? QStringLiteral("Cust_nameA") : QStringLiteral("Cust_name_e"));
        TimePicker->setDisplayFormat(SetupData.TimeAM_PM ? QStringLiteral("hh:mm AP") : QStringLiteral("HH:mm"));
        FillComboFromProvider(*cbDoctor2, QStringLiteral("Select Doctor_id,Name_a,Name_e From Doctors"),
                              QStringLiteral("Doctor_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
        FillComboFromProvider(*cbClinic2, QStringLiteral("Select LClinic.Item_id,Name_a,Name_e From LClinic "),
                              QStringLiteral("Item_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
        FillDropListFromProvider(*cbDoctor,
                                 QStringLiteral("Select Doctor_id,name_a As NameA,name_e As NameE  From  Doctors"),
                                 QStringLiteral("Doctor_id"), QStringLiteral("NameE"), QStringLiteral("NameA"));
        FillDropListFromProvider(*cbClinic,
                                 QStringLiteral("Select Item_id,name_a As NameA,name_e As NameE  From  LClinic"),
                                 QStringLiteral("Item_id"), QStringLiteral("NameE"), QStringLiteral("NameA"));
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

bool TResByDay::LoadDay()
{
    try {
        ClientDataSet *set = &qDoctors_;
        OpenRemoteDataSet(set, QStringLiteral("Reservations_Daydoctor"),
                          QStringLiteral("Select Doctor_id, Name_a, Name_e From Doctors;"));
        set = &qCust_;
        OpenRemoteDataSet(set, QStringLiteral("Reservations_DayCust"),
                          QStringLiteral("Select Customers.Cust_id, Customers.Cust_name, Customers.Cust_name_e, "
                                         "Customers.File_type, Customers.File_id, Customers.Phone, "
                                         "FileTypes.Name_a As FileNameA, FileTypes.Name_e As FileNameE "
                                         "From Customers Inner Join FileTypes On Customers.File_type = FileTypes.Item_id"));
        set = &qStatus_;
        OpenRemoteDataSet(set, QStringLiteral("Reservations_DayStatus"), QStringLiteral("Select * From StatusTypes;"));
        QString sql = QStringLiteral("Select * From Reservations Where Trans_date = ") + QString::number(m_calendar.Day());
        if (m_doctorId > 0)
            sql += QStringLiteral(" and (Doctor_ID=") + QString::number(m_doctorId) + u')';
        sql += QStringLiteral(" Order By Trans_time");
        set = &db_;
        OpenRemoteDataSet(set, provider, sql);
        if (!db_.Active())
            return false;
        LDate->setText(LongDateText(m_calendar.Day(), SetupData.iHijriAdjust, false, SettingsCalendar(),
                                    Vel::AppRightToLeft()));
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

void TResByDay::showCalendar()
{
    const int shown = m_calendar.ShownDay();
    int year = 0, month = 0, day = 0;
    Vel::SplitIntDate(shown, year, month, day);
    const auto show = [](TvelEdit *e, int value) {
        if (!e->hasFocus() || e->text().toInt() != value)
            e->setText(QString::number(value));
    };
    show(xYear, year);
    show(xMonth, month);
    show(xDay, day);
    tbCaption->setText(IntDateToDashText(shown));
    const CalendarMonth layout = m_calendar.Month();
    for (int cell = 0; cell < CalendarMonth::Cells; ++cell) {
        TvelSpeedButton *b = W[size_t(cell)];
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
    if (cell < 0) {
        Shape1->hide();
        return;
    }
    const QRect r = W[size_t(cell)]->geometry();
    Shape1->setGeometry(r.adjusted(-2, -2, 2, 2));
    Shape1->show();
    Shape1->raise();
}

void TResByDay::ClickDay(int cell)
{
    const int d = m_calendar.Month().cells[size_t(cell)];
    if (d == 0)
        return;
    m_calendar.PickDay(d);
    showCalendar();
    tbCaption->setFocus();
}

void TResByDay::DoubleClickDay(int cell)
{
    ClickDay(cell);
    LoadDay();
}

void TResByDay::SwitchCalendar(bool hijri)
{
    m_calendar.SetShowsHijri(hijri);
    showCalendar();
}

void TResByDay::StepMonths(int months)
{
    m_calendar.StepMonths(months);
    showCalendar();
}

void TResByDay::StepYears(int years)
{
    m_calendar.StepYears(years);
    showCalendar();
}

bool TResByDay::checkRight(const char *action)
{
    if (!HasPermission(screenKey, QString::fromLatin1(action)))
        ShowErrorAbort(Fx->GetBiString(MsgNoPermission));
    return true;
}

void TResByDay::refuse(ReservationRefusal refusal, QWidget *focus)
{
    ShowErrorAbort(ReservationChecks::Message(refusal, Vel::AppRightToLeft()), focus ? focus : G);
}

ReservationRow TResByDay::rowOf(const ClientDataSet &set)
{
    const auto i = [&set](const char *name) { return set.FieldByName(field(name)).AsInteger(); };
    ReservationRow r;
    r.bookingId = set.FieldByName(QStringLiteral("Booking_Id")).AsCurrency().units();
    r.clinicId = i("Clinic_id");
    r.doctorId = i("Doctor_id");
    r.transDate = i("Trans_date");
    r.transTime = i("Trans_time");
    r.custId = set.FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
    r.statusId = i("Status_id");
    if (Field *adjust = set.FindField(QStringLiteral("iAdjust")))
        r.iAdjust = adjust->AsInteger();
    return r;
}

ReservationRow TResByDay::currentRow() const
{
    return rowOf(db_);
}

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
    db_.FieldByName(QStringLiteral("Trans_date")).SetAsInteger(m_calendar.Day());
    db_.FieldByName(QStringLiteral("Trans_time")).SetAsInteger(Vel::QTimeToIntTime(now.time()));
    db_.FieldByName(QStringLiteral("Status_id")).SetAsInteger(1);
    db_.FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(0);
    db_.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(0);
    db_.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency());
    db_.FieldByName(QStringLiteral("iAdjust")).SetAsInteger(SetupData.iHijriAdjust);
    syncTimePicker();
}

void TResByDay::doctorChanged()
{
    if (db_.State() != DataSetState::Edit && db_.State() != DataSetState::Insert)
        return;
    const ReservationRow row = currentRow();
    if (row.doctorId < 1)
        return;
    const int clinic = GetDutyClinic(row.doctorId, row.transDate, row.iAdjust, row.transTime);
    if (clinic > 0)
        db_.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(clinic);
}

void TResByDay::SetTime(int intTime)
{
    startEditing();
    if (db_.State() == DataSetState::Edit || db_.State() == DataSetState::Insert)
        db_.FieldByName(QStringLiteral("Trans_time")).SetAsInteger(intTime);
}

void TResByDay::syncTimePicker()
{
    if (!db_.Active() || db_.IsEmpty())
        return;
    const int t = db_.FieldByName(QStringLiteral("Trans_time")).AsInteger();
    const QSignalBlocker block(TimePicker);
    m_syncingTime = true;
    TimePicker->setTime(QTime(std::clamp(t / 100, 0, 23), std::clamp(t % 100, 0, 59)));
    m_syncingTime = false;
}

void TResByDay::SetPatient(qint64 custId)
{
    ClientDataSet *set = &qCust_;
    OpenRemoteDataSet(set, QStringLiteral("Reservations_DayCust"),
                      QStringLiteral("Select Customers.Cust_id, Customers.Cust_name, Customers.Cust_name_e, "
                                     "Customers.File_type, Customers.File_id, Customers.Phone, "
                                     "FileTypes.Name_a As FileNameA, FileTypes.Name_e As FileNameE "
                                     "From Customers Inner Join FileTypes On Customers.File_type = FileTypes.Item_id"));
    startEditing();
    db_.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency::fromUnits(custId));
}

void TResByDay::PickPatient()
{
    const Currency chosen = SelectPatient();
    if (chosen > Currency())
        SetPatient(chosen.units());
}

void TResByDay::beforePost()
{
    const ReservationRow row = currentRow();
    if (db_.State() == DataSetState::Insert)
        m_stored.reset();
    const ReservationLookups lookups{
        [](int doctor) {
            return RemoteDCount(QStringLiteral("Doctors"), QStringLiteral("Doctor_id = ") + QString::number(doctor)) > 0;
        },
        [](qint64 cust) {
            return RemoteDCount(QStringLiteral("Customers"), QStringLiteral("Cust_id = ") + QString::number(cust)) > 0;
        },
        [](int doctor, int date, int time) {
            return RemoteDCount(QStringLiteral("Reservations"),
                                QStringLiteral("(Doctor_id = %1) and (Trans_date = %2) and (Trans_time = %3)")
                                    .arg(doctor)
                                    .arg(date)
                                    .arg(time))
                   > 0;
        },
    };
    const ReservationRefusal refusal = ReservationChecks::Check(row, m_stored, lookups, Now(), SettingsCalendar());
    switch (refusal) {
    case ReservationRefusal::None: break;
    case ReservationRefusal::Physician: refuse(refusal, cbDoctor);
    case ReservationRefusal::Patient: refuse(refusal, btnPatient);
    case ReservationRefusal::Time: refuse(refusal, TimePicker);
    default: refuse(refusal);
    }
    ReservationAnswer answer;
    try {
        answer = ReservationCalls::Save(ReservationSaveRequest{row, m_stored});
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    if (!answer.ok())
        ShowErrorAbort(ReservationAnswerText(answer, Vel::AppRightToLeft()), G);
    db_.FieldByName(QStringLiteral("Booking_Id")).SetAsCurrency(Currency::fromUnits(answer.bookingId));
}

void TResByDay::afterPost()
{
    m_stored.reset();
    updateInvoiceButton();
    SendReservationSMS();
}

void TResByDay::beforeDelete()
{
    checkRight("Delete");
    if (!Sure(Fx->GetBiString(MsgDeleteQuestion), false))
        throw SilentAbort();
    ReservationAnswer answer;
    try {
        answer = ReservationCalls::Delete(currentRow());
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    if (!answer.ok())
        ShowErrorAbort(ReservationAnswerText(answer, Vel::AppRightToLeft()), G);
}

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
    for (TvelSpeedButton *b : {btnSearch, btnDelete2, btnClear, btnToInvoice2, btnPrint2, btnEdit2})
        b->setEnabled(!day);
    updateInvoiceButton();
}

bool TResByDay::convert(const ReservationRow &row)
{
    ReservationAnswer answer;
    try {
        answer = ReservationCalls::Convert(row);
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    if (!answer.ok())
        ShowErrorAbort(ReservationAnswerText(answer, Vel::AppRightToLeft()));
    return answer.changed == 1;
}

void TResByDay::openInvoice(const ReservationRow &row)
{
    const QString command = QStringLiteral("ShowEditNormalInvoice");
    if (CommandRegistered(command))
        RunCommand(command, QStringLiteral("0|%1|%2").arg(row.doctorId).arg(row.custId));
}

void TResByDay::ToInvoice()
{
    if (!db_.Active() || db_.IsEmpty())
        return;
    checkRight("Edit");
    if (!Sure(Fx->GetBiString(MsgConvertQuestion), false))
        return;
    const ReservationRow row = currentRow();
    if (row.statusId == 1 && convert(row)) {
        openInvoice(row);
        SendReservationSMS();
    }
    btnToInvoice->setEnabled(false);
    LoadDay();
    db_.Locate(QStringLiteral("Clinic_id;Doctor_id;Trans_time"), QVariantList{row.clinicId, row.doctorId, row.transTime});
}

void TResByDay::PrintDay()
{
    const int day = m_calendar.Day();
    PrintRep423(ReservationSearch::DayWhere(day),
                LongDateText(day, SetupData.iHijriAdjust, false, SettingsCalendar(), Vel::AppRightToLeft()));
}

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
    AppendLog(notice->logLine);
    ShowWebURL(notice->address);
}

ReservationSearchInput TResByDay::SearchInput() const
{
    ReservationSearchInput in;
    in.recordNo = cbResNo->Checked();
    in.recordFrom = xResFrom->text();
    in.recordTo = xResTo->text();
    in.date = cbDate->Checked();
    in.dateFrom = m_searchDateFrom;
    in.dateTo = m_searchDateTo;
    in.dateFromText = xDateFrom->text();
    in.dateToText = xDateTo->text();
    in.timeRange = cbTime->Checked();
    in.timeFrom = xTimeFrom->text();
    in.timeTo = xTimeTo->text();
    in.clinicId = cbClinic2->DataIsBlank() ? -1 : cbClinic2->Data().toInt();
    in.doctorId = cbDoctor2->DataIsBlank() ? -1 : cbDoctor2->Data().toInt();
    in.pickedPatient = m_searchPatient;
    in.typedName = xPatient->text();
    return in;
}

void TResByDay::Search()
{
    const ReservationSearchText text = ReservationSearch::Build(SearchInput(), Vel::AppRightToLeft());
    if (text.empty())
        ShowErrorAbort(Fx->GetBiString(MsgEmptySearch));
    ClientDataSet *set = &db2;
    OpenRemoteDataSet(set, QStringLiteral("Reservations_Daydb2"), ReservationSearch::SearchSql(text.where));
    if (!db2.Active()) {
        LCount->setText(QString());
        return;
    }
    const int columns = G2->ColumnCount();
    if (columns > 0)
        for (int i = 0; i < columns; ++i)
            G2->Columns(i).SetWidth(std::max(G2->viewport()->width() / columns, 40));
    G2->ColumnsChanged();
    LCount->setText(QString::number(db2.RecordCount()));
}

void TResByDay::SearchClear()
{
    db2.Close();
    LCount->setText(QString());
    cbTime->setChecked(false);
    cbDate->setChecked(false);
    xTimeFrom->clear();
    xTimeTo->clear();
    xDateFrom->clear();
    xDateTo->clear();
    m_searchDateFrom = m_searchDateTo = 0;
    cbClinic2->setData(QStringLiteral("-1"));
    cbDoctor2->setData(QStringLiteral("-1"));
    m_searchPatient = 0;
    xPatient->setText(QStringLiteral("0"));
}

void TResByDay::SearchDelete()
{
    if (!db2.Active() || db2.IsEmpty())
        return;
    checkRight("Delete");
    if (!Sure(Fx->GetBiString(MsgDeleteQuestion), false))
        return;
    try {
        ReservationCalls::Delete(rowOf(db2));
    } catch (const RemoteCallError &) {
        // the search below shows what is there
    }
    Search();
}

void TResByDay::SearchToInvoice()
{
    if (!db2.Active() || db2.IsEmpty())
        return;
    checkRight("Edit");
    if (!Sure(Fx->GetBiString(MsgConvertQuestion), false))
        return;
    const ReservationRow row = rowOf(db2);
    if (row.statusId == 1 && convert(row))
        openInvoice(row);
    Search();
}

void TResByDay::SearchPrint()
{
    const ReservationSearchText text = ReservationSearch::Build(SearchInput(), Vel::AppRightToLeft());
    if (text.empty())
        ShowErrorAbort(Fx->GetBiString(MsgEmptySearch));
    PrintRep423(text.where, text.title);
}

void TResByDay::SearchPickPatient(qint64 custId)
{
    m_searchPatient = custId;
    xPatient->setText(RemoteDLookup(QStringLiteral("Customers"),
                                    Vel::AppRightToLeft() ? QStringLiteral("Cust_name") : QStringLiteral("Cust_name_e"),
                                    QStringLiteral("Cust_id = ") + QString::number(custId))
                          .toString());
}

void TResByDay::SearchPickDate(bool from, int intDate)
{
    int year = 0, month = 0, day = 0;
    Vel::SplitIntDate(intDate, year, month, day);
    const QString text = Vel::AppRightToLeft()
                             ? QStringLiteral("%1/%2/%3").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'))
                             : IntDateToSlashText(intDate);
    (from ? m_searchDateFrom : m_searchDateTo) = intDate;
    (from ? xDateFrom : xDateTo)->setText(text);
}

namespace {

void openReservations(int doctorId)
{
    if (!CheckOpen(screenKey))
        return;
    OpenSingleScreen(QStringLiteral("ResByDay"), [doctorId]() -> QWidget * {
        auto *form = new TResByDay(doctorId);
        if (!form->Open()) {
            delete form;
            return nullptr;
        }
        return form;
    });
}

} // namespace

void ShowReservationsDay()
{
    openReservations(0);
}

void ShowReservationsDayForDoctor(int doctorId)
{
    openReservations(doctorId);
}
