// The follow-up of periodic procedures.
#include "client/billing/FollowUp_PeriodicProcs.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/SettingsCalendar.h"
#include "client/core/ScreenHost.h"
#include "client/patients/Cust_Select.h"
#include "client/patients/PatientLists.h"
#include "client/services/CustomerLookups.h"
#include "client/services/MoneyServiceClient.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/billing/PeriodicSessions.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/NumberFormat.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>

using finance::MoneyRefusal;

namespace {

// Serves both as the name the permissions are checked under and as the screen key sent with a
// completed session, so the two must stay the same text.
const QString screenKey = QStringLiteral("FollowUp_PeriodicProcs");
const QString providerLines = QStringLiteral("FollowUp_PeriodicProcsdb2");
const QString providerSessions = QStringLiteral("FollowUp_PeriodicProcsdb3");
const QString providerProcs = QStringLiteral("FollowUp_PeriodicProcseProcs");

enum Message {
    MsgNameColumn = 136, // the patient's name column of the interface language
    MsgEndCourse = 137, // the question before a course is ended
};

// Built once on first use. Each entry has the Arabic text first and the English second, the
// reverse of the order label takes its captions in.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {MsgNameColumn, QStringLiteral("Cust_name"), QStringLiteral("Cust_name_e")},
        {MsgEndCourse, QStringLiteral("سيتم إلغاء الجلسات المتبقية من هذا الإجراء ولا يمكن التراجع عن ذلك."),
         QStringLiteral("The remaining sessions of this procedure will be cancelled. This cannot be undone.")},
    };
    return table;
}

TvelLabel *label(QWidget *parent, const char *name, const char *english, const char *arabicText)
{
    auto *l = Captioned<TvelLabel>(parent, QString::fromLatin1(name), QString::fromUtf8(english),
                                   QString::fromUtf8(arabicText));
    // Maximum keeps a caption at its natural width, so the spare room of a row goes to the fields
    // and grids beside it.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return l;
}

} // namespace

// Builds the screen and wires its events, but reads no data; Open does the first load. From then
// on a change of filter goes through Find, which loads the lines, and lineScrolled, which loads
// the sessions of the current line and sets the buttons. A positive doctorFlag limits the list to
// the current user's doctor.
TFollowUpPeriodicProcs::TFollowUpPeriodicProcs(int doctorFlag, QWidget *parent)
    : QWidget(parent), m_doctorFlag(doctorFlag), m_ds2(&m_db2), m_ds3(&m_db3)
{
    setObjectName(QStringLiteral("FollowUpPeriodicProcs"));
    // Closing the form deletes it, so no one may keep a pointer to it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("Follow Up Periodic Procs"));
    Fx->setCaption_a(QStringLiteral("متابعة الإجراءات الدورية"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    buildFilters(layout);
    buildLines(layout);
    buildSessions(layout);
    // The calculated fields and their handlers have to be in place before Open opens the sets for
    // the first time.
    addCalculatedFields();

    // Rows passed while the set is being opened are ignored, otherwise each could start its own
    // session query. Find calls lineScrolled itself once the load is over.
    m_db2.AfterScroll = [this](ClientDataSet &) {
        if (!m_loading)
            RunGuarded([this] { lineScrolled(); });
    };
    // Coming back to the screen runs the search again, which picks up what was changed in the
    // invoice or voucher meanwhile. The Active test keeps this from running before Open has loaded
    // the list.
    Fx->setOnActivate([this](QObject *) {
        // Errors of a load on activation are not shown.
        if (!m_loading && m_db2.Active())
            RunGuarded([this] {
                // Only a failed remote call is swallowed here; other exceptions still reach
                // RunGuarded.
                try {
                    Find();
                } catch (const RemoteCallError &) {
                }
            });
    });
    Fx->Loaded();
    setMinimumSize(900, 560);
    resize(1040, 640);
}

TFollowUpPeriodicProcs::~TFollowUpPeriodicProcs()
{
    // The data sources and sets are members and are destroyed before the child grids, which
    // QWidget deletes last. Detaching first keeps the grids from touching a destroyed source.
    G->SetDataSource(nullptr);
    G2->SetDataSource(nullptr);
}

// ---------------------------------------------------------------- building

void TFollowUpPeriodicProcs::buildFilters(QBoxLayout *layout)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("FilterPanel"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    Cust_name = new TvelEditButton(panel);
    Cust_name->setObjectName(QStringLiteral("Cust_name"));
    connect(Cust_name, &TvelEditButton::OnButtonClick, this, [this] { RunGuarded([this] { PickPatient(); }); });
    // A typed name is a name filter of its own: the picked patient goes.
    connect(Cust_name, &QLineEdit::textEdited, this, [this] { m_custId = 0; });
    BillID = new TvelEdit(panel);
    BillID->setObjectName(QStringLiteral("BillID"));
    BillID->setDataEntry(TxDataEntry::DeFloat);
    FollowUpDate = new TvelEditButton(panel);
    FollowUpDate->setObjectName(QStringLiteral("FollowUpDate"));
    // Typing is blocked so that the shown text and m_billDate change together, through
    // SetPickedDate, Open or Clear.
    FollowUpDate->setReadOnly(true);
    connect(FollowUpDate, &TvelEditButton::OnButtonClick, this, [this] { RunGuarded([this] { PickDate(); }); });

    btnFind = NewBarButton(this, "btnFind", "Find", "بحث", {}, [this] { Find(); });
    btnEmpty = NewBarButton(this, "btnEmpty", "Clear", "مسح", QKeyCombination(Qt::ControlModifier, Qt::Key_R),
                            [this] { Clear(); });
    btnExit = NewBarButton(this, "btnExit", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });

    grid->addWidget(label(panel, "lbCust_name", "Patient name", "اسم المريض"), 0, 0);
    grid->addWidget(Cust_name, 0, 1);
    grid->addWidget(label(panel, "lbBillID", "Bill number", "رقم الفاتورة"), 0, 2);
    grid->addWidget(BillID, 0, 3);
    grid->addWidget(label(panel, "lbFollowUpDate", "Bill date", "تاريخ الفاتورة"), 0, 4);
    grid->addWidget(FollowUpDate, 0, 5);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnFind);
    bar->addWidget(btnEmpty);
    bar->addWidget(btnExit);
    grid->addLayout(bar, 0, 6);
    layout->addWidget(panel);
}

