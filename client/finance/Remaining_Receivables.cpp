// The receivables list.
#include "client/finance/Remaining_Receivables.h"

#include "client/core/Ask_For.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/finance/Remaining_ReceivablesRules.h"
#include "client/finance/Select_Bill.h"
#include "client/finance/Select_BillRules.h"
#include "client/finance/Voucher_Adjust.h"
#include "client/finance/Voucher_Collect.h"
#include "client/finance/Voucher_Outlay.h"
#include "client/patients/PatientLists.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/NumberFormat.h"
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
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Shows the patients' balances and starts vouchers from them. ShowRemainingReceivables checks the
// right and creates the single window, whose Open does the first reading. Refreshing and sorting
// go through LoadReceivables too, which queries in the order kept in m_order, refills m_db and
// recomputes the footer. The voucher actions take the patient of the current row, let the user
// pick one of his bills and hand that bill to the voucher screen, so moving the row changes what
// they act on.
const QString provider = QStringLiteral("Remaining_Receivables");

// The numbers are the keys given to Fx->GetBiString: 1 and 2 begin the footer texts, 3 and 4 serve
// the search prompt, 5 is the failed search. The table is built on the first call and lives on, so
// returning a reference is sound.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("إجمالي المستحقات:"), QStringLiteral("Total dues:")},
        {2, QStringLiteral("عدد السجلات:"), QStringLiteral("Total records:")},
        {3, QStringLiteral("بحث"), QStringLiteral("Find")},
        {4, QStringLiteral("اسم المريض"), QStringLiteral("Patient name")},
        {5, QStringLiteral("لا توجد سجلات مطابقة."), QStringLiteral("No matched records.")},
    };
    return table;
}

} // namespace

// m_source may take the address of m_db here because the class declares m_db first; swapping the
// two members would change the order of construction.
TRemainingReceivables::TRemainingReceivables(QWidget *parent) : QWidget(parent), m_source(&m_db)
{
    setObjectName(QStringLiteral("RemainingReceivables"));
    // Closing the window deletes it, so no pointer to it may be used after close() has taken
    // effect.
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("Patient receivables"));
    Fx->setCaption_a(QStringLiteral("مستحقات المرضى"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QHBoxLayout;
    title->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()), 1);
    btnClose2 =
        Captioned<TvelSpeedButton>(this, QStringLiteral("btnClose2"), QStringLiteral("Close"), QStringLiteral("إغلاق"));
    btnClose2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(btnClose2, &TvelSpeedButton::Click, this, [this] { close(); });
    title->addWidget(btnClose2);
    layout->addLayout(title);
    buildToolbar(layout);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    buildGrid();
    layout->addWidget(G, 1);
    auto *footer = new QHBoxLayout;
    lbDues = new TvelLabel(this);
    lbDues->setObjectName(QStringLiteral("lbDues"));
    lbCount = new TvelLabel(this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    footer->addWidget(lbDues, 1);
    footer->addWidget(lbCount);
    layout->addLayout(footer);

    // The query brings only the signed Due. These two fields are computed on the client, and their
    // names must match the grid columns and the handler below.
    for (const char *name : {"Debits", "Credits"}) {
        Field &f = m_db.Add<CurrencyField>(QString::fromLatin1(name));
        f.SetFieldKind(FieldKind::Calculated);
        f.SetDisplayFormat(NumberFormat::MoneyPicture());
    }
    // Puts the signed due on one side: 150 shows as Debits 150, and -40 as Credits 40 without its
    // sign.
    m_db.OnCalcFields = [](ClientDataSet &set) {
        const DueSides sides = SidesOfDue(set.FieldByName(QStringLiteral("Due")).AsCurrency());
        set.FieldByName(QStringLiteral("Debits")).SetAsCurrency(sides.debits);
        set.FieldByName(QStringLiteral("Credits")).SetAsCurrency(sides.credits);
    };
    m_db.AfterScroll = [this](ClientDataSet &) { G->viewport()->update(); };

    // Ctrl+F8 is Adjust as well as the button's own Shift+F8.
    Fx->setOnKeyDown([this](QKeyEvent *event) {
        // The modifiers are compared for equality, so Ctrl+Shift+F8 does not count as this key.
        if (event->key() == Qt::Key_F8 && event->modifiers() == Qt::ControlModifier) {
            RunGuarded([this] { Adjust(); });
            return true;
        }
        return false;
    });
    Fx->Loaded();
    setMinimumSize(700, 420);
    resize(700, 480);
}

