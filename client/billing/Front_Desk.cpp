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
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/NumberFormat.h"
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

// Shows the invoices of one day and starts the work done from them: opening the editors, voiding
// an invoice, setting the waiting state and printing. TfrxontDesk supplies the query, toolbar,
// columns and row actions to the shared TDayListForm, which holds the day. The constructor adds
// the calculated fields and handlers before the first reading, and Open applies the settings from
// SetupData before it loads today. Toolbar buttons for other screens run commands by name, so this
// code does not depend on those screens. Voiding goes to the money service, and the list is then
// read again instead of being changed locally.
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

TfrxontDesk::TfrxontDesk(QWidget *parent)
    : TDayListForm({QStringLiteral("FrontDesk"), QStringLiteral("Front_Desk"), QStringLiteral("Front Desk"),
                    QStringLiteral("إستقبال المرضى"), QStringLiteral("Bill_type;Bill_id")},
                   strings(), parent)
{
    buildToolbar();
    buildGrid();

    // These three fields are not columns of the query. They are declared as calculated before the
    // data set is opened, and the grid shows them by name like the others.
    Field &time = m_db.Add<StringField>(QStringLiteral("BillTimeStr"), 8);
    time.SetFieldKind(FieldKind::Calculated);
    m_db.Add<CurrencyField>(QStringLiteral("debit")).SetFieldKind(FieldKind::Calculated);
    m_db.Add<CurrencyField>(QStringLiteral("credit")).SetFieldKind(FieldKind::Calculated);
    m_db.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("BillTimeStr"))
            .SetAsString(IntTimeToText(set.FieldByName(QStringLiteral("Bill_time")).AsInteger(), SettingsCalendar()));
        // Debit and credit both come from the invoice's net cost and the amount on it, worked out
        // row by row on the client, so they follow those two columns after each reading.
        const FrontDeskRowMoney m = FrontDeskMoneyOf(currencyOf(set.FieldByName(QStringLiteral("NetCost"))),
                                                     currencyOf(set.FieldByName(QStringLiteral("Amount"))));
        set.FieldByName(QStringLiteral("debit")).SetAsCurrency(m.debit);
        set.FieldByName(QStringLiteral("credit")).SetAsCurrency(m.credit);
    };
    // Display formats are put on the fields once the set is open, and again on a later opening, so
    // a change of day or a refresh keeps them. IsPeriodic shows a tick when true and an empty cell
    // when false.
    m_db.AfterOpen = [](ClientDataSet &set) {
        for (const char *name : {"NetCost", "debit", "credit"})
            set.FieldByName(QString::fromLatin1(name)).SetDisplayFormat(NumberFormat::MoneyPicture());
        set.FieldByName(QStringLiteral("IsPeriodic")).OnGetText = [](Field &f, QString &text, bool) {
            text = f.AsBoolean() ? QStringLiteral("√") : QString();
        };
    };
    Fx->Loaded();
    setMinimumSize(900, 440);
    resize(1000, 520);
}