void TFollowUpPeriodicProcs::buildLines(QBoxLayout *layout)
{
    layout->addWidget(label(this, "lbServices", "Services", "الخدمات"));
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    // Each entry starts with two field names, which differ where the data has a name in both
    // languages, such as DoctorNameA and DoctorNameE. StatusName, BillDate, ProcNamea and
    // ProcNameE are not read from the query but filled by OnCalcFields.
    AddReadOnlyColumns(*G, {
                               {"Bill_id", "Bill_id", "Bill ID", "رقم الفاتورة", 60},
                               {"BillDate", "BillDate", "Bill Date", "تاريخ الفاتورة", 85},
                               {"DoctorNameA", "DoctorNameE", "Doctor", "الطبيب", 120},
                               {"File_id", "File_id", "File ID", "رقم الملف", 60},
                               {"CustNameA", "CustNameE", "Patient", "المريض", 150},
                               {"ProcNamea", "ProcNameE", "Proc", "الإجراء", 150},
                               {"Unit_price", "Unit_price", "Unit price", "سعر الوحدة", 70},
                               {"StatusName", "StatusName", "Status", "الحالة", 70},
                               {"Qty", "Qty", "Qty", "الكمية", 40},
                               {"Completed_Num", "Completed_Num", "Completed", "المنفذ", 65},
                               {"Amount", "Amount", "Amount", "المدفوع", 70},
                               {"Due", "Due", "Due", "المستحق", 70},
                           });
    G->SetDataSource(&m_ds2);
    // These buttons are enabled and disabled for the current line by updateButtons, while the
    // methods behind them check their conditions again.
    btnCancelRemainProcs =
        NewBarButton(this, "btnCancelRemainProcs", "Cancel", "إلغاء", {}, [this] { CancelRemainProcs(); });
    btnOpenBill = NewBarButton(this, "btnOpenBill", "Open Bill", "فتح الفاتورة", {}, [this] { OpenBill(); });
    btnCollect =
        NewBarButton(this, "btnCollect", "Collect", "تحصيل", QKeyCombination(Qt::Key_F8), [this] { Collect(); });
    auto *row = new QHBoxLayout;
    row->addWidget(G, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnCancelRemainProcs);
    buttons->addWidget(btnOpenBill);
    buttons->addWidget(btnCollect);
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row, 3);
}

