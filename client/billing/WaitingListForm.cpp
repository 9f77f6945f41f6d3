// The waiting lists' shared screen.
#include "client/billing/WaitingListForm.h"

#include "client/billing/DayListMenus.h"
#include "client/billing/Doctor_Waiting_ListRules.h"
#include "client/billing/Front_DeskRules.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DatePickers.h"
#include "client/core/SettingsCalendar.h"
#include "client/finance/Daily_TransRules.h"
#include "client/services/WaitingList.h"
#include "client/shared/SetupData.h"
#include "platform/base/SilentAbort.h"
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

#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString rowKey = QStringLiteral("WaitingId");

const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("عدد السجلات ="), QStringLiteral("Record count =")},
        {2, QStringLiteral("إجمالي التكلفة ="), QStringLiteral("Ttoal cost =")},
        {7, QStringLiteral("لا توجد سجلات مطابقة."), QStringLiteral("No matched records found.")},
        {14, QStringLiteral("الطبيب :"), QStringLiteral("Doctor :")},
    };
    return table;
}

} // namespace

TWaitingListForm::TWaitingListForm(const QString &objectName, const QString &provider, const QString &captionE,
                                   const QString &captionA, QWidget *parent)
    : QWidget(parent), m_provider(provider), m_source(&m_db)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(captionE);
    Fx->setCaption_a(captionA);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(CaptionPanel(this, captionE, captionA));
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    buildGrid();
    LDate = new TvelLabel(this);
    LDate->setObjectName(QStringLiteral("LDate"));
    LCost = new TvelLabel(this);
    LCost->setObjectName(QStringLiteral("LCost"));
    LCount = new TvelLabel(this);
    LCount->setObjectName(QStringLiteral("LCount"));

    Field &time = m_db.Add<StringField>(QStringLiteral("BillTimeStr"), 8);
    time.SetFieldKind(FieldKind::Calculated);
    m_db.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("BillTimeStr"))
            .SetAsString(IntTimeToText(set.FieldByName(QStringLiteral("InsertTime")).AsInteger(), SettingsCalendar()));
    };
    m_db.AfterScroll = [this](ClientDataSet &) { RunGuarded([this] { rowChanged(); }); };

    Menu2 = new QMenu(this);
    Menu2->setObjectName(QStringLiteral("Menu2"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50000);
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { TimerRefresh(); }); });
}

TWaitingListForm::~TWaitingListForm()
{
    m_db.AfterScroll = nullptr;
    G->SetDataSource(nullptr);
}

TvelSpeedButton *TWaitingListForm::makeButton(const char *name, const char *english, const char *arabic,
                                              QKeyCombination key, std::function<void()> action)
{
    auto *b = Captioned<TvelSpeedButton>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                         QString::fromUtf8(arabic));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (key != QKeyCombination())
        b->setHotKey(key);
    if (action)
        connect(b, &TvelSpeedButton::Click, this, [action] { RunGuarded(action); });
    return b;
}

void TWaitingListForm::makeDayButtons(QKeyCombination dateKey)
{
    btnWaiting = makeButton("btnWaiting", "Prcess", "الإجراء", QKeyCombination(), [this] {
        if (!HasRow())
            return;
        FillStateMenu();
        PopupUnder(btnWaiting, Menu2);
    });
    btnFind = makeButton("btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3), nullptr);
    Menu = AddPatientFindMenu(this, Fx, btnFind, [this](bool byFile, const QString &typed) {
        if (byFile)
            FindByFile(typed);
        else
            FindByName(typed);
    });
    btnDayPrior = makeButton("btnDayPrior", "Prior", "السابق", QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus),
                             [this] { Prior(); });
    btnDayNext = makeButton("btnDayNext", "Next", "التالى", QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus),
                            [this] { Next(); });
    btnGoto = makeButton("btnGoto", "Date", "التاريخ", dateKey, [this] { PickDate(); });
    btnrefresh = makeButton("btnrefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5),
                            [this] { RefreshList(); });
    btnClose = makeButton("btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
}

QHBoxLayout *TWaitingListForm::addToolbar(std::initializer_list<QWidget *> buttons)
{
    auto *bar = new QHBoxLayout;
    for (QWidget *w : buttons)
        bar->addWidget(w);
    bar->addStretch();
    m_layout->addLayout(bar);
    if (!m_footer) {
        // The list and its labels follow the first toolbar.
        m_layout->addWidget(G, 1);
        m_footer = new QHBoxLayout;
        m_footer->addWidget(LDate, 1);
        m_footer->addWidget(LCost);
        m_footer->addWidget(LCount);
        m_layout->addLayout(m_footer);
    }
    return bar;
}

