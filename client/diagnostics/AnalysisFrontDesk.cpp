// The diagnostics front desk.
#include "client/diagnostics/AnalysisFrontDesk.h"

#include "client/billing/DayListMenus.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DatePickers.h"
#include "client/core/SettingsCalendar.h"
#include "client/diagnostics/AnalysisFrontDeskRules.h"
#include "client/diagnostics/DiagnosticsDayList.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/diagnostics/Rep_424.h"
#include "client/finance/Daily_TransRules.h"
#include "client/shared/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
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

using diagnostics::DiagnosticKind;

namespace {

const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("عدد السجلات ="), QStringLiteral("Record count =")},
        {7, QStringLiteral("لا توجد سجلات مطابقة."), QStringLiteral("No matched records found.")},
    };
    return table;
}

} // namespace

TAnalysisFrontDesk::TAnalysisFrontDesk(QWidget *parent) : QWidget(parent), m_source(&m_db)
{
    setObjectName(QStringLiteral("AnalysisFrontDesk"));
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("Front desk operations (Analysis - X-Ray - Ultrasound ) "));
    Fx->setCaption_a(QStringLiteral("إستقبال المرضى ( تحاليل - اشعة سينية - رنين مغناطيسى )"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));

    const auto button = [this](TvelSpeedButton *&b, const char *name, const char *english, const char *arabic,
                               QKeyCombination key, std::function<void()> action) {
        b = Captioned<TvelSpeedButton>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                       QString::fromUtf8(arabic));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (key != QKeyCombination())
            b->setHotKey(key);
        if (action)
            connect(b, &TvelSpeedButton::Click, this, [action] { RunGuarded(action); });
    };
    const auto creator = [](DiagnosticKind kind) { return [kind] { NewDiagnosticsRecord(kind, 0); }; };
    // F4 and F10 are carried twice; each goes to the later button.
    button(btnAnlysis, "btnAnlysis", "Analysis", "تحليل", QKeyCombination(Qt::Key_F4), creator(DiagnosticKind::Analysis));
    button(btnAnalysisSens, "btnAnalysisSens", "Analysis - Senstivity", "تحليل - حساسية", QKeyCombination(Qt::Key_F4),
           creator(DiagnosticKind::SensitivityAnalysis));
    button(btnXRay, "btnXRay", "X-Ray", "أشعة سينية", QKeyCombination(Qt::Key_F6), creator(DiagnosticKind::XRay));
    button(btnUltraSound, "btnUltraSound", "Ultrasound", "رنين مغناطيسى", QKeyCombination(Qt::Key_F7),
           creator(DiagnosticKind::UltraSound));
    button(btnEdit, "btnEdit", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E), [this] { EditRecord(); });
    button(btnDel, "btnDel", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
           [this] { DeleteRecord(); });
    button(btnPrint, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    button(btnrefresh, "btnrefresh", "Refresh", "تحديث", QKeyCombination(Qt::Key_F10), [this] { RefreshList(); });
    button(btnFind, "btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3), nullptr);
    button(btnDayPrior, "btnDayPrior", "Prior", "السابق", QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus),
           [this] { Prior(); });
    button(btnDayNext, "btnDayNext", "Next", "التالى", QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus),
           [this] { Next(); });
    button(btnGoto, "btnGoto", "Date", "التاريخ", QKeyCombination(Qt::Key_F5), [this] { PickDate(); });
    button(btnClose, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
    Menu = AddPatientFindMenu(this, Fx, btnFind, [this](bool byFile, const QString &typed) {
        if (byFile)
            FindByFile(typed);
        else
            FindByName(typed);
    });
    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnAnlysis, btnAnalysisSens, btnXRay, btnUltraSound, btnEdit,
                                                        btnDel, btnPrint, btnrefresh, btnFind, btnDayPrior, btnDayNext,
                                                        btnGoto, btnClose})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);

    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    SetUpDiagnosticsGrid(G, m_db, &m_source, true);
    connect(G, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { EditRecord(); }); });
    G->OnKeyDown = [this](GridEngine &, int &key, Qt::KeyboardModifiers shift) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            key = 0;
            RunGuarded([this] { EditRecord(); });
        }
    };
    layout->addWidget(G, 1);
    LDate = new TvelLabel(this);
    LDate->setObjectName(QStringLiteral("LDate"));
    LCount = new TvelLabel(this);
    LCount->setObjectName(QStringLiteral("LCount"));
    auto *footer = new QHBoxLayout;
    footer->addWidget(LDate, 1);
    footer->addWidget(LCount);
    layout->addLayout(footer);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50000);
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { TimerRefresh(); }); });
    setMinimumSize(900, 440);
    resize(1000, 520);
}

