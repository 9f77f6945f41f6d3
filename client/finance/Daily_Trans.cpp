// The day journal.
#include "client/finance/Daily_Trans.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DataModule.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/finance/Daily_TransRules.h"
#include "client/finance/Select_BillRules.h"
#include "client/finance/VoucherFormRules.h"
#include "client/finance/VoucherPickers.h"
#include "client/finance/Voucher_Adjust.h"
#include "client/finance/Voucher_Collect.h"
#include "client/finance/Voucher_Deposit.h"
#include "client/finance/Voucher_Draw.h"
#include "client/finance/Voucher_Outlay.h"
#include "client/patients/PatientLists.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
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
#include <QVBoxLayout>

namespace {

// Shows one day's vouchers in a grid and lets the user move between days and add, edit, delete or
// print. The shown day m_date and the dataset m_db are the shared state: a change of day sets
// m_date and calls LoadDay, which reopens m_db and refreshes the totals, the count and the
// buttons. Edit and Delete take the voucher's key from the current row of m_db and hand the work
// to a voucher window or the server. Open has to run before the window is used, since it sets the
// first day; ShowDailyTrans does that and drops the window if it fails.
const QString provider = QStringLiteral("Daily_Trans");

// The numbers are the keys given to GetBiString: LoadDay asks for 1, DeleteVoucher for 2 and 3.
// Renumbering an entry means changing those calls too.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("عدد السجلات ="), QStringLiteral("Record count =")},
        {2, QStringLiteral("محاولة حذف هذه الحركة:"), QStringLiteral("Attempt to delete this transaction:")},
        {3, QStringLiteral("لم يتم حذف السند."), QStringLiteral("The voucher was not deleted.")},
    };
    return table;
}

// One entry of the Add menu. The name becomes the action's object name, under which its two
// captions are registered, so it has to be unique in the table.
struct AddItem
{
    const char *name, *english, *arabic;
    int kind;
};
// The menu shows the entries in this order. A new kind needs a row here and a case in both
// AddVoucher, which ignores kinds it doesn't list, and EditVoucher, whose default opens the draw
// window.
const AddItem addItems[] = {
    {"btnCollect", "Collecting slip", "سند قبض", finance::Collecting},
    {"btnOutlay", "Outlay slip", "سند صرف", finance::Outlay},
    {"btnAdjust", "Adjustment", "تسوية", finance::Adjustment},
    {"btnDeposit", "Cash deposit", "إيداع نقدي", finance::Deposit},
    {"btnDraw", "Cash draw", "سحب نقدي", finance::Draw},
};

const uint32_t deletedFont = 8421504; // grey

} // namespace

// The order of the steps matters: Fx must exist before buildToolbar registers menu captions with
// it, and Fx->Loaded() comes after the controls and handlers are in place. Nothing is read here;
// the dataset stays closed until Open.
TDailyTrans::TDailyTrans(QWidget *parent) : QWidget(parent), m_source(&m_db)
{
    setObjectName(QStringLiteral("DailyTrans"));
    // Closing the window destroys it, so a later ShowDailyTrans starts with a new journal on
    // today's date.
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral(" DailyTransactions"));
    Fx->setCaption_a(QStringLiteral(" الحركات المالية اليومية"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    buildToolbar(layout);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    buildGrid();
    layout->addWidget(G, 1);
    buildFooter(layout);

    // The time column is no field of the query: it is worked out for each record from the number
    // in Trans_time. The grid column finds it by this name.
    Field &time = m_db.Add<StringField>(QStringLiteral("TransTimeStr"), 8);
    time.SetFieldKind(FieldKind::Calculated);
    m_db.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("TransTimeStr"))
            .SetAsString(IntTimeToText(set.FieldByName(QStringLiteral("Trans_time")).AsInteger(), SettingsCalendar()));
    };
    m_db.AfterScroll = [this](ClientDataSet &) { afterScroll(); };
    // Debits and Credits come with the opened query, so their money format is set after each
    // opening and not once here.
    m_db.AfterOpen = [](ClientDataSet &set) {
        for (const char *name : {"Debits", "Credits"})
            set.FieldByName(QString::fromLatin1(name)).SetDisplayFormat(NumberFormat::MoneyPicture());
    };

    Fx->setOnActivate([this](QObject *) { RunGuarded([this] { Activate(); }); });
    // At every activation: a voucher saved in another window shows up.
    WhenReactivated(this, [this] { RunGuarded([this] { Activate(); }); });
    Fx->Loaded();
    setMinimumSize(780, 420);
    resize(780, 480);
}

TDailyTrans::~TDailyTrans()
{
    // The grid is a child widget and is deleted by the QWidget destructor, after the members
    // m_source and m_db are gone. Without this line it would still point to a destroyed data
    // source.
    G->SetDataSource(nullptr);
}

