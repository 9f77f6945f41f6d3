// The main window: its bars and panels, the panel buttons by command name, and
// the start-up sequence with its contracts notice, change of user, language
// switch, About box and ledger recalculation.
#include "Client_Main_Form.h"

#include "Ask_For.h"
#include "ChildForms.h"
#include "Claim_Type_Select.h"
#include "CommandRegistry.h"
#include "CommonClient.h"
#include "DataModule.h"
#include "DrugDatabase.h"
#include "ReservationExpiry.h"
#include "RightsChecks.h"
#include "ScreenHost.h"
#include "Sec_Login.h"
#include "SettingsCalendar.h"
#include "Setup_Connection.h"
#include "StartupRules.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/ProgramLog.h"
#include "common/ScreenRegistry.h"
#include "common/SetupData.h"
#include "common/ui/AppAbout.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same key registers the screen and is asked for the Edit right in RecalculateCustomerLedger,
// so the two must not drift apart.
const QString RecalcScreenKey = QStringLiteral("Recalculatecustomerledger");

const TxBiStrings &mainFormStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("سيتم إنهاء العمل بالبرنامج."), QStringLiteral("Attempt to end the program.")},
        {3, QStringLiteral("تسجيل الدخول إلى الأرشيف..."), QStringLiteral("Log into archiving...")},
        {5, QStringLiteral("سيتم إعادة تشغيل البرنامج لعمل التغيير فى اللغة"),
         QStringLiteral("The program will restart to take effect.")},
        {6, QStringLiteral("اصدار  الخادم ليس هو اصدار البرنامج  "),
         QStringLiteral("The Server version and client version are not the same.")},
        {7, QStringLiteral("تم التوصيل بالخادم"), QStringLiteral("Server connected")},
        {8, QStringLiteral("اعادة حساب كل العملاء"), QStringLiteral("Recalculate all Customers")},
        {9, QStringLiteral("كود العميل "), QStringLiteral("Customer code")},
        {10, QStringLiteral("سيتم اعاده حساب رصيد عميل (عملاء)."),
         QStringLiteral("Customer(s) ledger will be recalculated.")},
        // Not in the old table: the answer to a recalculation the server refused.
        {11, QStringLiteral("لم يتم اعادة حساب رصيد العميل."),
         QStringLiteral("The customer's ledger was not recalculated.")},
    };
    return strings;
}

} // namespace

// The recalculation has no window of its own; this entry puts it among the screens under the key
// its right is checked with.
void RegisterClientMainFormScreen()
{
    AddScreen(RecalcScreenKey, QStringLiteral("Recalculate customer ledger"),
              QStringLiteral("اعادة حساب أرصدة العملاء"));
}

// One button of a panel: its captions, the open procedure it runs by name
// (empty for the window's own actions, which the caller connects) and the
// screen key whose Open right it needs (none for a screen without one).
struct TClientMainForm::PanelButton
{
    const char *name;
    QString captionE;
    QString captionA;
    QString command;
    const char *screenKey = "";
    // True keeps the button hidden in RefreshButtons even when its command is registered.
    bool designHidden = false;
};

TClientMainForm::TClientMainForm(TDM &dm, QWidget *parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("ClientMainForm"));
    // The default leaves the event loop with the given exit code. It is a replaceable hook, and
    // endProgram tests it before the call, so an empty one is allowed.
    EndProgram = [](int exitCode) { QCoreApplication::exit(exitCode); };

    // The language of this workstation, from section Global.
    Vel::SetAppRightToLeft(StartupRules::IniWantsArabic());

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This must come before buildTopBar and buildPanels, which take centralWidget() as the parent
    // of what they create.
    setCentralWidget(central);
    buildTopBar();
    layout->addWidget(TopBar);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    layout->addLayout(body, 1);
    buildPanels();
    // Made after the four panels. The event filter set on it below calls placePanels, which uses
    // all four pointers, so they have to exist before the area's first resize.
    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(QColor(0xE8, 0xEE, 0xF4));
    // A closed screen hands the focus to the one used before it, not to the oldest.
    MdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    body->addWidget(MdiArea, 1);
    SetScreenArea(MdiArea);
    // The side menus lie over the screens' area, at its leading edge: opening
    // one never moves, squeezes or pushes an open screen off the window.
    MdiArea->installEventFilter(this);

    statusBar()->setObjectName(QStringLiteral("stat1"));
    // Just the first of the three labels carries the start-up messages; setStatus and statusText
    // work on that one.
    const int widths[3] = {296, 200, 95};
    for (int i = 0; i < 3; ++i) {
        stat1[i] = new QLabel(statusBar());
        stat1[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(stat1[i]);
    }

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // The start-up runs as soon as the event loop does.
    Timer->setInterval(0);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start();

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoRefreshData);
    Fx->setBiStrings(mainFormStrings());
    Fx->setCaption_a(QStringLiteral("نظام حسابات المرضى والعيادات"));
    Fx->setCaption_e(QStringLiteral("Halvoran System"));
    Fx->setBeforeOpen([](QObject *, bool &) { ClearTempFolder(); });
    // endProgram sets m_ending, so a close that comes from it asks nothing more; the question was
    // asked earlier or is not wanted. The server is disconnected only when the window will really
    // close, so a user who answers no keeps the connection.
    Fx->setOnCloseQuery([this](QObject *, bool &canClose) {
        if (!m_ending)
            canClose = Sure(Fx->GetBiString(1), false);
        if (canClose)
            m_dm.Disconnect();
    });
    Fx->setOnClose([this](QObject *, TvelForm::CloseAction &) {
        // A timer left running could start the login sequence for a window that is already closed.
        Timer->stop();
        RunGuarded([this] { m_dm.Disconnect(); });
    });
    // Designed 1280 x 800; never wider or higher than the screen's work area,
    // so the whole window (its menus at either side) is on a smaller screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // boundedTo takes the smaller width and the smaller height separately: a work area of 1920 x
    // 760 gives 1280 x 760. With no screen known, the full size is used.
    resize(screen ? QSize(1280, 800).boundedTo(screen->availableGeometry().size()) : QSize(1280, 800));
    // A first pass, before anyone has logged in. runStartup calls it again, when the settings it
    // depends on may have changed.
    RefreshButtons();
    Fx->Loaded();
    setWindowTitle(Vel::LangText(Fx->Caption_a(), Fx->Caption_e()));
}