void TFollowUpPeriodicProcs::buildSessions(QBoxLayout *layout)
{
    auto *title = new QHBoxLayout;
    title->addWidget(label(this, "lbProcHistory", "Proc history", "سجل الإجراء"));
    ServiceName = new TvelLabel(this);
    ServiceName->setObjectName(QStringLiteral("ServiceName"));
    title->addWidget(ServiceName, 1);
    cbShowCompleted =
        Captioned<TvelCheckBox>(this, QStringLiteral("cbShowCompleted"), QStringLiteral("Show Completed procedure"),
                                QStringLiteral("إظهار الجلسات المنفذة"));
    // A click reloads; setting the box from code does not.
    connect(cbShowCompleted, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    title->addWidget(cbShowCompleted);
    layout->addLayout(title);

    G2 = new TqalDBGrid(this);
    G2->setObjectName(QStringLiteral("G2"));
    // The planned day and the day of completion stand in separate columns here, where the invoice
    // editor's panel shows one date. Showed_date is therefore left empty for a session not
    // completed.
    AddReadOnlyColumns(*G2, {
                                {"Row_id", "Row_id", "#", "#", 40},
                                {"Bill_date", "Bill_date", "Estimated Date", "التاريخ المتوقع", 110},
                                {"Showed_date", "Showed_date", "Actual Date", "التاريخ الفعلي", 110},
                                {"StatusName", "StatusName", "Status", "الحالة", 90},
                            });
    G2->SetDataSource(&m_ds3);
    btnCompleteProc = NewBarButton(this, "btnCompleteProc", "Completed", "تمت", {}, [this] { CompleteSession(); });
    auto *row = new QHBoxLayout;
    row->addWidget(G2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnCompleteProc);
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row, 2);
}

// Sets up both sets: the lines get their status, date and procedure names, the sessions their
// actual date and status text. The handlers find columns by name, so the queries must keep
// supplying Bill_date, Proc_id, IsCompleted, Status, Date_Act and BillAdjust.
void TFollowUpPeriodicProcs::addCalculatedFields()
{
    for (const char *name : {"StatusName", "BillDate", "ProcNamea", "ProcNameE"})
        m_db2.Add<StringField>(QString::fromLatin1(name), 100).SetFieldKind(FieldKind::Calculated);
    m_db2.OnCalcFields = [this](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("StatusName"))
            .SetAsString(billing::LineStatusText(set.FieldByName(QStringLiteral("IsCompleted")).AsBoolean(),
                                                 Vel::AppRightToLeft()));
        set.FieldByName(QStringLiteral("BillDate"))
            .SetAsString(IntDateToSlashText(set.FieldByName(QStringLiteral("Bill_date")).AsInteger()));
        // Looks the names up in the map filled by loadProcNames instead of querying for each row.
        // An unknown Proc_id gives a pair of empty strings, so the procedure is shown blank.
        const auto proc = m_procNames.value(set.FieldByName(QStringLiteral("Proc_id")).AsInteger());
        set.FieldByName(QStringLiteral("ProcNamea")).SetAsString(proc.first);
        // A procedure without an English name shows its Name_a text in the English column too.
        set.FieldByName(QStringLiteral("ProcNameE")).SetAsString(proc.second.isEmpty() ? proc.first : proc.second);
    };
    // Applied on each open, since the money columns come with the result of the query.
    m_db2.AfterOpen = [](ClientDataSet &set) {
        for (const char *money : {"Unit_price", "Amount", "Due"})
            set.FieldByName(QString::fromLatin1(money)).SetDisplayFormat(NumberFormat::MoneyPicture());
    };
    for (const char *name : {"Showed_date", "StatusName"})
        m_db3.Add<StringField>(QString::fromLatin1(name), 30).SetFieldKind(FieldKind::Calculated);
    m_db3.OnCalcFields = [](ClientDataSet &set) {
        const int status = set.FieldByName(QStringLiteral("Status")).AsInteger();
        const int actual = set.FieldByName(QStringLiteral("Date_Act")).AsInteger();
        // Needs both the completed status and a real day: a completed session whose Date_Act is 0
        // shows nothing rather than a date made from zero.
        set.FieldByName(QStringLiteral("Showed_date"))
            .SetAsString(
                status == billing::SessionCompleted && actual > 0 ? IntDateToSlashText(billing::ShownSessionDay(
                    actual, set.FieldByName(QStringLiteral("BillAdjust")).AsInteger(), SetupData.iHijriAdjust))
                                                                  : QString());
        // The status text is worked out from the planned day and today's date, not from Date_Act.
        set.FieldByName(QStringLiteral("StatusName"))
            .SetAsString(billing::SessionShownText(
                billing::SessionShownOf(status, set.FieldByName(QStringLiteral("Bill_date")).AsInteger(),
                                        set.FieldByName(QStringLiteral("BillAdjust")).AsInteger(), TodayIntDate(),
                                        SetupData.iHijriAdjust),
                Vel::AppRightToLeft()));
    };
}