void TDailyTrans::buildToolbar(QBoxLayout *layout)
{
    btnPrior = NewBarButton(this, "btnPrior", "Prior", "السابق", QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus),
                            [this] { Prior(); });
    btnNext = NewBarButton(this, "btnNext", "Next", "التالي", QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus),
                           [this] { Next(); });
    btnDate = NewBarButton(this, "btnDate", "Date", "التاريخ", QKeyCombination(Qt::Key_F5), [this] { PickDate(); });
    // No click handler is given here, unlike the other buttons; the click is connected below, once
    // the menu exists.
    btnAdd = NewBarButton(this, "btnAdd", "Add", "إضافة", QKeyCombination(Qt::Key_F4));
    btnEdit = NewBarButton(this, "btnEdit", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
                           [this] { EditVoucher(); });
    btnDelete = NewBarButton(this, "btnDelete", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
                             [this] { DeleteVoucher(); });
    btnPrint = NewBarButton(this, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    btnRefresh = NewBarButton(this, "btnRefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5),
                              [this] { LoadDay(); });
    btnClose = NewBarButton(this, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });

    // The Add button pops its menu up under itself.
    AddMenu = new QMenu(this);
    AddMenu->setObjectName(QStringLiteral("AddMenu"));
    for (const AddItem &item : addItems) {
        QAction *action = AddMenu->addAction(QString::fromUtf8(item.english));
        action->setObjectName(QString::fromLatin1(item.name));
        Fx->BiMenuItems().add(action->objectName(), QString::fromUtf8(item.arabic), QString::fromUtf8(item.english));
        const int kind = item.kind;
        connect(action, &QAction::triggered, this, [this, kind] { RunGuarded([this, kind] { AddVoucher(kind); }); });
    }
    connect(btnAdd, &TvelSpeedButton::Click, this, [this] { PopupUnder(btnAdd, AddMenu); });

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnPrior, btnNext, btnDate, btnAdd, btnEdit, btnDelete, btnPrint,
                                                       btnRefresh, btnClose})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);
}

void TDailyTrans::buildGrid()
{
    // Mind the order within an entry: the field pair goes Arabic then English, but the captions go
    // English then Arabic. Where a field has no second language its name stands twice.
    AddReadOnlyColumns(*G, {
                               {"TransTimeStr", "TransTimeStr", "Time", "الوقت", 70},
                               {"TransTypeA", "TransTypeE", "Voucher", "السند", 100},
                               {"Trans_id", "Trans_id", "Serial", "الرقم", 60},
                               {"Cust_name", "Cust_name", "Patient name", "اسم المريض", 180},
                               {"FileTypeA", "FileTypeE", "File type", "نوع الملف", 90},
                               {"File_id", "File_id", "File no.", "رقم الملف", 70},
                               {"Debits", "Debits", "Debits", "مدين", 80},
                               {"Credits", "Credits", "Credits", "دائن", 80},
                           });
    G->SetDataSource(&m_source);
    // Deleted vouchers: grey text on the row's colour a shade darker.
    G->_OnCellColor = [this](GridEngine &, int, QColor &font, QColor &cell) {
        // The closed and empty tests must come before the field is read. The flag belongs to the
        // current record of m_db, so the colouring relies on the set standing on the row being
        // painted.
        if (!m_db.Active() || m_db.IsEmpty() || !m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean())
            return;
        font = GridEngine::colorOf(deletedFont);
        // ShiftColor works on a Windows colour number, with red in the lowest byte and blue in the
        // third. Red 255, green 240 and blue 200 pack to 0xC8F0FF.
        const uint32_t windows = uint32_t(cell.red()) | uint32_t(cell.green()) << 8 | uint32_t(cell.blue()) << 16;
        cell = GridEngine::colorOf(Vel::ShiftColor(windows, -16));
    };
    connect(G, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { EditVoucher(); }); });
    G->OnKeyDown = [this](GridEngine &, int &key, Qt::KeyboardModifiers shift) {
        // Only Enter without Shift, Ctrl or Alt opens the voucher. The keypad modifier is left out
        // of the mask, so the keypad's Enter works as well.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // A key of 0 marks the press as used up, so the grid does not act on it too.
            key = 0;
            EditVoucher();
        }
    };
}