TClientMainForm::~TClientMainForm()
{
    // Cleared only if the registered area is still this one, so a window that registered its own
    // area in the meantime keeps it. Otherwise the pointer would outlive the area.
    if (ScreenArea() == MdiArea)
        SetScreenArea(nullptr);
}

void TClientMainForm::buildTopBar()
{
    TopBar = new TvelPanel(centralWidget());
    TopBar->setObjectName(QStringLiteral("TopBar"));
    TopBar->setShowCaption(false);
    TopBar->setFixedHeight(41);
    TopBar->setGradFill(true);
    TopBar->setColorFrom(QColor(0x2F, 0x5D, 0x8A));
    TopBar->setColorTo(QColor(0x9C, 0xC3, 0xE6));
    TopBar->setDirection(TxGradDir::TxTopToBottom);
    auto *bar = new QHBoxLayout(TopBar);
    bar->setContentsMargins(4, 3, 4, 3);
    // The button comes in as a reference to the member pointer, so the helper both creates the
    // button and stores it. The order of the calls below is the order on the bar.
    auto section = [&](TvelSpeedButton *&button, const char *name, const QString &en, const QString &ar) {
        button = new TvelSpeedButton(TopBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setCaption_e(en);
        button->setCaption_a(ar);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QFont font = button->font();
        font.setBold(true);
        font.setPointSize(11);
        // The font is set for both languages, so the bold size 11 does not get lost when the
        // caption changes language.
        button->setFont_e(font);
        button->setFont_a(font);
        // White captions on the bar's blue; the section under the mouse, pressed
        // or open is a darker blue, so its caption stays readable.
        button->setCheckable(true);
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: white; padding: 4px 12px; background: transparent;"
                           " border: 1px solid transparent; border-radius: 3px; }"
                           "QToolButton:hover, QToolButton:pressed, QToolButton:checked, QToolButton:focus"
                           " { background-color: #1B3F63; border-color: #D6E6F5; }"));
        bar->addWidget(button);
    };
    section(btnSetupData, "btnSetupData", QStringLiteral("Setup data"), QStringLiteral("التجهيز"));
    section(btnTransactions, "btnTransactions", QStringLiteral("Transactions"), QStringLiteral("الاجراءات"));
    section(btnFinancials, "btnFinancials", QStringLiteral("Financials"), QStringLiteral("الماليات"));
    section(btnReports, "btnReports", QStringLiteral("&Reports"), QStringLiteral("تقارير"));
    btnReports->setHint_e(QStringLiteral("Alt+R"));
    btnReports->setHint_a(QStringLiteral("Alt+R"));
    section(btnSystemControl, "btnSystemControl", QStringLiteral("System control"), QStringLiteral("اعدادت عامة"));
    connect(btnSetupData, &TvelSpeedButton::Click, this, [this] { showPanel(pnlSetup); });
    connect(btnTransactions, &TvelSpeedButton::Click, this, [this] { showPanel(pnlTrans); });
    connect(btnFinancials, &TvelSpeedButton::Click, this, [this] { showPanel(pnlFinance); });
    connect(btnSystemControl, &TvelSpeedButton::Click, this, [this] { showPanel(pnlSystem); });
    // Once per click: the report browser is modal, and opening it also on the
    // mouse press would show it twice.
    connect(btnReports, &TvelSpeedButton::Click, this, [this] { runReports(); });

    // The Hijri date box stays inside its hidden panel.
    pnlDate = new TvelPanel(TopBar);
    pnlDate->setObjectName(QStringLiteral("pnlDate"));
    pnlDate->setShowCaption(false);
    auto *dateBox = new QHBoxLayout(pnlDate);
    dateBox->setContentsMargins(2, 2, 2, 2);
    lblHijriAdjust = new TvelLabel(pnlDate);
    lblHijriAdjust->setObjectName(QStringLiteral("lblHijriAdjust"));
    lblHijriAdjust->setCaption_e(QStringLiteral("Hijri adjust"));
    lblHijriAdjust->setCaption_a(QStringLiteral("تعديل الهجري"));
    spnHijriAdjust = new QSpinBox(pnlDate);
    spnHijriAdjust->setObjectName(QStringLiteral("spnHijriAdjust"));
    spnHijriAdjust->setRange(-2, 2);
    dateBox->addWidget(lblHijriAdjust);
    dateBox->addWidget(spnHijriAdjust);
    pnlDate->hide();
    bar->addWidget(pnlDate);

    btnRep504edit = new TqalColorButton(TopBar);
    btnRep504edit->setObjectName(QStringLiteral("btnRep504edit"));
    btnRep504edit->setCaption_e(QStringLiteral("Contracted Company Status "));
    btnRep504edit->setCaption_a(QStringLiteral("حالة تعاقد الشركات "));
    btnRep504edit->setBackColor(QColor(0xFF, 0xE0, 0x82));
    btnRep504edit->hide();
    // The clause is worked out at the click and not kept from the notice, so the list follows
    // today's date and the present WarnDayInc. ContractsNotice counts with the same rule.
    connect(btnRep504edit, &TqalColorButton::Click, this, [this] {
        const QString where =
            StartupRules::ExpiringContractsWhere(WorkingRealDay(TodayIntDate()), SetupData.WarnDayInc);
        if (CommandRegistered(QStringLiteral("ShowExpiringContracts")))
            RunCommand(QStringLiteral("ShowExpiringContracts"), where);
    });
    bar->addStretch();
    bar->addWidget(btnRep504edit);

    imgClose = new QToolButton(TopBar);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    imgClose->setAutoRaise(true);
    imgClose->setIconSize(QSize(24, 24));
    // This goes through CloseAtOnce, which asks its question only when a screen holds unsaved
    // input, unlike closing the window, which asks unless the program is already ending.
    connect(imgClose, &QToolButton::clicked, this, [this] { CloseAtOnce(); });
    bar->addWidget(imgClose);
}