// ---------------------------------------------------------------- loading

bool TFollowUpPeriodicProcs::Open()
{
    // A lines set that did not open is turned into a SilentAbort, which makes RunGuarded return
    // false. The caller uses that result to drop the form instead of showing it.
    return RunGuarded([this] {
        ColorFormGrids(this);
        Cust_name->clear();
        BillID->clear();
        FollowUpDate->clear();
        m_custId = 0;
        m_billDate = 0;
        // Must come before Find, because the calculated names and the ServiceName label are read
        // from this map.
        loadProcNames();
        Find();
        if (!m_db2.Active())
            throw SilentAbort();
    });
}

// Filled once per Open and reused by later searches. The map is emptied first, so if the set does
// not open the procedures show without names, while the list itself still works.
void TFollowUpPeriodicProcs::loadProcNames()
{
    m_procNames.clear();
    ClientDataSet ds;
    ClientDataSet *set = &ds;
    OpenRemoteDataSet(set, providerProcs, FollowUpServiceNamesSql());
    if (!ds.Active())
        return;
    for (ds.First(); !ds.Eof(); ds.Next())
        m_procNames.insert(
            ds.FieldByName(QStringLiteral("Proc_id")).AsInteger(),
            {ds.FieldByName(QStringLiteral("Name_a")).AsString(), ds.FieldByName(QStringLiteral("Name_e")).AsString()});
}

FollowUpFilter TFollowUpPeriodicProcs::Filter() const
{
    FollowUpFilter f;
    // The flag only says whether to limit the list; its value is not used as an id. A flag of 7
    // still gives the Doctor_id of the current user, and 0 gives doctor 0.
    f.doctorId = m_doctorFlag > 0 ? CurrentUser.Doctor_id : 0;
    f.billDate = m_billDate;
    f.adjust = SetupData.iHijriAdjust;
    f.billNumber = BillID->text();
    // Both the id and the name are passed on. After a pick both are set; after typing the id is 0
    // and the name alone remains.
    f.custId = m_custId;
    f.name = Cust_name->text();
    f.arabic = Vel::AppRightToLeft();
    return f;
}

// The one path by which the lines are loaded: for the button, the check box, activation, Clear and
// after each action. The current row is not kept, so a caller that wants it back must locate it
// afterwards.
void TFollowUpPeriodicProcs::Find()
{
    m_lastSql = FollowUpLinesSql(Filter());
    // Built before the load and kept in m_lastSql, so the text is there even if opening the set
    // fails.
    m_loading = true;
    try {
        ClientDataSet *set = &m_db2;
        OpenRemoteDataSet(set, providerLines, m_lastSql);
    } catch (...) {
        // Without this reset a single failed load would leave m_loading true, and both scrolling
        // and activation would be ignored from then on.
        m_loading = false;
        throw;
    }
    m_loading = false;
    if (m_db2.Active())
        m_db2.First();
    // Called outright because an empty result may cause no scroll event. The sessions and the
    // service name of the previous line are then cleared and the buttons brought up to date.
    lineScrolled();
}

// Resets the patient, bill and date filters, but leaves the check box and the doctor limit as they
// are. m_custId is set by hand because clear() does not emit textEdited, the signal that resets it
// on typing.
void TFollowUpPeriodicProcs::Clear()
{
    Cust_name->clear();
    BillID->clear();
    FollowUpDate->clear();
    m_custId = 0;
    m_billDate = 0;
    Find();
}

bool TFollowUpPeriodicProcs::hasLine() const
{
    return m_db2.Active() && !m_db2.IsEmpty();
}

// Without a line it gives 0, so callers may use it on a closed or empty list. A 0 can also be the
// stored value, so hasLine is the test for whether a line exists.
int TFollowUpPeriodicProcs::lineInt(const char *field) const
{
    return hasLine() ? m_db2.FieldByName(QString::fromLatin1(field)).AsInteger() : 0;
}

