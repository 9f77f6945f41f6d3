// The front desk.
#include "client/billing/Front_Desk.h"

#include "client/billing/DayListMenus.h"
#include "client/billing/Front_DeskRules.h"
#include "client/core/Ask_For.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/finance/Daily_TransRules.h"
#include "client/patients/PatientLists.h"
#include "client/services/MoneyServiceClient.h"
#include "client/services/WaitingList.h"
#include "client/shared/CurrentAccount.h"
#include "client/shared/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/PopupUnder.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/core/VelText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString provider = QStringLiteral("Front_Desk");
const QString rowKey = QStringLiteral("Bill_type;Bill_id");

const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("عدد السجلات ="), QStringLiteral("Record count =")},
        {2, QStringLiteral("إجمالي التكلفة ="), QStringLiteral("Ttoal cost =")},
        {4, QStringLiteral("محاولة حذف الحركة:"), QStringLiteral("Attempt to delete transaction:")},
        {5, QStringLiteral("بحث بالاسم"), QStringLiteral("Search by name")},
        {6, QStringLiteral("اسم المريض"), QStringLiteral("Patient name")},
        {7, QStringLiteral("لا توجد سجلات مطابقة."), QStringLiteral("No matched records found.")},
        {9, QStringLiteral("بحث برقم الملف"), QStringLiteral("Search by file no.")},
        {10, QStringLiteral("رقم الملف"), QStringLiteral("File number")},
    };
    return table;
}

Currency currencyOf(Field &f)
{
    return f.AsCurrency();
}

} // namespace

TfrxontDesk::TfrxontDesk(QWidget *parent) : QWidget(parent), m_source(&m_db)
{
    setObjectName(QStringLiteral("FrontDesk"));
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("Front Desk"));
    Fx->setCaption_a(QStringLiteral("إستقبال المرضى"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    buildToolbar(layout);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    buildGrid();
    layout->addWidget(G, 1);
    LDate = new TvelLabel(this);
    LDate->setObjectName(QStringLiteral("LDate"));
    LCost = new TvelLabel(this);
    LCost->setObjectName(QStringLiteral("LCost"));
    LCount = new TvelLabel(this);
    LCount->setObjectName(QStringLiteral("LCount"));
    auto *footer = new QHBoxLayout;
    footer->addWidget(LDate, 1);
    footer->addWidget(LCost);
    footer->addWidget(LCount);
    layout->addLayout(footer);

    Field &time = m_db.Add<StringField>(QStringLiteral("BillTimeStr"), 8);
    time.SetFieldKind(FieldKind::Calculated);
    m_db.Add<CurrencyField>(QStringLiteral("debit")).SetFieldKind(FieldKind::Calculated);
    m_db.Add<CurrencyField>(QStringLiteral("credit")).SetFieldKind(FieldKind::Calculated);
    m_db.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("BillTimeStr"))
            .SetAsString(IntTimeToText(set.FieldByName(QStringLiteral("Bill_time")).AsInteger(), SettingsCalendar()));
        const FrontDeskRowMoney m = FrontDeskMoneyOf(currencyOf(set.FieldByName(QStringLiteral("NetCost"))),
                                                     currencyOf(set.FieldByName(QStringLiteral("Amount"))));
        set.FieldByName(QStringLiteral("debit")).SetAsCurrency(m.debit);
        set.FieldByName(QStringLiteral("credit")).SetAsCurrency(m.credit);
    };
    m_db.AfterOpen = [](ClientDataSet &set) {
        for (const char *name : {"NetCost", "debit", "credit"})
            set.FieldByName(QString::fromLatin1(name)).SetDisplayFormat(QStringLiteral("#,0.00"));
        set.FieldByName(QStringLiteral("IsPeriodic")).OnGetText = [](Field &f, QString &text, bool) {
            text = f.AsBoolean() ? QStringLiteral("√") : QString();
        };
    };

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50000);
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { TimerRefresh(); }); });
    Fx->Loaded();
    setMinimumSize(900, 440);
    resize(1000, 520);
}

TfrxontDesk::~TfrxontDesk()
{
    G->SetDataSource(nullptr);
}