void TDailyTrans::buildFooter(QBoxLayout *layout)
{
    // The label pointer is taken by reference, so the lambda fills the member itself.
    const auto label = [this](TvelLabel *&l, const char *name) {
        l = new TvelLabel(this);
        l->setObjectName(QString::fromLatin1(name));
    };
    label(lbDate, "lbDate");
    label(lbDebits, "lbDebits");
    label(lbCredits, "lbCredits");
    label(lbCount, "lbCount");
    auto *footer = new QHBoxLayout;
    footer->addWidget(lbDate, 1);
    footer->addWidget(Captioned<TvelLabel>(this, QStringLiteral("Debits :"), QStringLiteral("مدين :")));
    footer->addWidget(lbDebits);
    footer->addWidget(Captioned<TvelLabel>(this, QStringLiteral("Credits :"), QStringLiteral("دائن :")));
    footer->addWidget(lbCredits);
    footer->addWidget(lbCount);
    layout->addLayout(footer);
}

bool TDailyTrans::Open()
{
    ColorFormGrids(this);
    m_date = TodayIntDate();
    return RunGuarded([this] {
        LoadDay();
        // A set that is still closed after the load must not count as success; the abort makes
        // RunGuarded answer false without a second message.
        if (!m_db.Active())
            throw SilentAbort();
    });
}

void TDailyTrans::SetShownDate(int date)
{
    m_date = date;
    LoadDay();
}