TAnalysisFrontDesk::~TAnalysisFrontDesk()
{
    G->SetDataSource(nullptr);
}

bool TAnalysisFrontDesk::Open()
{
    ColorFormGrids(this);
    m_day.SetShownDay(TodayIntDate());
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

void TAnalysisFrontDesk::SetShownDay(int day)
{
    m_day.SetShownDay(day);
    RefreshList();
}

void TAnalysisFrontDesk::RefreshList()
{
    m_lastSql = DiagnosticsUnionSql(m_day.ShownDay(), std::nullopt, DiagnosticsOrder::ByKind);
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, QStringLiteral("Analysis_Front_Desk"), m_lastSql);
    if (!m_db.Active())
        return;
    try {
        LDate->setText(QStringLiteral(" ")
                       + LongDateText(m_day.ShownDay(), SetupData.iHijriAdjust, false, SettingsCalendar(),
                                      Vel::AppRightToLeft())
                       + QStringLiteral(" "));
        LCount->setText(RecordCountText(Fx->GetBiString(1), m_db.RecordCount()));
    } catch (const std::exception &e) {
        ShowErrorAbort(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
}

void TAnalysisFrontDesk::TimerRefresh()
{
    if (!m_db.Active())
        return;
    const QVariantList key = DayList::RowKey(m_db, DiagnosticsRowKey());
    RefreshList();
    DayList::Restore(m_db, DiagnosticsRowKey(), key);
}

void TAnalysisFrontDesk::Prior()
{
    if (m_day.Prior())
        RefreshList();
}

void TAnalysisFrontDesk::Next()
{
    if (m_day.Next())
        RefreshList();
}

void TAnalysisFrontDesk::PickDate()
{
    if (const int picked = PickDateToday(SetupData.UseHijri))
        SetShownDay(picked);
}

void TAnalysisFrontDesk::EditRecord()
{
    OpenDiagnosticsRecord(m_db);
}

void TAnalysisFrontDesk::DeleteRecord()
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    const QVariantList key = DayList::RowKey(m_db, DiagnosticsRowKey());
    if (!VoidDiagnosticsRecord(m_db, G))
        return;
    RefreshList();
    DayList::Restore(m_db, DiagnosticsRowKey(), key);
}

void TAnalysisFrontDesk::locateCustomer(Currency custId)
{
    if (custId == Currency())
        ShowErrorAbort(Fx->GetBiString(7), G);
    if (m_db.Active())
        m_db.Locate(QStringLiteral("Cust_ID"), QVariant(qlonglong(custId.units())));
}

void TAnalysisFrontDesk::FindByName(const QString &typed)
{
    locateCustomer(FindDayListPatient(false, typed));
}

void TAnalysisFrontDesk::FindByFile(const QString &typed)
{
    locateCustomer(FindDayListPatient(true, typed));
}

void TAnalysisFrontDesk::Print()
{
    PrintRep424(m_day.ShownDay(), std::nullopt);
}

void ShowAnalysisFrontDesk()
{
    ShowScreenOnce<TAnalysisFrontDesk>(QStringLiteral("Analysis_Front_Desk"), QStringLiteral("AnalysisFrontDesk"));
}