void TWaitingListForm::buildGrid()
{
    G->SetReadOnly(true);
    G->SetOptions(G->Options() | dgRowSelect | dgAlwaysShowSelection);
    const struct
    {
        const char *fieldA, *fieldE, *english, *arabic;
        int width;
    } columns[] = {
        {"BillTimeStr", "BillTimeStr", "Time", "الوقت", 70},
        {"BillTypeA", "BillTypeE", "Type", "النوع", 90},
        {"Bill_id", "Bill_id", "Serial", "الرقم", 60},
        {"Cust_name", "Cust_name", "Patient name", "اسم المريض", 180},
        {"File_id", "File_id", "File no.", "رقم الملف", 65},
        {"FileTypeA", "FileTypeE", "File type", "نوع الملف", 80},
        {"DoctorNameA", "DoctorNameE", "Doctor name", "اسم الطبيب", 130},
        {"StatusA", "StatusE", "Status", "الحالة", 200},
    };
    for (const auto &c : columns) {
        GridColumn &column = G->AddColumn();
        column.FieldName_a = QString::fromLatin1(c.fieldA);
        column.FieldName_e = QString::fromLatin1(c.fieldE);
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        column.ReadOnly = true;
        column.SetWidth(c.width);
        if (column.FieldName_e == QLatin1String("BillTimeStr"))
            column.Align_a = column.Align_e = column.Alignment = TextAlignment::Center;
    }
    G->ColumnsChanged();
    G->SetDataSource(&m_source);
    G->_OnCellColor = [this](GridEngine &, int, QColor &, QColor &cell) {
        if (HasRow())
            cell = GridEngine::colorOf(WaitingRowColour(m_db.FieldByName(QStringLiteral("State")).AsInteger()));
    };
}

bool TWaitingListForm::Open()
{
    ColorFormGrids(this);
    m_day.SetShownDay(TodayIntDate());
    LCost->setVisible(SetupData.ShowTotalonFrontDesk);
    const bool opened = RunGuarded([this] {
        RefreshList();
        if (!m_db.Active())
            throw SilentAbort();
    });
    if (opened)
        Timer1->start();
    Fx->Loaded();
    return opened;
}

void TWaitingListForm::SetShownDay(int day)
{
    m_day.SetShownDay(day);
    RefreshList();
}

void TWaitingListForm::RefreshList()
{
    m_lastSql = WaitingListSql(listFilter(WaitingListDay(m_day.ShownDay(), SetupData.iHijriAdjust)));
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, m_provider, m_lastSql);
    if (!m_db.Active())
        return;
    try {
        const int day = m_day.ShownDay();
        LDate->setText(QStringLiteral(" ")
                       + LongDateText(day, SetupData.iHijriAdjust, false, SettingsCalendar(), Vel::AppRightToLeft())
                       + QStringLiteral(" "));
        if (SetupData.ShowTotalonFrontDesk) {
            const Currency total =
                RemoteDSum(QStringLiteral("Bills_a"), FrontDeskNetExpression(), FrontDeskTotalCriteria(day));
            LCost->setText(QStringLiteral(" ") + Fx->GetBiString(2) + QStringLiteral(" ") + DayAmountText(total));
        }
        LCount->setText(RecordCountText(Fx->GetBiString(1), m_db.RecordCount()));
        afterRefresh();
        rowChanged();
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        ShowErrorAbort(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
}

void TWaitingListForm::TimerRefresh()
{
    if (!m_db.Active())
        return;
    const QVariantList key = DayList::RowKey(m_db, rowKey);
    RefreshList();
    DayList::Restore(m_db, rowKey, key);
}

void TWaitingListForm::Prior()
{
    if (m_day.Prior())
        RefreshList();
}

void TWaitingListForm::Next()
{
    if (m_day.Next())
        RefreshList();
}

void TWaitingListForm::PickDate()
{
    if (const int picked = PickDateToday(SetupData.UseHijri))
        SetShownDay(picked);
}

void TWaitingListForm::locateCustomer(Currency custId)
{
    if (custId == Currency())
        ShowErrorAbort(Fx->GetBiString(7), G);
    if (m_db.Active())
        m_db.Locate(QStringLiteral("Cust_id"), QVariant(qlonglong(custId.units())));
}

void TWaitingListForm::FindByName(const QString &typed)
{
    locateCustomer(FindDayListPatient(false, typed));
}

void TWaitingListForm::FindByFile(const QString &typed)
{
    locateCustomer(FindDayListPatient(true, typed));
}

void TWaitingListForm::FillStateMenu()
{
    FillWaitStateMenu(Menu2, stateMenuSql(), [this](int state) { SetWaitState(state); });
}

void TWaitingListForm::SetWaitState(int state)
{
    if (!HasRow())
        return;
    const QVariantList key = DayList::RowKey(m_db, rowKey);
    AddToWaitingList(state, rowInt("Bill_id"), rowInt("Bill_type"), QString(), true, false, false, rowCust(),
                     rowInt("Clinic_id"), rowInt("Doctor_id"));
    RefreshList();
    DayList::Restore(m_db, rowKey, key);
}

int TWaitingListForm::rowInt(const char *field)
{
    return m_db.FieldByName(QString::fromLatin1(field)).AsInteger();
}

Currency TWaitingListForm::rowCust()
{
    return m_db.FieldByName(QStringLiteral("Cust_id")).AsCurrency();
}