// Makes an empty, hidden side menu. It is a child of the central widget but is in no layout, so it
// takes no room from the screens; placePanels gives it its position and reads back the fixed width
// set here. Its layout must remain a QVBoxLayout, because addButton and buildPanels cast to that
// type.
TvelPanel *TClientMainForm::newPanel(const QString &name)
{
    auto *panel = new TvelPanel(centralWidget());
    panel->setObjectName(name);
    panel->setShowCaption(false);
    panel->setColor(QColor(0xDD, 0xE7, 0xF1));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    panel->setFixedWidth(260);
    panel->hide();
    return panel;
}

// Creates one button at the foot of the panel's column. With a command, the button is entered for
// lookup by name and connected to open its screen. Without one, it gets no click action here and
// the caller has to connect it. Both kinds are entered in m_designHidden, which is the list
// RefreshButtons walks.
TqalColorButton *TClientMainForm::addButton(TvelPanel *panel, const PanelButton &def)
{
    auto *button = new TqalColorButton(panel);
    button->setObjectName(QString::fromLatin1(def.name));
    button->setCaption_e(def.captionE);
    button->setCaption_a(def.captionA);
    button->setBackColor(QColor(0xF7, 0xF9, 0xFC));
    button->setForeColor(QColor(0x1B, 0x36, 0x55));
    button->setHoverColor(QColor(0xC6, 0xDC, 0xF2));
    button->setMinimumHeight(30);
    static_cast<QVBoxLayout *>(panel->layout())->addWidget(button);
    m_designHidden.insert(button, def.designHidden);
    if (!def.command.isEmpty()) {
        button->setProperty("Command", def.command);
        // Stored in lower case, as commandButton also searches, so the lookup ignores case. If two
        // buttons had the same command, the later one would replace the earlier in this table.
        m_commandButtons.insert(def.command.toLower(), button);
        // Setup_Click serves the financials panel too and hides the setup
        // panel for it, so the financials panel stays open.
        TvelPanel *hides = panel == pnlFinance ? pnlSetup : panel;
        // Copies for the click handler: def refers to an array or a temporary in buildPanels that
        // is gone by the time the user clicks.
        const QString command = def.command;
        const QString screenKey = QString::fromLatin1(def.screenKey);
        button->setProperty("ScreenKey", screenKey);
        connect(button, &TqalColorButton::Click, this, [this, hides, command, screenKey] {
            // The menu goes first, so it does not lie over the screen that opens, and its focus is
            // given up before the new screen takes it.
            hidePanel(hides);
            RunGuarded([&] { OpenFromMenu(screenKey, command); });
        });
    }
    return button;
}