void TfrxontDesk::buildToolbar()
{
    // Makes the click handler for a button that opens another screen. The handler keeps the two
    // char pointers, not copies of the text, so key and command must be string literals, which
    // live as long as the program; a pointer into a temporary would be dead by the time of the
    // click.
    const auto opener = [this](const char *key, const char *command) {
        return [this, key, command] { runOpen(QString::fromLatin1(key), QString::fromLatin1(command)); };
    };
    btnNormalPat = NewBarButton(this, "btnNormalPat", "Normal", "عادى", QKeyCombination(Qt::Key_F4),
                                opener("Edit_Normal_Invoice", "ShowEditNormalInvoice"));
    btnPeriodicPat = NewBarButton(this, "btnPeriodicPat", "Periodic", "دورى", QKeyCombination(Qt::Key_F5),
                                  opener("Edit_Normal_PeriodicProcs", "ShowEditNormalPeriodicProcs"));
    btnInvoice = NewBarButton(this, "btnInvoice", "Company ", "شركات", QKeyCombination(Qt::Key_F6),
                              opener("Edit_Invoice", "ShowEditInvoice"));
    btnInsurPeriodicInvoice =
        NewBarButton(this, "btnInsurPeriodicInvoice", "Periodic Com", "دورى شركات", QKeyCombination(Qt::Key_F7),
                     opener("Edit_InsurPeriodic_Invoice", "ShowEditInsurPeriodicInvoice"));
    btnfollowup = NewBarButton(this, "btnfollowup", "Followup", "المراجعات", QKeyCombination(Qt::Key_Space),
                               opener("Followup_Today", "ShowFollowupToday"));
    btnPeriodicFollowUp = NewBarButton(this, "btnPeriodicFollowUp", "Periodic Followup", "متابعة الدورى",
                                       QKeyCombination(Qt::ControlModifier, Qt::Key_Space),
                                       opener("FollowUp_PeriodicProcs", "ShowFollowUpPeriodicProcs"));
    btnEdit = NewBarButton(this, "btnEdit", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
                           [this] { EditInvoice(); });
    btnDel = NewBarButton(this, "btnDel", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
                          [this] { DeleteInvoice(); });
    makeDayButtons(QKeyCombination(Qt::Key_F9), QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    btnPrint = NewBarButton(this, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    btnRes = NewBarButton(this, "btnRes", "Reservations", "الحجز", QKeyCombination(Qt::Key_F11),
                          opener("Reservations_Day", "ShowReservationsDay"));
    // Made without an action or a shortcut: its click is connected further down, once the menu it
    // opens exists.
    btnWaiting = NewBarButton(this, "btnWaiting", "Waiting", "الانتظار");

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
    // The registry is asked once, while the window is built, so a command registered later does
    // not enable its button until the desk is opened anew. Edit, Delete and Waiting are not in the
    // table because they call methods of this class.
    for (const auto &[b, command] : commands)
        b->setEnabled(CommandRegistered(QString::fromLatin1(command)));

    Menu2 = new QMenu(this);
    Menu2->setObjectName(QStringLiteral("Menu2"));
    connect(btnWaiting, &TvelSpeedButton::Click, this, [this] {
        RunGuarded([this] {
            if (!HasRow())
                return;
            // The menu is filled at the click, after the test for a row and before it pops up, so
            // the states are those read at that moment. An empty list opens no menu.
            FillStateMenu();
            PopupUnder(btnWaiting, Menu2);
        });
    });

    addToolbar({btnNormalPat, btnPeriodicPat, btnInvoice, btnInsurPeriodicInvoice, btnfollowup, btnPeriodicFollowUp,
                btnEdit, btnDel, btnFind, btnDayPrior, btnDayNext, btnGoto, btnPrint, btnRes, btnWaiting, btnrefresh,
                btnClose});
}

void TfrxontDesk::buildGrid()
{
    AddReadOnlyColumns(*G, {
                               {"BillTimeStr", "BillTimeStr", "Time", "الوقت", 70},
                               {"BillTypeA", "BillTypeE", "Type", "النوع", 120},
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
    bindTimedGrid();
    // Marks voided invoices, which stay in the list, with their own font and cell colour. The
    // tests for an open and non-empty set come first, because the Deleted field can only be read
    // from a current row.
    G->_OnCellColor = [this](GridEngine &, int, QColor &font, QColor &cell) {
        if (!m_db.Active() || m_db.IsEmpty() || !m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean())
            return;
        font = GridEngine::colorOf(VoidedRowFont);
        // Packs the colour in the Windows order, with red in the lowest byte. Red 255, green 128
        // and blue 0 give 255 + 128 * 256 = 33023. The voided colour is derived from the cell's
        // present colour, so a row keeps its own shade underneath.
        const uint32_t windows = uint32_t(cell.red()) | uint32_t(cell.green()) << 8 | uint32_t(cell.blue()) << 16;
        cell = GridEngine::colorOf(VoidedRowCell(windows));
    };
    openRowOnEnter([this] { EditInvoice(); });
}

bool TfrxontDesk::Open()
{
    // The shortcut is cleared along with the button, so Ctrl+Delete has nothing to start.
    // DeleteInvoice tests the same setting again, which also covers a direct call.
    if (SetupData.UseZakateRestriction) {
        btnDel->setVisible(false);
        btnDel->setEnabled(false);
        btnDel->setHotKey(QKeyCombination());
    }
    // One setting governs the three periodic buttons. It changes whether they are visible and
    // leaves alone the enabled state that buildToolbar took from the command registry.
    const bool periodics = SetupData.ShowingPeriodics;
    btnPeriodicPat->setVisible(periodics);
    btnPeriodicFollowUp->setVisible(periodics);
    btnInsurPeriodicInvoice->setVisible(periodics);
    LCost->setVisible(SetupData.ShowTotalonFrontDesk);
    // Comes last, so the buttons and the total label are already set up when the first list
    // arrives. Its result tells ShowFrontDesk whether to keep the window.
    return openToday();
}

QString TfrxontDesk::listSql(int day) const
{
    return FrontDeskSql(day, SetupData.iHijriAdjust);
}

void TfrxontDesk::showDayFigures()
{
    // The list holds every invoice of the day: its total needs no second
    // reading of the day on the server.
    showDayTotal(FrontDeskListTotal(m_db));
}

void TfrxontDesk::runOpen(const QString &screenKey, const QString &command, const QString &argument)
{
    RunDayListOpen(screenKey, command, argument);
}

void TfrxontDesk::EditInvoice()
{
    openRowInvoice();
}

void TfrxontDesk::DeleteInvoice()
{
    // Works from the loaded row first and the server last: the setting, the state of the invoice,
    // the user's right, the question, then the void itself. A refusal at one step ends the method,
    // so the user is not asked to confirm something that the row already rules out.
    if (SetupData.UseZakateRestriction || !HasRow())
        return;
    // Type and number are copied out of the row now because they are needed after RefreshList,
    // when the current row may be a different one.
    const int type = m_db.FieldByName(QStringLiteral("Bill_type")).AsInteger();
    const int id = m_db.FieldByName(QStringLiteral("Bill_id")).AsInteger();
    const bool rtl = Vel::AppRightToLeft();
    using finance::MoneyRefusal;
    // This and the next two tests have no return of their own: they rely on ShowErrorAbort leaving
    // the method. If it came back, a voided invoice would go on to the question below.
    if (m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean())
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::AlreadyDeleted, rtl), G);
    // One payment is enough to refuse: an invoice of 200 with 50 paid stops here, while one with 0
    // paid goes on.
    if (currencyOf(m_db.FieldByName(QStringLiteral("Amount"))) > Currency())
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::InvoicePaid, rtl), G);
    if (m_db.FieldByName(QStringLiteral("Claim_id")).AsInteger() > 0)
        ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::InvoiceClaimed, rtl), G);
    // The right depends on the type of invoice. An empty key means that no right is asked for this
    // type, and the method goes on to the question.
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
    // The list is read again after a refusal too, since the refusal can mean that the invoice was
    // changed elsewhere after this list was loaded. Locate then puts the selection back on the
    // same invoice, voided or not.
    RefreshList();
    m_db.Locate(QStringLiteral("Bill_type;Bill_id"), QVariantList{type, id});
    // Left to the end because it ends the method; shown earlier, it would leave the old rows on
    // the screen.
    if (!answer.ok())
        ShowErrorAbort(MoneyAnswerText(answer.refusal, answer.message, rtl), G);
}

