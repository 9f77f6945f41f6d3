// The contract picker and the list of contracts near their end.
#include "Select_Contract.h"

#include "ContractRules.h"
#include "PatientLists.h"
#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/services/ContractCalls.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Texts by number, Arabic before English. OpenList asks for number 1 when the picker finds no
// contract.
const TxBiStrings &contractListStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("لا توجد سجلات "), QStringLiteral("No Records ")},
    };
    return strings;
}

} // namespace

// Both kinds build the same widgets; the kind then decides the captions, which widgets are
// visible, which buttons react and what a double-click does. A widget added here also needs a
// place in the visibility code below, or it shows in both kinds.
TSelectContractForm::TSelectContractForm(Kind kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("SelectContractForm"));
    m_source.SetDataSet(&m_db);
    auto *layout = new QVBoxLayout(this);
    auto *search = new QHBoxLayout;
    lbSearch =
        Captioned<TvelLabel>(this, QStringLiteral("lbSearch"), QStringLiteral("Company"), QStringLiteral("الشركة"));
    xSearch = new TvelEdit(this);
    xSearch->setObjectName(QStringLiteral("xSearch"));
    search->addWidget(lbSearch);
    search->addWidget(xSearch, 1);
    layout->addLayout(search);

    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    AddReadOnlyColumns(*G, {
                               {"Contract_id", "Contract_id", "Contract Id", "رقم العقد", 80},
                               {"Contract_Name_a", "Contract_Name_e", "Company", "الشركة", 230},
                               {"Date_Start", "Date_Start", "Start Date", "تاريخ البداية", 95},
                               {"Date_Stop", "Date_Stop", "Stop Date", "تاريخ الإيقاف", 95},
                           });
    G->SetDataSource(&m_source);
    layout->addWidget(G, 1);

    cbCopyPatients = Captioned<TvelCheckBox>(this, QStringLiteral("cbCopyPatients"),
                                             QStringLiteral("Copy Patient Files"), QStringLiteral("نسخ ملفات المرضى"));
    layout->addWidget(cbCopyPatients);
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    btnShow = Captioned<TvelBitBtn>(this, QStringLiteral("btnShow"), QStringLiteral("Show"), QStringLiteral("عرض"));
    btnShow->setHotKey(QKeyCombination(Qt::Key_Return));
    btnClose =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnClose"), QStringLiteral("Close"), QStringLiteral("إغلاق"));
    btnClose->setHotKey(QKeyCombination(Qt::Key_Escape));
    layout->addLayout(TrailingButtons({btnOk, btnCancel, btnShow, btnClose}));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The action gets no text here. Its two captions are registered with Fx further down under the
    // name "mHideWarning", which must stay equal to the object name set on the next line.
    mHideWarning = PopupMenu->addAction(QString());
    mHideWarning->setObjectName(QStringLiteral("mHideWarning"));

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(contractListStrings());
    const bool picker = kind == Kind::Picker;
    if (picker) {
        Fx->setCaption_e(QStringLiteral("Contracts"));
        Fx->setCaption_a(QStringLiteral("العقود"));
    } else {
        Fx->setCaption_e(QStringLiteral("Expired Contracts"));
        Fx->setCaption_a(QStringLiteral("عقود أشرفت على الإنتهاء"));
        Fx->BiMenuItems().add(QStringLiteral("mHideWarning"), QStringLiteral("إخفاء التنبيه"),
                              QStringLiteral("Hide Warning"));
        // The menu is connected for the expiring list alone, so a right-click in the picker offers
        // no "Hide Warning".
        G->setContextMenuPolicy(Qt::CustomContextMenu);
        ConnectGuarded(G, &QWidget::customContextMenuRequested, this,
                       [this](const QPoint &at) { PopupMenu->popup(G->viewport()->mapToGlobal(at)); });
    }
    // These belong to the picker; the two lines after the loop do the reverse for Show and Close.
    for (QWidget *w : std::initializer_list<QWidget *>{lbSearch, xSearch, cbCopyPatients, btnOk, btnCancel})
        w->setVisible(picker);
    btnShow->setVisible(!picker);
    btnClose->setVisible(!picker);
    // A hidden button with a hot key still takes its key: only the kind's own buttons have theirs.
    (picker ? btnShow : btnOk)->setEnabled(false);
    (picker ? btnClose : btnCancel)->setEnabled(false);

    connect(xSearch, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { ApplySearch(); }); });
    // Ok closes the picker without looking at the rows. SelectContract checks afterwards whether a
    // contract was really chosen.
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    connect(btnShow, &TvelBitBtn::Click, this, [this] { RunGuarded([this] { ShowContract(); }); });
    connect(btnClose, &TvelBitBtn::Click, this, &QWidget::close);
    connect(G, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_kind == Kind::Picker)
            accept();
        else
            RunGuarded([this] { ShowContract(); });
    });
    ConnectGuarded(mHideWarning, &QAction::triggered, this, [this](bool) { HideWarning(); });
    // Decides row by row while the filter is on. It reads the search text and the interface
    // language at that moment, so nothing has to be stored when either changes. The parameter
    // accept hides QDialog::accept inside this lambda.
    m_db.OnFilterRecord = [this](ClientDataSet &d, bool &accept) {
        const QString name =
            d.FieldByName(Vel::AppRightToLeft() ? QStringLiteral("Contract_Name_a") : QStringLiteral("Contract_Name_e"))
                .AsString();
        accept = ContractRules::ContractNameMatches(name, xSearch->text());
    };
    resize(560, 420);
    // Comes last, after the captions, texts and menu items have been given to Fx.
    Fx->Loaded();
}