// Fills the four side menus once, from the constructor. Most buttons come from tables and run a
// registered command; those with an empty command are kept in members and connected here to the
// window's own actions.
void TClientMainForm::buildPanels()
{
    pnlSetup = newPanel(QStringLiteral("pnlSetup"));
    pnlTrans = newPanel(QStringLiteral("pnlTrans"));
    pnlFinance = newPanel(QStringLiteral("pnlFinance"));
    pnlSystem = newPanel(QStringLiteral("pnlSystem"));

    // The order of the rows is the order on the panel. A closing true, as on btnDiagnosisCode,
    // sets designHidden, and that button stays out of sight.
    const PanelButton setup[] = {
        {"btnClinics", QStringLiteral("Clinics"), QStringLiteral("العيادات"), QStringLiteral("ShowListClinic"),
         "List_Clinic"},
        {"btnDoctors", QStringLiteral("Doctors"), QStringLiteral("الاطباء"), QStringLiteral("ShowListDoctors"),
         "List_Doctors"},
        {"btnProcA", QStringLiteral("Master Medical Service"), QStringLiteral("الخدمات العلاجية الرئيسية"),
         QStringLiteral("ShowListProcA"), "List_Proc_a"},
        {"btnProcB", QStringLiteral("Detail Medical service"), QStringLiteral("الخدمات العلاجية الفرعية"),
         QStringLiteral("ShowListProcB"), "List_Proc_b"},
        {"btnFileTypes", QStringLiteral("Files Categories"), QStringLiteral("تصنيف الملفات"),
         QStringLiteral("ShowListFileTypes"), "List_File_Types"},
        {"btnCustList", QStringLiteral("Patients Files"), QStringLiteral("ملفات المرضى"),
         QStringLiteral("ShowCustList"), "Cust_New"},
        {"btnTestItemType", QStringLiteral("Test Item Type"), QStringLiteral("انواع الاختبارات"),
         QStringLiteral("ShowTestItemType"), "Test_Item_Type"},
        {"btnLabsTestsItems", QStringLiteral("Clinical analysis Details"), QStringLiteral("بيانات التحاليل"),
         QStringLiteral("ShowLabsTestsItemsDetails"), "Labs_Tests_items_Details"},
        {"btnListIC", QStringLiteral("Insurance Companies"), QStringLiteral("شركات التأمين"),
         QStringLiteral("ShowListIC"), "List_IC"},
        {"btnListCompany", QStringLiteral("Contracted Companies"), QStringLiteral("الشركات المتعاقد معها"),
         QStringLiteral("ShowListCompany"), "List_Company"},
        {"btnNormalClasses", QStringLiteral("Normal classes"), QStringLiteral("الفئات العلاجية العادية"),
         QStringLiteral("ShowListNormalClasses"), "List_Normal_Classes"},
        {"btnCreditCards", QStringLiteral("Credits cards"), QStringLiteral("بطاقات الائتمان"),
         QStringLiteral("ShowListCreditCard"), "List_Credit_Card"},
        {"btnNationals", QStringLiteral("Nationals list"), QStringLiteral("الجنسيات"),
         QStringLiteral("ShowListNational"), "List_National"},
        {"btnTechnical", QStringLiteral("Technical list"), QStringLiteral("قائمة الفنين "),
         QStringLiteral("ShowListTechnical"), "List_technical"},
        {"btnTeeth", QStringLiteral("Teeth "), QStringLiteral("الاسنان"), QStringLiteral("TeethList"), "Teeth_List"},
        {"btnTeethLab", QStringLiteral("Teeth  lab"), QStringLiteral("معمل الاسنان "), QStringLiteral("ListDetalLab"),
         "Dental_Lab_list"},
        {"btnDiagnosisCode", QStringLiteral("Diagnosis Code"), QStringLiteral("اكواد الامراض"),
         QStringLiteral("ListDiagnosisCode"), "List_DiagnosisCodes", true},
        {"btnTeethTechnicals", QStringLiteral("Teeth Technicals"), QStringLiteral("فنيى الاسنان"),
         QStringLiteral("ListDetalTechnical"), "Dental_Technical"},
    };
    for (const PanelButton &def : setup)
        addButton(pnlSetup, def);

    const PanelButton trans[] = {
        {"btnFrontDesk", QStringLiteral("Front Desk"), QStringLiteral("إستقبال المرضى"),
         QStringLiteral("ShowFrontDesk"), "Front_Desk"},
        {"btnAnalysisFrontDesk", QStringLiteral("Analysis - X-Ray - Ultrasound Front Desk"),
         QStringLiteral("التحاليل - الاشعة السينية - الموجات فوق الصوتية"), QStringLiteral("ShowAnalysisFrontDesk"),
         "Analysis_Front_Desk"},
        {"btnDoctorWaitingList", QStringLiteral("Doctors operations"), QStringLiteral("اجراءات الاطباء"),
         QStringLiteral("ShowDoctorWaitingList"), "Doctor_Waiting_List"},
        {"btnAnalysisWaitingList", QStringLiteral("Rad And Lab List"), QStringLiteral("قائمة التحاليل والاشعة "),
         QStringLiteral("ShowAnalysisWaitingList"), "Analysis_Waiting_List"},
        {"btnReceivables", QStringLiteral("Remaining receivables"), QStringLiteral("مستحقات المرضى"),
         QStringLiteral("ShowRemainingReceivables"), "Remaining_Receivables"},
        {"btnReservations", QStringLiteral("Reservations"), QStringLiteral("الحجز اليومى"),
         QStringLiteral("ShowReservationsDay"), "Reservations_Day"},
        {"btnFollowupToday", QStringLiteral("Followup Today"), QStringLiteral("مراجعات اليوم"),
         QStringLiteral("ShowFollowupToday"), "Followup_Today"},
        {"btnPatHistory", QStringLiteral("Patient history"), QStringLiteral("الملف الإلكتروني"),
         QStringLiteral("ShowPatHistory"), "Pat_History"},
        {"btnDental", QStringLiteral("Dental"), QStringLiteral("الاسنان "), QStringLiteral("LoadTeethTransactions"),
         "Dental_Trans"},
    };
    for (const PanelButton &def : trans)
        addButton(pnlTrans, def);

    // The command is empty because this button leads to one of two windows, chosen in
    // CompanyClaim. RefreshButtons therefore decides on it separately.
    btnCompanyClaim = addButton(
        pnlFinance, {"btnCompanyClaim", QStringLiteral("Company Claim"), QStringLiteral("مطالبة شركة"), QString()});
    connect(btnCompanyClaim, &TqalColorButton::Click, this, [this] {
        // Hides the setup panel, as the other buttons of the financials panel do, so the
        // financials panel stays open here too.
        hidePanel(pnlSetup);
        CompanyClaim();
    });
    const PanelButton finance[] = {
        {"btnVoucherCollect", QStringLiteral("Patient  Collecting"), QStringLiteral("سند قبض مريض"),
         QStringLiteral("NewVoucherCollect"), "Voucher_Collect"},
        {"btnVoucherOutlay", QStringLiteral("Patient  Outlay"), QStringLiteral("سند صرف مريض"),
         QStringLiteral("NewVoucherOutlay"), "Voucher_Outlay"},
        {"btnVoucherAdjust", QStringLiteral("Patient Adjust"), QStringLiteral("سند تسوية مريض"),
         QStringLiteral("NewVoucherAdjust"), "Voucher_Adjust"},
        {"btnVoucherDeposit", QStringLiteral("Cash deposit"), QStringLiteral("إيداع بالصندوق"),
         QStringLiteral("ShowVoucherDeposit"), "Voucher_Deposit"},
        {"btnVoucherDraw", QStringLiteral("Cash draw"), QStringLiteral("سحب من الصندوق"),
         QStringLiteral("ShowVoucherDraw"), "Voucher_Draw"},
        {"btnDailyTrans", QStringLiteral("Daily transactions"), QStringLiteral("الحركات اليومية"),
         QStringLiteral("ShowDailyTrans"), "Daily_Trans"},
    };
    for (const PanelButton &def : finance)
        addButton(pnlFinance, def);

    addButton(pnlSystem,
              {"btnUsersAndSecurity", QStringLiteral("Users and security"), QStringLiteral("المستخدمين والصلاحيات"),
               QStringLiteral("ShowUsersAndSecurity"), "Group_Sec"});
    btnChangeUser = addButton(pnlSystem, {"btnChangeUser", QStringLiteral("Change Current User"),
                                          QStringLiteral("تغيير المستخدم الحالى"), QString()});
    btnDrugDatabase = addButton(pnlSystem, {"btnDrugDatabase", QStringLiteral("Drug Database"),
                                            QStringLiteral("قاعدة بيانات الادوية"), QString()});
    // The empty screen key is there to reach the last value, true, which keeps this button hidden.
    // The right for the action is checked in RecalculateCustomerLedger.
    btnRecalculate = addButton(pnlSystem, {"btnRecalculate", QStringLiteral("Recalculate customer ledger"),
                                           QStringLiteral("اعادة حساب أرصدة العملاء"), QString(), "", true});
    addButton(pnlSystem, {"btnOptions", QStringLiteral("Options"), QStringLiteral("الاعدادات"),
                          QStringLiteral("ShowSettingsGeneral"), "Settings_General"});
    btnAbout =
        addButton(pnlSystem, {"btnAbout", QStringLiteral("About Program"), QStringLiteral("عن البرنامج"), QString()});
    btnLanguage = addButton(pnlSystem, {"btnLanguage", QStringLiteral("عربى"), QStringLiteral("English"), QString()});
    // Ties a button of the system panel to a method of this window. The panel is hidden before the
    // method runs, since these methods may show a modal box or end the program.
    auto own = [this](TqalColorButton *button, void (TClientMainForm::*action)()) {
        connect(button, &TqalColorButton::Click, this, [this, action] {
            hidePanel(pnlSystem);
            (this->*action)();
        });
    };
    own(btnChangeUser, &TClientMainForm::ChangeCurrentUser);
    own(btnRecalculate, &TClientMainForm::RecalculateCustomerLedger);
    own(btnAbout, &TClientMainForm::ShowAbout);
    // Connected by hand because RunDrugDatabase is a free function and the helper above takes
    // member functions.
    connect(btnDrugDatabase, &TqalColorButton::Click, this, [this] {
        hidePanel(pnlSystem);
        RunDrugDatabase();
    });
    own(btnLanguage, &TClientMainForm::SwitchLanguage);

    // The stretch comes after the last button and pushes the buttons to the top. A button added
    // later than this would land below it, at the bottom of the panel.
    for (TvelPanel *panel : {pnlSetup, pnlTrans, pnlFinance, pnlSystem})
        static_cast<QVBoxLayout *>(panel->layout())->addStretch();
}