void TfrxontDesk::buildToolbar(QBoxLayout *layout)
{
    const auto opener = [this](const char *key, const char *command) {
        return [this, key, command] { runOpen(QString::fromLatin1(key), QString::fromLatin1(command)); };
    };
    btnNormalPat = NewBarButton(this, "btnNormalPat", "Normal", "عادى", QKeyCombination(Qt::Key_F4),
           opener("Edit_Normal_Invoice", "ShowEditNormalInvoice"));
    btnPeriodicPat = NewBarButton(this, "btnPeriodicPat", "Periodic", "دورى", QKeyCombination(Qt::Key_F5),
           opener("Edit_Normal_PeriodicProcs", "ShowEditNormalPeriodicProcs"));
    btnInvoice = NewBarButton(this, "btnInvoice", "Company ", "شركات", QKeyCombination(Qt::Key_F6),
           opener("Edit_Invoice", "ShowEditInvoice"));
    btnInsurPeriodicInvoice = NewBarButton(this, "btnInsurPeriodicInvoice", "Periodic Com", "دورى شركات",
           QKeyCombination(Qt::Key_F7), opener("Edit_InsurPeriodic_Invoice", "ShowEditInsurPeriodicInvoice"));
    btnfollowup = NewBarButton(this, "btnfollowup", "Followup", "المراجعات", QKeyCombination(Qt::Key_Space),
           opener("Followup_Today", "ShowFollowupToday"));
    btnPeriodicFollowUp = NewBarButton(this, "btnPeriodicFollowUp", "Periodic Followup", "متابعة الدورى",
           QKeyCombination(Qt::ControlModifier, Qt::Key_Space),
           opener("FollowUp_PeriodicProcs", "ShowFollowUpPeriodicProcs"));
    btnEdit = NewBarButton(this, "btnEdit", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
           [this] { EditInvoice(); });
    btnDel = NewBarButton(this, "btnDel", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
           [this] { DeleteInvoice(); });
    btnFind = NewBarButton(this, "btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3));
    btnDayPrior = NewBarButton(this, "btnDayPrior", "Prior", "السابق", QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus),
           [this] { Prior(); });
    btnDayNext = NewBarButton(this, "btnDayNext", "Next", "التالى", QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus),
           [this] { Next(); });
    btnGoto = NewBarButton(this, "btnGoto", "Date", "التاريخ", QKeyCombination(Qt::Key_F9), [this] { PickDate(); });
    btnPrint = NewBarButton(this, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    btnRes = NewBarButton(this, "btnRes", "Reservations", "الحجز", QKeyCombination(Qt::Key_F11), [] {
        if (CommandRegistered(QStringLiteral("ShowReservationsDay")))
            RunCommand(QStringLiteral("ShowReservationsDay"));
    });
    btnWaiting = NewBarButton(this, "btnWaiting", "Waiting", "الانتظار");
    btnrefresh = NewBarButton(this, "btnrefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5),
           [this] { RefreshFrontDesk(); });
    btnClose = NewBarButton(this, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });

    // A button whose screen is not in this program stays disabled.
    const std::pair<TvelSpeedButton *, const char *> commands[] = {
        {btnNormalPat, "ShowEditNormalInvoice"},
        {btnPeriodicPat, "ShowEditNormalPeriodicProcs"},
        {btnInvoice, "ShowEditInvoice"},
        {btnInsurPeriodicInvoice, "ShowEditInsurPeriodicInvoice"},
        {btnfollowup, "ShowFollowupToday"},
        {btnPeriodicFollowUp, "ShowFollowUpPeriodicProcs"},
        {btnPrint, "PrintRep402"},
        {btnRes, "ShowReservationsDay"},
    };
    for (const auto &[b, command] : commands)
        b->setEnabled(CommandRegistered(QString::fromLatin1(command)));

    Menu = AddPatientFindMenu(this, Fx, btnFind, [this](bool byFile, const QString &typed) {
        if (byFile)
            FindByFile(typed);
        else
            FindByName(typed);
    });

    Menu2 = new QMenu(this);
    Menu2->setObjectName(QStringLiteral("Menu2"));
    connect(btnWaiting, &TvelSpeedButton::Click, this, [this] {
        RunGuarded([this] {
            if (!m_db.Active() || m_db.IsEmpty())
                return;
            FillStateMenu();
            PopupUnder(btnWaiting, Menu2);
        });
    });

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{
             btnNormalPat, btnPeriodicPat, btnInvoice, btnInsurPeriodicInvoice, btnfollowup, btnPeriodicFollowUp,
             btnEdit, btnDel, btnFind, btnDayPrior, btnDayNext, btnGoto, btnPrint, btnRes, btnWaiting, btnrefresh,
             btnClose})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);
}