// The grid, the date label and the totals use the same m_date and adjustment, so they describe the
// same day. The totals are asked from the server with their own criteria and not added up from the
// grid, because the grid also holds deleted vouchers, which the totals leave out.
void TDailyTrans::LoadDay()
{
    try {
        ClientDataSet *set = &m_db;
        OpenRemoteDataSet(set, provider, DailyTransSql(m_date, SetupData.iHijriAdjust));
        lbDate->setText(QStringLiteral(" ")
                        + LongDateText(m_date, SetupData.iHijriAdjust, false, SettingsCalendar(), Vel::AppRightToLeft())
                        + QStringLiteral(" "));
        const QString criteria = DayTotalsCriteria(m_date, SetupData.iHijriAdjust);
        lbDebits->setText(QStringLiteral(" ")
                          + DayAmountText(RemoteDSum(QStringLiteral("Vouchers"), QStringLiteral("Debits"), criteria)));
        lbCredits->setText(
            QStringLiteral(" ")
            + DayAmountText(RemoteDSum(QStringLiteral("Vouchers"), QStringLiteral("Credits"), criteria)));
        // The count covers the grid's rows, deleted ones included, so it can be higher than the
        // number of vouchers behind the totals.
        lbCount->setText(RecordCountText(Fx->GetBiString(1), m_db.Active() ? m_db.RecordCount() : 0));
        // Called directly as well as from AfterScroll, so the buttons are also right for a day
        // without rows.
        afterScroll();
    } catch (const SilentAbort &) {
        // A silent abort passes through as it is; the handler below would turn other exceptions
        // into a message headed by the object name.
        throw;
    } catch (const std::exception &e) {
        ShowErrorAbort(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
}

void TDailyTrans::afterScroll()
{
    const bool row = m_db.Active() && !m_db.IsEmpty();
    btnEdit->setEnabled(row);
    // The Deleted field is read only when there is a row. A deleted voucher can still be opened
    // with Edit, but not deleted again.
    btnDelete->setEnabled(row && !m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean());
}

void TDailyTrans::Activate()
{
    // An activation that comes before Open has read a day does nothing.
    if (!m_db.Active())
        return;
    const bool row = !m_db.IsEmpty();
    // The key is taken before LoadDay, because reopening the set loses the current row. The -1
    // values are never searched for, as Locate runs only if there was a row.
    const int type = row ? m_db.FieldByName(QStringLiteral("Trans_type")).AsInteger() : -1;
    const int id = row ? m_db.FieldByName(QStringLiteral("Trans_id")).AsInteger() : -1;
    LoadDay();
    if (row)
        m_db.Locate(QStringLiteral("Trans_type;Trans_id"), QVariantList{type, id});
}

void TDailyTrans::Prior()
{
    // A step of 0 means there is no day to go to, and the shown day stays.
    if (const int day = StepShownDay(m_date, -1))
        SetShownDate(day);
}

void TDailyTrans::Next()
{
    if (const int day = StepShownDay(m_date, 1))
        SetShownDate(day);
}

void TDailyTrans::PickDate()
{
    // A result of 0 means no date was picked; nothing is read again.
    if (const int picked = PickDateToday(SetupData.UseHijri))
        SetShownDate(picked);
}

void TDailyTrans::AddVoucher(int kind)
{
    // The right is asked before any bill is picked, so a user without it sees no picker.
    if (!HasPermission(VoucherScreenOf(kind).screenKey, u"Add"))
        return;
    int billType = 0, billId = 0;
    switch (kind) {
    case finance::Collecting:
        // The 0 after the bill stands where EditVoucher passes the Trans_id, and marks a new
        // voucher. The pickers differ in the bills they offer: due for collecting, overpaid for
        // outlay, all for an adjustment.
        if (PickPatientBill(BillsDue, billType, billId))
            ShowVoucherCollect(billType, billId, 0, Currency(-1));
        break;
    case finance::Outlay:
        if (PickPatientBill(BillsOverpaid, billType, billId))
            ShowVoucherOutlay(billType, billId, 0);
        break;
    case finance::Adjustment:
        if (PickPatientBill(BillsAll, billType, billId))
            ShowVoucherAdjustFor(billType, billId, 0);
        break;
    case finance::Deposit:
        // A deposit or a draw is tied to no bill, so nothing is picked. These two return without
        // the reload below; the new voucher appears when the journal is activated again.
        ShowVoucherDeposit(0);
        return;
    case finance::Draw:
        ShowVoucherDraw(0);
        return;
    default:
        return;
    }
    LoadDay();
}

void TDailyTrans::EditVoucher()
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    const int type = m_db.FieldByName(QStringLiteral("Trans_type")).AsInteger();
    // The kind is tested first, so VoucherScreenOf is asked only about known kinds and a row of
    // another type is left alone.
    if (!finance::IsVoucherKind(type) || !HasPermission(VoucherScreenOf(type).screenKey, u"Edit"))
        return;
    const int id = m_db.FieldByName(QStringLiteral("Trans_id")).AsInteger();
    const int billType = m_db.FieldByName(QStringLiteral("Bill_type")).AsInteger();
    const int billId = m_db.FieldByName(QStringLiteral("Bill_id")).AsInteger();
    switch (type) {
    case finance::Collecting:
        ShowVoucherCollect(billType, billId, id, Currency(-1));
        break;
    case finance::Outlay:
        ShowVoucherOutlay(billType, billId, id);
        break;
    case finance::Adjustment:
        ShowVoucherAdjustFor(billType, billId, id);
        break;
    case finance::Deposit:
        ShowVoucherDeposit(id);
        break;
    // This is the Draw case: other types were turned away above. A kind added to IsVoucherKind
    // without a case here would open the draw window.
    default:
        ShowVoucherDraw(id);
        break;
    }
}

void TDailyTrans::DeleteVoucher()
{
    if (!m_db.Active() || m_db.IsEmpty() || m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean())
        return;
    const int type = m_db.FieldByName(QStringLiteral("Trans_type")).AsInteger();
    if (finance::IsVoucherKind(type) && !HasPermission(VoucherScreenOf(type).screenKey, u"Delete"))
        return;
    // Type, number and name are copied now, since LoadDay below replaces the row they come from.
    const int id = m_db.FieldByName(QStringLiteral("Trans_id")).AsInteger();
    const QString typeName =
        m_db.FieldByName(Vel::AppRightToLeft() ? QStringLiteral("TransTypeA") : QStringLiteral("TransTypeE"))
            .AsString();
    if (!Sure(DeleteQuestionText(Fx->GetBiString(2), typeName, id), false))
        return;
    bool deleted = false;
    QString reason;
    // There are two ways to fail: the server answers false and its reason is fetched at once, or
    // the call itself throws and the exception gives the reason. Both leave deleted false.
    try {
        deleted = DM->MethodAdminClient()->DeleteVoucher(type, id);
        if (!deleted)
            reason = DM->MethodAdminClient()->ErrorMessage();
    } catch (const RemoteCallError &e) {
        reason = QString::fromStdString(e.what());
    }
    // The day is read again after a refusal too, so the grid shows what the server holds now. A
    // deleted voucher stays in the list greyed, which is why Locate can return to it.
    LoadDay();
    m_db.Locate(QStringLiteral("Trans_type;Trans_id"), QVariantList{type, id});
    // The message comes after the reload. A blank reason is replaced by the general text, so a
    // failure is never shown empty.
    if (!deleted)
        ShowError(reason.trimmed().isEmpty() ? Fx->GetBiString(3) : reason);
}

void TDailyTrans::Print()
{
    const QString command = QStringLiteral("PrintRep404");
    // The report is reached by its command name only; while no such command is registered, the
    // button does nothing.
    if (CommandRegistered(command))
        RunCommand(command, QString::number(m_date));
}

void ShowDailyTrans()
{
    if (!HasPermission(u"Daily_Trans", u"Open"))
        return;
    // The name has to match the object name set in the constructor, as the journal exists once
    // under it.
    OpenSingleScreen(QStringLiteral("DailyTrans"), []() -> QWidget * {
        auto *journal = new TDailyTrans;
        if (!journal->Open()) {
            // The window was never shown or closed, so its delete-on-close does not apply and it
            // is freed by hand. The null tells the caller that there is no screen to show.
            delete journal;
            return nullptr;
        }
        return journal;
    });
}