TqalColorButton *TClientMainForm::commandButton(const QString &command) const
{
    // A command without a button gives a null pointer, which is the default value of the table.
    return m_commandButtons.value(command.toLower());
}

// Decides which buttons can be seen: the general rule is applied to the whole list first, and then
// the exceptions overrule it. It must run again when the commands or SetupData change. Showing a
// button inside a hidden panel does not open the panel; it only settles what is there when the
// panel opens.
void TClientMainForm::RefreshButtons()
{
    for (auto it = m_designHidden.cbegin(); it != m_designHidden.cend(); ++it) {
        TqalColorButton *button = it.key();
        const QString command = button->property("Command").toString();
        // A button without a command counts as available, so the window's own actions stay visible
        // unless they are hidden by design.
        const bool registered = command.isEmpty() || CommandRegistered(command);
        button->setVisible(!it.value() && registered);
    }
    btnReports->setVisible(CommandRegistered(QStringLiteral("ShowReportBrowser")));
    // Used without a null test: buildPanels adds a button for this command, and removing that row
    // would break this line.
    TqalColorButton *history = commandButton(QStringLiteral("ShowPatHistory"));
    // isVisibleTo asks whether the button would show if pnlTrans did. isVisible would be false
    // while the panel is closed, and the button would then be hidden whatever the loop decided.
    // The setting can take the button away but not bring it back.
    history->setVisible(history->isVisibleTo(pnlTrans) && SetupData.ShowPatientHistory);
    // One of the two claim commands is enough. This overrules the loop, which shows the button
    // because its own command is empty.
    btnCompanyClaim->setVisible(CommandRegistered(QStringLiteral("CompanyClaimForm"))
                                || CommandRegistered(QStringLiteral("SendWaseelRequest")));
}