void TfrxontDesk::FillStateMenu()
{
    // The chosen state comes back through the callback to SetWaitState. The callback holds this
    // window, which is sound because Menu2 is a child of the window and is deleted with it.
    FillWaitStateMenu(Menu2, FrontDeskStateMenuSql(), [this](int state) { SetWaitState(state); });
}

void TfrxontDesk::SetWaitState(int state)
{
    setRowWaitState(state);
}

void TfrxontDesk::Print()
{
    const QString command = QStringLiteral("PrintRep402");
    // Passes on the query of the last reading, so the report is built from the same selection as
    // the list. The test repeats the one made for the button, because Print can also be called
    // directly; without the command it does nothing.
    if (CommandRegistered(command))
        RunCommand(command, LastSql());
}

void ShowFrontDesk()
{
    // The right is checked before the screen is looked up or built, so a refused user causes no
    // window to be created and no list to be read. It is checked again on a call made while the
    // desk is already open.
    if (!CheckOpen(QStringLiteral("Front_Desk")))
        return;
    OpenSingleScreen(QStringLiteral("FrontDesk"), []() -> QWidget * {
        auto *desk = new TfrxontDesk;
        // A desk that could not load its day is deleted here and null is returned, so no empty
        // window is left behind.
        if (!desk->Open()) {
            delete desk;
            return nullptr;
        }
        return desk;
    });
}