void TfrxontDesk::buildGrid()
{
    AddReadOnlyColumns(*G,
                       {
                           {"BillTimeStr", "BillTimeStr", "Time", "الوقت", 70},
                           {"BillTypeA", "BillTypeE", "Type", "النوع", 90},
                           {"Bill_id", "Bill_id", "Serial", "الرقم", 60},
                           {"Cust_name", "Cust_name", "Patient name", "اسم المريض", 170},
                           {"File_id", "File_id", "File no.", "رقم الملف", 65},
                           {"FileTypeA", "FileTypeE", "File type", "نوع الملف", 80},
                           {"DoctorNameA", "DoctorNameE", "Doctor name", "اسم الطبيب", 130},
                           {"StatusA", "StatusE", "State", "الحالة", 120},
                           {"NetCost", "NetCost", "Cost", "التكلفة", 75},
                           {"credit", "credit", "Credit", "دائن", 75},
                           {"debit", "debit", "Debit", "مدين", 75},
                           {"IsPeriodic", "IsPeriodic", "Periodic", "دورى", 55},
                       });
    GridColumn &time = G->Columns(0);
    time.Align_a = time.Align_e = time.Alignment = TextAlignment::Center;
    G->ColumnsChanged();
    G->SetDataSource(&m_source);
    G->_OnCellColor = [this](GridEngine &, int, QColor &font, QColor &cell) {
        if (!m_db.Active() || m_db.IsEmpty() || !m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean())
            return;
        font = GridEngine::colorOf(VoidedRowFont);
        const uint32_t windows = uint32_t(cell.red()) | uint32_t(cell.green()) << 8 | uint32_t(cell.blue()) << 16;
        cell = GridEngine::colorOf(VoidedRowCell(windows));
    };
    connect(G, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { EditInvoice(); }); });
    G->OnKeyDown = [this](GridEngine &, int &key, Qt::KeyboardModifiers shift) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            key = 0;
            EditInvoice();
        }
    };
}

bool TfrxontDesk::Open()
{
    ColorFormGrids(this);
    if (SetupData.UseZakateRestriction) {
        btnDel->setVisible(false);
        btnDel->setEnabled(false);
        btnDel->setHotKey(QKeyCombination());
    }
    m_day.SetShownDay(TodayIntDate());
    const bool periodics = SetupData.ShowingPeriodics;
    btnPeriodicPat->setVisible(periodics);
    btnPeriodicFollowUp->setVisible(periodics);
    btnInsurPeriodicInvoice->setVisible(periodics);
    LCost->setVisible(SetupData.ShowTotalonFrontDesk);
    const bool opened = RunGuarded([this] {
        RefreshFrontDesk();
        if (!m_db.Active())
            throw SilentAbort();
    });
    if (opened)
        Timer1->start();
    return opened;
}

void TfrxontDesk::SetShownDay(int day)
{
    m_day.SetShownDay(day);
    RefreshFrontDesk();
}

void TfrxontDesk::RefreshFrontDesk()
{
    m_lastSql = FrontDeskSql(m_day.ShownDay());
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, provider, m_lastSql);
    if (!m_db.Active())
        return;
    try {
        const int day = m_day.ShownDay();
        LDate->setText(QStringLiteral(" ")
                       + LongDateText(day, SetupData.iHijriAdjust, false, SettingsCalendar(), Vel::AppRightToLeft())
                       + QStringLiteral(" "));
        const Currency total =
            RemoteDSum(QStringLiteral("Bills_a"), FrontDeskNetExpression(), FrontDeskTotalCriteria(day));
        LCost->setText(QStringLiteral(" ") + Fx->GetBiString(2) + QStringLiteral(" ") + DayAmountText(total));
        LCount->setText(RecordCountText(Fx->GetBiString(1), m_db.RecordCount()));
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        ShowErrorAbort(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
}

void TfrxontDesk::TimerRefresh()
{
    if (!m_db.Active())
        return;
    const QVariantList key = DayList::RowKey(m_db, rowKey);
    RefreshFrontDesk();
    DayList::Restore(m_db, rowKey, key);
}

void TfrxontDesk::Prior()
{
    if (m_day.Prior())
        RefreshFrontDesk();
}

void TfrxontDesk::Next()
{
    if (m_day.Next())
        RefreshFrontDesk();
}

void TfrxontDesk::PickDate()
{
    if (const int picked = PickDateToday(SetupData.UseHijri))
        SetShownDay(picked);
}

void TfrxontDesk::runOpen(const QString &screenKey, const QString &command, const QString &argument)
{
    RunDayListOpen(screenKey, command, argument);
}

void TfrxontDesk::EditInvoice()
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    const auto i = [this](const char *name) { return m_db.FieldByName(QString::fromLatin1(name)).AsInteger(); };
    const FrontDeskOpen open =
        FrontDeskOpenOf(i("Bill_type"), m_db.FieldByName(QStringLiteral("IsPeriodic")).AsBoolean(), i("Bill_id"),
                        i("Doctor_id"), i("Contract_id"), i("Contract_class_id"),
                        currencyOf(m_db.FieldByName(QStringLiteral("Cust_id"))));
    runOpen(open.screenKey, open.command, open.argument);
}