// Checks the rights, asks for the kind of claim and opens the window for it: kind 0 leads to the
// company claim, and other kinds that get past the test below lead to the Waseel window.
void TClientMainForm::CompanyClaim()
{
    // A user who may open neither claims window is refused at once, as every
    // other refused menu is, before the kind picker asks the server anything.
    if (!HasPermission(u"Company_Claim", u"Open") && !HasPermission(u"Waseel_Navigator", u"Open")) {
        ShowError(NoPermissionText());
        return;
    }
    const int kind = SelectClaimType();
    // A negative answer means cancelled or unreadable, and kind 1 opens nothing. Of the two kinds
    // stored by default, 0 and 2 both pass.
    if (kind < 0 || kind == 1)
        return;
    RunGuarded([kind] {
        // The check above is passed with either right, so each branch hands over the key of its
        // own window; a user with one of the two rights can still pick the other kind.
        if (kind == 0)
            OpenFromMenu(QStringLiteral("Company_Claim"), QStringLiteral("CompanyClaimForm"));
        else
            OpenFromMenu(QStringLiteral("Waseel_Navigator"), QStringLiteral("SendWaseelRequest"));
    });
}

// Follows the screens' area so that an open side menu keeps its place and height when the window
// is resized. The event is passed on, so the area still handles it itself.
bool TClientMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MdiArea && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placePanels();
    return QMainWindow::eventFilter(watched, event);
}

void TClientMainForm::placePanels()
{
    // The area and the panels share the central widget as parent, so the area's geometry can be
    // used for them without mapping coordinates.
    const QRect area = MdiArea->geometry();
    for (TvelPanel *panel : {pnlSetup, pnlTrans, pnlFinance, pnlSystem}) {
        const int width = panel->width();
        // QRect::right() is the last column inside the area, hence the + 1. For an area from 0
        // with width 1280, right() is 1279, and a panel of 260 starts at 1020 and covers the
        // columns up to 1279. Left to right, it starts at the area's left edge.
        const int x = centralWidget()->isRightToLeft() ? area.right() + 1 - width : area.left();
        panel->setGeometry(x, area.top(), width, area.height());
    }
}

// Opens one side menu and closes the others, so two are not open over each other. The panel is
// placed before it is shown, so it does not appear at an old position first.
void TClientMainForm::showPanel(TvelPanel *panel)
{
    for (TvelPanel *other : {pnlSetup, pnlTrans, pnlFinance, pnlSystem}) {
        if (other != panel)
            hidePanel(other);
    }
    placePanels();
    panel->show();
    // The screens' area was created after the panels and so lies above them; without this the menu
    // would open behind it.
    panel->raise();
    markSection(panel);
}

void TClientMainForm::markSection(TvelPanel *panel)
{
    // The section buttons are checkable and flip their own state at a click, so the state is set
    // afresh from the panel that is open. btnReports has no panel and therefore ends up unchecked
    // whatever panel is passed.
    const std::pair<TvelSpeedButton *, TvelPanel *> sections[] = {{btnSetupData, pnlSetup},
                                                                  {btnTransactions, pnlTrans},
                                                                  {btnFinancials, pnlFinance},
                                                                  {btnReports, nullptr},
                                                                  {btnSystemControl, pnlSystem}};
    for (const auto &[button, owned] : sections)
        button->setChecked(panel && owned == panel);
}