TRemainingReceivables::~TRemainingReceivables()
{
    // The grid is a child widget and is destroyed by the QWidget base, after the members m_source
    // and m_db are gone. Detaching it first keeps it from reaching a data source that no longer
    // exists.
    G->SetDataSource(nullptr);
}

void TRemainingReceivables::buildToolbar(QBoxLayout *layout)
{
    btnCollect = NewBarButton(this, "btnCollect", "Collect", "قبض", QKeyCombination(Qt::Key_F8), [this] { Collect(); });
    btnAdjust = NewBarButton(this, "btnAdjust", "Adjust", "تسوية", QKeyCombination(Qt::ShiftModifier, Qt::Key_F8),
                             [this] { Adjust(); });
    btnOutlay = NewBarButton(this, "btnOutlay", "Outlay", "صرف", QKeyCombination(Qt::Key_F11), [this] { Outlay(); });
    btnFind = NewBarButton(this, "btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3), [this] { Find(); });
    // Gets no action here, because its click opens SortMenu and is connected below, once the menu
    // is built.
    btnSort = NewBarButton(this, "btnSort", "Sort", "ترتيب", QKeyCombination(Qt::Key_F9));
    btnPrint = NewBarButton(this, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    btnRefresh = NewBarButton(this, "btnRefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5),
                              [this] { LoadReceivables(); });
    btnClose = NewBarButton(this, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape));
    connect(btnClose, &TvelSpeedButton::Click, this, [this] { close(); });

    SortMenu = new QMenu(this);
    SortMenu->setObjectName(QStringLiteral("SortMenu"));
    for (const ReceivablesOrder &o : ReceivablesOrders()) {
        QAction *action = SortMenu->addAction(o.english);
        action->setObjectName(o.name);
        // The captions are registered under the action's object name, so this name and the one set
        // just above must stay the same.
        Fx->BiMenuItems().add(o.name, o.arabic, o.english);
        const QString order = o.order;
        connect(action, &QAction::triggered, this, [this, order] { RunGuarded([this, order] { SortBy(order); }); });
    }
    connect(btnSort, &TvelSpeedButton::Click, this, [this] { PopupUnder(btnSort, SortMenu); });

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnCollect, btnAdjust, btnOutlay, btnFind, btnSort, btnPrint,
                                                       btnRefresh, btnClose})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);
}

void TRemainingReceivables::buildGrid()
{
    AddReadOnlyColumns(*G, {
                               {"Cust_name", "Cust_name_e", "Patient name", "اسم المريض", 220},
                               {"FileTypeNameA", "FileTypeNameE", "File type", "نوع الملف", 110},
                               {"File_id", "File_id", "File no.", "رقم الملف", 80},
                               {"Credits", "Credits", "Credit", "دائن", 100},
                               {"Debits", "Debits", "Debit", "مدين", 100},
                           });
    G->SetDataSource(&m_source);
}

bool TRemainingReceivables::Open()
{
    ColorFormGrids(this);
    // Must come before the first reading: LoadReceivables appends m_order to the query, and an
    // empty one would leave "order by" with nothing after it.
    m_order = ReceivablesOrders().first().order;
    return RunGuarded([this] {
        LoadReceivables();
        // A reading can end with the set still closed and no exception thrown. Throwing here makes
        // RunGuarded report that case as a failure too.
        if (!m_db.Active())
            throw SilentAbort();
    });
}