void TfrxontDesk::DeleteInvoice()
{
    if (SetupData.UseZakateRestriction || !m_db.Active() || m_db.IsEmpty())
        return;
    const int type = m_db.FieldByName(QStringLiteral("Bill_type")).AsInteger();
    const int id = m_db.FieldByName(QStringLiteral("Bill_id")).AsInteger();
    const bool rtl = Vel::AppRightToLeft();
    using finance::MoneyRefusal;
    if (m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean())
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::AlreadyDeleted, rtl), G);
    if (currencyOf(m_db.FieldByName(QStringLiteral("Amount"))) > Currency())
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::InvoicePaid, rtl), G);
    if (m_db.FieldByName(QStringLiteral("Claim_id")).AsInteger() > 0)
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::InvoiceClaimed, rtl), G);
    const QString key = VoidRightKey(type);
    if (!key.isEmpty() && !HasPermission(key, u"Delete"))
        return;
    const QString typeName =
        m_db.FieldByName(rtl ? QStringLiteral("BillTypeA") : QStringLiteral("BillTypeE")).AsString();
    if (!Sure(DeleteQuestionText(Fx->GetBiString(4), typeName, id), false))
        return;
    billing::InvoiceVoidRequest request;
    request.billType = type;
    request.billId = id;
    const billing::InvoiceVoidAnswer answer = VoidInvoice(request);
    RefreshFrontDesk();
    m_db.Locate(rowKey, QVariantList{type, id});
    if (!answer.ok())
        ShowErrorAbort(MoneyAnswerText(answer.refusal, answer.message, rtl), G);
}

void TfrxontDesk::locateCustomer(Currency custId)
{
    if (custId == Currency())
        ShowErrorAbort(Fx->GetBiString(7), G);
    if (m_db.Active())
        m_db.Locate(QStringLiteral("Cust_id"), QVariant(qlonglong(custId.units())));
}

void TfrxontDesk::FindByName(const QString &typed)
{
    locateCustomer(FindDayListPatient(false, typed));
}

void TfrxontDesk::FindByFile(const QString &typed)
{
    locateCustomer(FindDayListPatient(true, typed));
}

void TfrxontDesk::FillStateMenu()
{
    FillWaitStateMenu(Menu2, QStringLiteral("Select * From   Wait_Status  where status_ID in (0,1,2,3,3,4,6)"),
                      [this](int state) { SetWaitState(state); });
}

void TfrxontDesk::SetWaitState(int state)
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    const auto i = [this](const char *name) { return m_db.FieldByName(QString::fromLatin1(name)).AsInteger(); };
    const QVariantList key = DayList::RowKey(m_db, rowKey);
    AddToWaitingList(state, i("Bill_id"), i("Bill_type"), QString(), true, false, false,
                     currencyOf(m_db.FieldByName(QStringLiteral("Cust_id"))), i("Clinic_id"), i("Doctor_id"));
    RefreshFrontDesk();
    DayList::Restore(m_db, rowKey, key);
}

void TfrxontDesk::Print()
{
    const QString command = QStringLiteral("PrintRep402");
    if (CommandRegistered(command))
        RunCommand(command, m_lastSql);
}

void ShowFrontDesk()
{
    if (!CheckOpen(QStringLiteral("Front_Desk")))
        return;
    OpenSingleScreen(QStringLiteral("FrontDesk"), []() -> QWidget * {
        auto *desk = new TfrxontDesk;
        if (!desk->Open()) {
            delete desk;
            return nullptr;
        }
        return desk;
    });
}