void TClientMainForm::hidePanel(TvelPanel *panel)
{
    // A panel button keeps the focus after its click; hidden with it, the
    // focus would move on to the next control of the window, inside some
    // other screen, and bring that screen to the front.
    if (QWidget *focus = QApplication::focusWidget(); focus && panel->isAncestorOf(focus))
        focus->clearFocus();
    panel->hide();
}

// Closes the four side menus and clears the section marks. The second step also unchecks
// btnReports, which has just checked itself when the call comes from its click.
void TClientMainForm::hidePanels()
{
    for (TvelPanel *panel : {pnlSetup, pnlTrans, pnlFinance, pnlSystem})
        hidePanel(panel);
    markSection(nullptr);
}

void TClientMainForm::runReports()
{
    // The menus are closed before the report browser opens, because the browser is modal and they
    // could not be closed while it is up.
    hidePanels();
    if (CommandRegistered(QStringLiteral("ShowReportBrowser")))
        RunCommand(QStringLiteral("ShowReportBrowser"), QString());
}

void TClientMainForm::setStatus(const QString &text)
{
    stat1[0]->setText(text);
    // Painted at once: the caller goes on to work on this same thread, and a normal update would
    // wait until control is back in the event loop.
    stat1[0]->repaint();
}

QString TClientMainForm::statusText() const
{
    return stat1[0]->text();
}

// The common way out of the program. m_ending is set before the hook runs, so a close query raised
// on the way out does not ask again. The exit code is passed through: 1 for a start-up given up, 0
// for a normal end, RestartExitCode for a change of language.
void TClientMainForm::endProgram(int exitCode)
{
    m_ending = true;
    Timer->stop();
    if (EndProgram)
        EndProgram(exitCode);
}

void TClientMainForm::CloseAtOnce()
{
    // At once, unless a screen holds input that the closing would lose: then
    // the closing question first, and every screen closes as its own close allows.
    bool unsaved = false;
    for (QWidget *screen : ScreensInMainWindow()) {
        const TvelForm *fx = TvelForm::of(screen);
        // A screen without a TvelForm counts as holding nothing. Once one screen with unsaved
        // input is found, the others are no longer asked.
        unsaved = unsaved || (fx && fx->HoldsUnsavedChanges());
    }
    if (unsaved && !Sure(Fx->GetBiString(1), false))
        return;
    // A screen may still refuse to close even after the user said yes; the program then keeps
    // running.
    if (CloseAllChildForms(MdiArea))
        endProgram(0);
}

// Connects, then compares versions, and answers with the reason when it cannot go on: Halted when
// the user gives up the connection settings, Terminated when the server's version does not match.
// It ends nothing itself; runStartup turns the answer into an exit code.
TClientMainForm::StartupResult TClientMainForm::connectAndCheckVersion()
{
    setStatus(QStringLiteral("Connecting to Server"));
    // Each failed attempt opens the connection settings. Ok tries again, so the loop ends by a
    // connection or by a cancelled dialog.
    while (!m_dm.ServerConnect()) {
        TSetupConnection setup(m_dm, this);
        if (setup.exec() != QDialog::Accepted)
            return StartupResult::Halted;
    }
    // MethodAdminClient() is used here without a null test, relying on the connection made just
    // above.
    const QString version = m_dm.MethodAdminClient()->GetVersion();
    if (!StartupRules::VersionMatches(version)) {
        ShowError(Fx->GetBiString(6));
        return StartupResult::Terminated;
    }
    setStatus(Fx->GetBiString(3));
    return StartupResult::Ready;
}

void TClientMainForm::TimerTimer()
{
    // Stopped before anything else. With an interval of 0 the timer would fire again inside the
    // event loop of the login window and begin a second start-up. ChangeCurrentUser calls this
    // method directly, when the timer is already stopped.
    Timer->stop();
    // Set in advance, so that an exception out of runStartup leaves Stopped and not the result of
    // an earlier login.
    m_lastStartup = StartupResult::Stopped;
    RunGuarded([this] { m_lastStartup = runStartup(); });
}

// Runs the login with the server check inside it, then brings the window into line with the
// settings and opens the first screen. A failed check is dealt with before a failed login, because
// its result decides the exit code.
TClientMainForm::StartupResult TClientMainForm::runStartup()
{
    // The login window shows at once; the connection and the version check
    // run while it is on the screen, and its Ok waits for them.
    // Closed before the check ran, the window counts as a login given up.
    StartupResult checked = StartupResult::Ready;
    // The lambda writes to checked, a local of this method, so ShowLogin must be finished with it
    // when it returns.
    const bool loggedIn = ShowLogin(m_dm, this, [this, &checked] {
        checked = StartupResult::Stopped; // unless the check ends
        RunGuarded([this, &checked] { checked = connectAndCheckVersion(); });
        return checked == StartupResult::Ready;
    });
    // Halted ends the program with 1 and Terminated with 0. Stopped, left by a check that threw,
    // is just returned and ends nothing.
    if (checked != StartupResult::Ready) {
        if (checked == StartupResult::Halted)
            endProgram(1);
        else if (checked == StartupResult::Terminated)
            endProgram(0);
        return checked;
    }
    if (!loggedIn) {
        endProgram(1);
        return StartupResult::Halted;
    }
    setStatus(Fx->GetBiString(7));
    applyHijriBox();
    ContractsNotice(true);
    ExpireReservations();
    // The second pass over the buttons. It follows the login because the Patient history button
    // depends on SetupData.ShowPatientHistory, which may differ from what the constructor saw.
    RefreshButtons();
    // The user is in; a first screen that refuses (after saying why) leaves it so.
    m_lastStartup = StartupResult::Ready;
    // If this throws, the assignment in TimerTimer is skipped, which is why m_lastStartup was set
    // to Ready just before.
    openFirstScreen();
    return StartupResult::Ready;
}