void TFollowUpPeriodicProcs::loadSessions()
{
    ClientDataSet *set = &m_db3;
    // Runs without a current line too, with zeros for type, bill and row, which replaces the
    // sessions of the line shown before.
    OpenRemoteDataSet(
        set, providerSessions,
        FollowUpSessionsSql(lineInt("Bill_type"), lineInt("Bill_id"), lineInt("Row_id"), cbShowCompleted->isChecked()));
}

void TFollowUpPeriodicProcs::lineScrolled()
{
    loadSessions();
    const auto proc = m_procNames.value(lineInt("Proc_id"));
    // Without a line the label is empty. Otherwise the right-to-left interface shows the first
    // name, and the other shows the second, or the first if the second is empty.
    ServiceName->setText(!hasLine()                                       ? QString()
                         : Vel::AppRightToLeft() || proc.second.isEmpty() ? proc.first
                                                                          : proc.second);
    updateButtons();
}

void TFollowUpPeriodicProcs::updateButtons()
{
    // IsCompleted and Due are read only behind hasLine; an empty list passes false and a zero
    // amount instead.
    const FollowUpButtons b = FollowUpButtonsOf(
        hasLine(), lineInt("Bill_type"), hasLine() && m_db2.FieldByName(QStringLiteral("IsCompleted")).AsBoolean(),
        hasLine() ? m_db2.FieldByName(QStringLiteral("Due")).AsCurrency() : Currency());
    btnCancelRemainProcs->setEnabled(b.cancel);
    // The rule for the line and the presence of the command must both hold, so the button stays
    // grey where the screen it opens is not registered.
    btnOpenBill->setEnabled(b.openBill && CommandRegistered(QStringLiteral("ShowEditNormalPeriodicProcs")));
    btnCollect->setEnabled(b.collect && CommandRegistered(QStringLiteral("ShowVoucherCollect")));
}

// ---------------------------------------------------------------- filters

void TFollowUpPeriodicProcs::SetPickedPatient(qint64 custId, const QString &name)
{
    // The order is harmless: setText does not emit textEdited, so the handler that zeroes m_custId
    // on typing does not run and the id stays with its name.
    m_custId = custId;
    Cust_name->setText(name);
}

// Zero or less means no date and empties the field. The number kept in m_billDate is what the
// filter uses; the text is for display.
void TFollowUpPeriodicProcs::SetPickedDate(int date)
{
    m_billDate = date;
    FollowUpDate->setText(date > 0 ? IntDateToSlashText(date) : QString());
}

void TFollowUpPeriodicProcs::PickPatient()
{
    const Currency picked = SelectPatient();
    // Zero means that no patient was chosen, and the filter stays as it was.
    if (picked.isZero())
        return;
    CustInfoRec cust;
    GetCustomerInfo(cust, 0, picked);
    // The id arrives as a Currency, which holds a scaled whole number. Dividing the raw value by
    // the scale gives the id back: 57 is held as 57 times Scale and returns as 57.
    SetPickedPatient(picked.raw() / Currency::Scale,
                     Vel::AppRightToLeft() || cust.Cust_name_e.isEmpty() ? cust.Cust_name : cust.Cust_name_e);
}

void TFollowUpPeriodicProcs::PickDate()
{
    // A picker closed without a date gives 0, which keeps the date filter already set. Neither
    // picker starts a search; the user does that with Find.
    if (const int picked = PickDateToday(SetupData.UseHijri))
        SetPickedDate(picked);
}

// ---------------------------------------------------------------- actions

void TFollowUpPeriodicProcs::CompleteSession()
{
    // Quietly does nothing unless the line is open and its current session is planned. The checks
    // run from line to list to session, so that no field is read from an empty set.
    if (!hasLine() || m_db2.FieldByName(QStringLiteral("IsCompleted")).AsBoolean() || !m_db3.Active() || m_db3.IsEmpty()
        || m_db3.FieldByName(QStringLiteral("Status")).AsInteger() != billing::SessionPlanned)
        return;
    // The four parts of the line's key and the session id are read before the call, because Find
    // reloads both lists and moves to the first line.
    const int type = lineInt("Bill_type"), bill = lineInt("Bill_id"), proc = lineInt("Proc_id"),
              row = lineInt("Row_id");
    const int session = m_db3.FieldByName(QStringLiteral("Row_id")).AsInteger();
    billing::SessionAnswer answer;
    try {
        // The leading :: calls the money service's function; without it the name would mean this
        // method.
        answer = ::CompleteSession(
            {type, bill, row, session, TodayIntDate(), NowIntTime(), screenKey, SetupData.iHijriAdjust});
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
    }
    if (!answer.ok()) {
        // Reloads before the message, since ShowErrorAbort ends the method and the list would
        // otherwise keep showing the state that was refused.
        Find();
        ShowErrorAbort(MoneyAnswerText(answer.refusal, answer.message, Vel::AppRightToLeft()));
    }
    // Find leaves the first line current, so the line is located again by its whole key, and then
    // the session within it. The order matters because the sessions list belongs to the current
    // line.
    Find();
    // A line that has just been completed has left the list.
    if (m_db2.Locate(QStringLiteral("Bill_type;Bill_id;Proc_id;Row_id"), QVariantList{type, bill, proc, row}))
        m_db3.Locate(QStringLiteral("Row_id"), session);
}