TSelectContractForm::~TSelectContractForm()
{
    // The grid is a child widget and is destroyed after m_source and m_db, so it must let go of
    // the source first.
    G->SetDataSource(nullptr);
    // The filter captures this window and reads its search field, so it is removed before the
    // dataset is torn down.
    m_db.OnFilterRecord = nullptr;
}

// The reader for both kinds; it has to run before the window is shown, since the constructor loads
// nothing.
void TSelectContractForm::OpenList(const QString &condition)
{
    ColorFormGrids(this);
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, QStringLiteral("Select_Contractdb"), ContractRules::ActiveContractsSql(condition));
    // A failed read stops here, so the user is not also told that there are no records.
    if (!m_db.Active())
        return;
    // Only the picker reports an empty list; the list of expiring contracts opens empty without a
    // message.
    if (m_kind == Kind::Picker && m_db.IsEmpty())
        ShowError(Fx->GetBiString(1));
}

void TSelectContractForm::ApplySearch()
{
    if (!m_db.Active())
        return;
    // The filter is switched off and on again so that the rows are tested against the new text.
    // Going from "Al" to "Ali" leaves the filter on in both cases, and setting it to true again
    // would be no change. An empty text leaves it off, which lists all loaded rows. No server call
    // is made.
    m_db.SetFiltered(false);
    m_db.SetFiltered(!xSearch->text().isEmpty());
}

// Gives the contract of the current row among those the filter lets through. The 0 for a closed or
// empty list is what ShowContract, HideWarning and SelectContract test for.
int TSelectContractForm::SelectedContract() const
{
    if (!m_db.Active() || m_db.IsEmpty())
        return 0;
    return m_db.FieldByName(QStringLiteral("Contract_id")).AsInteger();
}

int TSelectContractForm::SelectedCompany() const
{
    if (!m_db.Active() || m_db.IsEmpty())
        return 0;
    return m_db.FieldByName(QStringLiteral("Company_id")).AsInteger();
}

void TSelectContractForm::ShowContract()
{
    const int contract = SelectedContract();
    // An empty std::function throws when called, so the handler is tested along with the contract.
    // Company and contract are read from the same current row.
    if (contract > 0 && ShowCompanyAt)
        ShowCompanyAt(SelectedCompany(), contract);
}

void TSelectContractForm::HideWarning()
{
    const int contract = SelectedContract();
    if (contract < 1)
        return;
    // The remote call below has no else branch: it relies on ShowErrorAbort leaving this method
    // when the right is missing.
    if (!HasPermission(QStringLiteral("List_Company"), u"Edit"))
        ShowErrorAbort(NoPermissionText());
    try {
        // The list is not read again afterwards, so the row stays visible in this window after the
        // call.
        ContractCalls::HideWarning(contract);
    } catch (const RemoteCallError &e) {
        ShowError(QStringLiteral("Error: ") + e.message());
    }
}

bool SelectContract(int &contract, bool &copyPatients, const QString &condition)
{
    // Both outputs are cleared first, so each way out with false leaves 0 and false, whatever the
    // caller passed in.
    contract = 0;
    copyPatients = false;
    TSelectContractForm picker(TSelectContractForm::Kind::Picker, QApplication::activeWindow());
    picker.OpenList(condition);
    // exec closes the window but the picker object lives on, so its current row and check box can
    // still be read. Ok on an empty list is accepted by the dialog, yet gives contract 0 here and
    // counts as no choice.
    if (picker.exec() != QDialog::Accepted || picker.SelectedContract() < 1)
        return false;
    contract = picker.SelectedContract();
    copyPatients = picker.cbCopyPatients->isChecked();
    return true;
}

void ShowExpiringContracts(const QString &condition,
                           const std::function<void(int company, int contract)> &showCompanyAt)
{
    // Made with new and without a parent because it stays open after this function returns, unlike
    // the picker above; ShowInMainWindow receives it.
    auto *list = new TSelectContractForm(TSelectContractForm::Kind::Expiring);
    // Set before the window is shown, so that Show and a double-click find the handler in place.
    list->ShowCompanyAt = showCompanyAt;
    list->OpenList(condition);
    ShowInMainWindow(list);
}