void TClientMainForm::applyHijriBox()
{
    const bool hijri = SetupData.UseHijri;
    lblHijriAdjust->setVisible(hijri);
    spnHijriAdjust->setVisible(hijri);
    // The box accepts -2 to 2, and QSpinBox pulls a value beyond that to the nearest end: 3 would
    // show as 2.
    if (hijri)
        spnHijriAdjust->setValue(SetupData.iHijriAdjust);
}

// Counts the contracts that fall under the warning rule and, when there are some, shows the yellow
// button and runs the PrintRep504 command if it is registered. The message box is optional; the
// count is returned in either case.
int TClientMainForm::ContractsNotice(bool withMessage)
{
    const QString where = StartupRules::ExpiringContractsWhere(WorkingRealDay(TodayIntDate()), SetupData.WarnDayInc);
    const int count = RemoteDCount(QStringLiteral("Company_Contracts"), where);
    // Hidden first, so that a notice from an earlier login does not stay when the new count is
    // zero.
    btnRep504edit->hide();
    // A zero or negative count shows no notice and goes back to the caller unchanged.
    if (count <= 0)
        return count;
    if (withMessage)
        ShowMsg(StartupRules::ContractsNoticeText(count, Vel::AppRightToLeft()));
    // Both captions are set, false giving the English text and true the Arabic, while the message
    // above needs just the language in use.
    btnRep504edit->setCaption_e(StartupRules::ContractsNoticeText(count, false));
    btnRep504edit->setCaption_a(StartupRules::ContractsNoticeText(count, true));
    btnRep504edit->show();
    // Paints the button now, before the report command takes over the thread.
    repaint();
    if (CommandRegistered(QStringLiteral("PrintRep504")))
        RunCommand(QStringLiteral("PrintRep504"));
    return count;
}

void TClientMainForm::openFirstScreen()
{
    // The first screen depends on the logged-in user. If its command is not registered, the window
    // stays empty without an error.
    const QString command = StartupRules::FirstScreenCommand(CurrentUser);
    if (CommandRegistered(command))
        RunCommand(command);
}

// Repeats the whole start-up, login window included, once the screens are closed. One screen that
// refuses to close keeps the present user. Giving up the new login ends the program, just as it
// does at the first start.
void TClientMainForm::ChangeCurrentUser()
{
    if (!CloseAllChildForms(MdiArea))
        return;
    TimerTimer();
}

// Asks, closes the screens, stores the other language and ends with the restart code. Storing
// comes after the closing, so a screen that refuses to close leaves the stored language untouched.
void TClientMainForm::SwitchLanguage()
{
    if (!Sure(Fx->GetBiString(5), false))
        return;
    // The screens close first; one holding input that its close keeps stops the switch.
    if (!CloseAllChildForms(MdiArea))
        return;
    QString error;
    // There is no return after the error, so this relies on ShowErrorAbort leaving the method;
    // otherwise the program would restart with the language unchanged.
    if (!StartupRules::StoreInterfaceLanguage(!Vel::AppRightToLeft(), &error))
        ShowErrorAbort(QStringLiteral("Error: ") + error);
    endProgram(RestartExitCode);
}

void TClientMainForm::ShowAbout()
{
    // Without a connection there is no client to ask; the box then opens with an empty version.
    const QString version = m_dm.MethodAdminClient() ? m_dm.MethodAdminClient()->GetVersion() : QString();
    TAppAbout box(version, this);
    box.exec();
}

void TClientMainForm::RecalculateCustomerLedger()
{
    // Without the Edit right or without a server client, the method leaves silently, before the
    // first question. The client pointer can then be used below.
    if (!HasPermission(RecalcScreenKey, u"Edit") || !m_dm.MethodAdminClient())
        return;
    if (!Sure(Fx->GetBiString(10), false))
        return;
    // A no here does not cancel; it leads on to the question for one customer, and that prompt can
    // be cancelled. Customer 0 sent to the server stands for the whole list.
    if (SelectYes(Fx->GetBiString(8), false)) {
        m_dm.MethodAdminClient()->RecalcCustLedger(Currency(0));
        return;
    }
    int customer = 0;
    // The bounds take in every int except the lowest, -2147483648, so in practice the range check
    // turns no customer code away.
    if (!AskForInteger(Fx->GetBiString(9), Fx->GetBiString(9), customer, -2147483647, 2147483647))
        return;
    if (m_dm.MethodAdminClient()->RecalcCustLedger(Currency(customer)))
        ShowMsg(Fx->GetBiString(10));
    else
        ShowError(Fx->GetBiString(11));
}