// Ends the course of a cash line that is not completed; lines of another bill type are passed over
// silently. The permission is checked before the question, so a user without it is not asked to
// confirm something that cannot be done.
void TFollowUpPeriodicProcs::CancelRemainProcs()
{
    if (!hasLine() || m_db2.FieldByName(QStringLiteral("IsCompleted")).AsBoolean()
        || lineInt("Bill_type") != billing::CashBill)
        return;
    if (!HasPermission(screenKey, u"Edit"))
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::NoPermission, Vel::AppRightToLeft()));
    if (!Sure(Fx->GetBiString(MsgEndCourse), false))
        return;
    // Kept apart from the lists, which the reload below replaces.
    const int bill = lineInt("Bill_id"), row = lineInt("Row_id");
    billing::SessionAnswer answer;
    try {
        // Sends the Qty as the list shows it, together with the key of the line.
        answer = EndCourse({billing::CashBill, bill, row, lineInt("Qty")});
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
    }
    // Runs whether the service agreed or refused, so the message for a refusal appears over the
    // current state.
    Find();
    if (!answer.ok())
        ShowErrorAbort(MoneyAnswerText(answer.refusal, answer.message, Vel::AppRightToLeft()));
}

void TFollowUpPeriodicProcs::OpenBill()
{
    // Repeats what updateButtons tests, so a direct call without a line, for another bill type or
    // without the registered command does nothing.
    if (!hasLine() || lineInt("Bill_type") != billing::CashBill
        || !CommandRegistered(QStringLiteral("ShowEditNormalPeriodicProcs")))
        return;
    // The argument is bill, doctor and patient joined by bars: bill 120, doctor 4 and patient 57
    // give 120|4|57. The order is a contract with the command that splits it.
    RunCommand(QStringLiteral("ShowEditNormalPeriodicProcs"),
               QStringLiteral("%1|%2|%3")
                   .arg(lineInt("Bill_id"))
                   .arg(lineInt("Doctor_id"))
                   .arg(m_db2.FieldByName(QStringLiteral("Cust_ID")).AsCurrency().units()));
}

void TFollowUpPeriodicProcs::Collect()
{
    // Unlike OpenBill this is not limited to cash bills: what counts is an amount still due.
    if (!hasLine() || m_db2.FieldByName(QStringLiteral("Due")).AsCurrency().isZero()
        || !CommandRegistered(QStringLiteral("ShowVoucherCollect")))
        return;
    // Bill type 1 and bill 310 give 1|310|0|. The closing bar leaves an empty last part, which
    // belongs to the argument.
    RunCommand(QStringLiteral("ShowVoucherCollect"),
               QStringLiteral("%1|%2|0|").arg(lineInt("Bill_type")).arg(lineInt("Bill_id")));
}

// ---------------------------------------------------------------- open procedures

void ShowFollowUpPeriodicProcsForDoctor(int doctor)
{
    RunGuarded([doctor] {
        // Checked before the form is built, so a refusal leaves nothing to clean up.
        if (!HasPermission(screenKey, u"Open"))
            ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::NoPermission, Vel::AppRightToLeft()));
        auto *form = new TFollowUpPeriodicProcs(doctor);
        // The form has no parent yet and was never shown, so a failed Open must delete it here.
        // Once shown, it deletes itself on closing.
        if (!form->Open()) {
            delete form;
            return;
        }
        ShowInMainWindow(form);
    });
}

void ShowFollowUpPeriodicProcs()
{
    // 0 switches the doctor limit off: Filter then passes doctor 0 instead of the current user's.
    ShowFollowUpPeriodicProcsForDoctor(0);
}