// Reads the list in the current order, then walks all its rows to get the total and the count. If
// the set is not open afterwards, the footer shows a total and a count of zero.
void TRemainingReceivables::LoadReceivables()
{
    try {
        ClientDataSet *set = &m_db;
        OpenRemoteDataSet(set, provider, ReceivablesSql(m_order));
        // Debit total less credit total: the sum of the dues, exact.
        m_total = Currency();
        int count = 0;
        if (m_db.Active()) {
            // The walk moves the current row, so its place is kept first, and the controls are
            // disabled so that the grid does not follow every step.
            const Bookmark here = m_db.GetBookmark();
            m_db.DisableControls();
            for (m_db.First(); !m_db.Eof(); m_db.Next()) {
                // The dues are added with their signs: 300 owed by one patient and 50 in credit
                // for another (-50) give 250.
                m_total += m_db.FieldByName(QStringLiteral("Due")).AsCurrency();
                ++count;
            }
            // When the bookmark cannot be used, the list goes to its first row instead of staying
            // at the end where the loop left it.
            if (m_db.BookmarkValid(here))
                m_db.GotoBookmark(here);
            else
                m_db.First();
            m_db.EnableControls();
        }
        lbDues->setText(DuesTotalText(Fx->GetBiString(1), m_total));
        lbCount->setText(RecordsText(Fx->GetBiString(2), count));
    } catch (const SilentAbort &) {
        // Caught ahead of the general handler and passed on as it is, so that it gets no second
        // message here.
        throw;
    } catch (const std::exception &e) {
        ShowErrorAbort(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
}

void TRemainingReceivables::SortBy(const QString &order)
{
    // The order text goes into the SQL as it stands, so only a text equal to one of the listed
    // orders is accepted. With any other, m_order keeps its value and the list is simply read
    // again.
    for (const ReceivablesOrder &o : ReceivablesOrders())
        if (o.order == order)
            m_order = order;
    LoadReceivables();
}

void TRemainingReceivables::Find()
{
    QString typed;
    if (!AskForText(Fx->GetBiString(3), Fx->GetBiString(4), typed, false))
        return;
    FindName(typed);
}

void TRemainingReceivables::FindName(const QString &typed)
{
    // Searches the Customers table and not the loaded rows; the reading direction decides which
    // name column is compared.
    const QVariant found = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_id"),
                                         ReceivablesFindCriteria(typed, Vel::AppRightToLeft()));
    // A result that is no number, as when no patient matches, becomes zero and so fails the test
    // below.
    const Currency custId = Currency::parse(found.toString()).value_or(Currency());
    // Locate comes last because it moves the current row when it succeeds. A patient found in the
    // table but absent from the rows last read ends in the same message as no match.
    if (custId <= Currency() || !m_db.Active() || !m_db.Locate(QStringLiteral("Cust_id"), QVariant::fromValue(custId)))
        ShowErrorAbort(Fx->GetBiString(5));
}

// Passes the current row's patient to the picker. The callers do nothing on false, so an empty
// list or a cancelled picker opens no voucher.
bool TRemainingReceivables::pickBill(int mode, int &billType, int &billId)
{
    if (!m_db.Active() || m_db.IsEmpty())
        return false;
    return SelectBill(billType, billId, mode, m_db.FieldByName(QStringLiteral("Cust_id")).AsCurrency());
}

void TRemainingReceivables::Collect()
{
    int billType = 0, billId = 0;
    // BillsDue offers only bills whose net exceeds the amount paid. The 0 is the voucher number,
    // and -1 is the value the registered command also uses when no cap is given.
    if (pickBill(BillsDue, billType, billId))
        ShowVoucherCollect(billType, billId, 0, Currency(-1));
}

void TRemainingReceivables::Adjust()
{
    int billType = 0, billId = 0;
    // BillsAll adds no condition on the balance, so a bill that is exactly settled can be adjusted
    // as well.
    if (pickBill(BillsAll, billType, billId))
        ShowVoucherAdjustFor(billType, billId, 0);
}

void TRemainingReceivables::Outlay()
{
    int billType = 0, billId = 0;
    // BillsOverpaid offers only bills paid beyond their net, such as a net of 200 with 250 paid.
    if (pickBill(BillsOverpaid, billType, billId))
        ShowVoucherOutlay(billType, billId, 0);
}

void TRemainingReceivables::Print()
{
    const QString command = QStringLiteral("PrintRep401Ordered");
    // The report is reached by its command name, so this screen needs no link to it; where the
    // command is not registered, the button does nothing. The report receives the list's current
    // order text.
    if (CommandRegistered(command))
        RunCommand(command, m_order);
}

void ShowRemainingReceivables()
{
    bool allowed = false;
    // allowed starts as false and is set only by a CheckOpen that returns, so a check that aborts
    // inside RunGuarded counts as a refusal.
    RunGuarded([&] { allowed = CheckOpen(QStringLiteral("Remaining_Receivables")); });
    if (!allowed)
        return;
    OpenSingleScreen(QStringLiteral("RemainingReceivables"), []() -> QWidget * {
        auto *list = new TRemainingReceivables;
        // A list that could not be read is never shown or closed, so delete-on-close would not
        // free it; it is deleted here and null is returned in its place.
        if (!list->Open()) {
            delete list;
            return nullptr;
        }
        return list;
    });
}
