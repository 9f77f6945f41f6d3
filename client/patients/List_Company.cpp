// The companies screen.
#include "List_Company.h"

#include "ContractRules.h"
#include "List_Company_Classes.h"
#include "List_Contact_ServiceCost.h"
#include "Select_Contract.h"
#include "client/core/Ask_For.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DateEdit.h"
#include "client/core/DatePickers.h"
#include "client/core/MasterListParts.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/services/ContractCalls.h"
#include "client/services/ListFills.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "domain/patients/ContractRules.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbCheckBox.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used for the rights checks. It has the same text as the provider name below but another role, so
// keep the two apart when either one changes.
const QString screenKey = QStringLiteral("List_Company");
const QString companiesProvider = QStringLiteral("List_Company");
const QString contractsProvider = QStringLiteral("List_Company1");

// The numbers are the ids used with GetBiString, so renumbering an entry means changing its
// callers; gaps do no harm. Each entry gives the Arabic text before the English. The table is
// built on the first call and shared from then on.
const TxBiStrings &companyStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("من فضلك أدخل الاسم العربي أو الانجليزي."),
         QStringLiteral("Please enter Arabic or English name.")},
        {2, QStringLiteral("يجب إدخال تاريخ بداية ونهاية العقد."),
         QStringLiteral("You must enter the start and end dates of contract.")},
        {3, QStringLiteral("\"تاريخ النهاية\" غير صحيح. يجب أن يكون بعد \"تاريخ البداية\"."),
         QStringLiteral("Incorrect \"end date\". It must be greater than \"start date\".")},
        {4, QStringLiteral("بحث"), QStringLiteral("Find")},
        {5, QStringLiteral("اسم الشركة"), QStringLiteral("Company name")},
        {7, QStringLiteral("لا توجد سجلات مطابقة."), QStringLiteral("No matched records found.")},
        {11, QStringLiteral("لا يمكن حذف هذا السجل لأنه مستخدم."),
         QStringLiteral("Can't delete this record because it is already deployed.")},
        {17, QStringLiteral("التواريخ غير صحيحة."), QStringLiteral("Incorrect dates.")},
        {18, QStringLiteral("رقم العقد موجود."), QStringLiteral("Contract Id exists.")},
        {19, QStringLiteral("رقم الشركة موجود."), QStringLiteral("Company id exists.")},
        {21, QStringLiteral("سيتم حذف الشركة وحذف جميع العقود والفئات المرتبطة بها."),
         QStringLiteral("Company will be deleted and delete all contracts and classes related to this company.")},
        {22, QStringLiteral("سيتم حذف العقد وجميع الفئات المرتبطة به."),
         QStringLiteral("Contract will be deleted and all classes related to it.")},
        {23, QStringLiteral("سيكون اليوم آخر يوم في العقد، وسيتوقف العقد غداً."),
         QStringLiteral("Today will be the last day in the contract. The Contract will stop tomorro.")},
        {24, QStringLiteral("لا يمكن تعديل العقد لأنه مستخدم."),
         QStringLiteral("Can't edit contract because it is used.")},
        {25, QStringLiteral("سيتم حذف تفاصيل العقد واستبدالها بتفاصيل العقد المختار"),
         QStringLiteral("Contract Details will be deleted and replaced by the new selected contract details")},
        {26, QStringLiteral("تم نسخ العقد."), QStringLiteral("Contract has been Copied.")},
        {27, QStringLiteral("تم تمديد العقد."), QStringLiteral("Contract has been extended.")},
    };
    return strings;
}

// The messages a server refusal of this screen may carry.
const int refusalMessages[] = {1, 2, 3, 11, 17, 18, 19};

} // namespace

// Builds a list of companies beside the company and contract parts. The company row drives the
// contract set, and the data set events do the checks and the server calls. Dialogs, dates and
// other screens are reached through replaceable function members. The events are hooked after the
// controls exist, because the handlers set focus and enable buttons.
TListCompany::TListCompany(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ListCompany"));
    Today = [] { return TodayIntDate(); };
    // Fx is assigned further down. This works because the lambda reads it when a search runs, not
    // when it is created.
    AskFindText = [this](QString &text) { return AskForText(Fx->GetBiString(4), Fx->GetBiString(5), text, false); };
    PickDate = [] { return PickDateToday(SetupData.UseHijri); };
    // The hook takes the condition first, while SelectContract takes it last; the chosen contract
    // and the withPatients flag come back through the references.
    PickContract = [](const QString &condition, int &contract, bool &withPatients) {
        return SelectContract(contract, withPatients, condition);
    };
    ShowClasses = [](int contract, bool readOnly) { ShowListCompanyClasses(contract, readOnly); };
    ShowSpecialCost = [](int contract) { ShowListContractServiceCost(contract); };
    m_companiesSource.SetDataSet(&m_companies);
    m_contractsSource.SetDataSet(&m_contracts);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *caption = Captioned<TvelPanel>(this, QStringLiteral("pnCaption"), QStringLiteral("Contracted Companies"),
                                         QStringLiteral("الشركات المتعاقد معها"));
    caption->setFixedHeight(28);
    layout->addWidget(caption);
    auto *body = new QHBoxLayout;
    GCompanies = NewNameList(this, QStringLiteral("GCompanies"), &m_companiesSource, QStringLiteral("Name_a"),
                             QStringLiteral("Name_e"), QStringLiteral("Company"), QStringLiteral("الشركة"), 200);
    body->addWidget(GCompanies);
    auto *right = new QVBoxLayout;
    right->addWidget(setupCompanyPart());
    right->addWidget(setupContractPart(), 1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    hookCompanyEvents();
    hookContractEvents();

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("Contracted Companies"));
    Fx->setCaption_a(QStringLiteral("الشركات المتعاقد معها"));
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(companyStrings());
    setFixedSize(960, 540);
}

TListCompany::~TListCompany()
{
    // The controls release the data sources before the sources are destroyed with the other
    // members. The hooks are cleared too, since they capture this and would otherwise reach into a
    // screen that is being taken down.
    ReleaseDataControls(this);
    m_companiesSource.OnStateChange = nullptr;
    m_companiesSource.OnDataChange = nullptr;
    m_contractsSource.OnStateChange = nullptr;
    m_contractsSource.OnDataChange = nullptr;
}

void TListCompany::hookCompanyEvents()
{
    // The flag is set after the right was checked. It stays set until a contract is posted or
    // cancelled, and SaveContract receives it, so the server can tell the first contract of a new
    // company.
    m_companies.BeforeInsert = [this](ClientDataSet &) {
        requireRight(QStringLiteral("Add"));
        m_newCompanyPending = true;
    };
    // Number 0 marks a company the server has not numbered yet; CurrentCompany then answers 0 as
    // well.
    m_companies.OnNewRecord = [](ClientDataSet &d) {
        d.FieldByName(QStringLiteral("Company_id")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("Is_active")).SetAsBoolean(true);
    };
    // A company being added has no contracts, so the rows of the previous company are closed and
    // the delete block is lifted.
    m_companies.AfterInsert = [this](ClientDataSet &) {
        if (m_contracts.Active())
            m_contracts.Close();
        m_companyUsed = false;
        updateDeleteButtons();
        showContractState();
        (Vel::AppRightToLeft() ? xName_a : xName_e)->setFocus();
    };
    m_companies.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit")); };
    m_companies.BeforePost = [this](ClientDataSet &) { beforeCompanyPost(); };
    m_companies.AfterPost = [this](ClientDataSet &d) {
        // The server holds the company and its contracts' names already.
        d.MergeChangeLog();
        // CurrentContract() is evaluated before the reload, so the same contract is found again
        // afterwards, now with the names the server holds.
        LoadContracts(CurrentContract());
    };
    // After a cancelled insert the contract set is still closed from AfterInsert and is loaded for
    // the row now current. After a cancelled edit it is open and is left alone.
    m_companies.AfterCancel = [this](ClientDataSet &d) {
        if (d.IsEmpty()) {
            // With no company left the screen closes, but from the event loop, once the data set
            // has finished its cancel.
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        if (!m_contracts.Active())
            LoadContracts();
    };
    m_companies.BeforeDelete = [this](ClientDataSet &) { beforeCompanyDelete(); };
    // The delete has moved to another row or to none, so the contracts are loaded for whatever is
    // current now.
    m_companies.AfterDelete = [this](ClientDataSet &d) {
        d.MergeChangeLog();
        LoadContracts();
    };
    // Settles a pending contract change while its own company is still current; after the move,
    // CurrentCompany would name another one.
    m_companies.BeforeScroll = [this](ClientDataSet &) {
        if (!m_loading)
            m_contracts.CheckBrowseMode();
    };
    // The contracts follow the company row in browse state. During a load the caller refreshes
    // once itself, and an inserted row has nothing to load.
    m_companies.AfterScroll = [this](ClientDataSet &d) {
        if (!m_loading && d.State() == DataSetState::Browse)
            LoadContracts();
    };
    m_companiesSource.OnStateChange = [this](DataSource &) { updateDeleteButtons(); };
    // A null field means the row as a whole changed; a change in a single field does not affect
    // deleting.
    m_companiesSource.OnDataChange = [this](DataSource &, Field *field) {
        if (!field)
            updateDeleteButtons();
    };
}

void TListCompany::hookContractEvents()
{
    // The order matters: first the right, then a pending company is posted so that it gets its
    // number, and then that number is checked. With no company the insert ends silently.
    m_contracts.BeforeInsert = [this](ClientDataSet &) {
        requireRight(QStringLiteral("Add"));
        // A contract belongs to a saved company.
        if (IsEditing(m_companies))
            m_companies.Post();
        if (CurrentCompany() < 1)
            throw SilentAbort();
    };
    // The starting values come as name and value pairs from ContractRules. A name that is not in
    // the query's columns is skipped, so the two lists need not match exactly.
    m_contracts.OnNewRecord = [this](ClientDataSet &d) {
        ContractRules::NewContract c;
        c.companyId = CurrentCompany();
        c.nameA = m_companies.FieldByName(QStringLiteral("Name_a")).AsString();
        c.nameE = m_companies.FieldByName(QStringLiteral("Name_e")).AsString();
        c.today = Today();
        for (const auto &[name, value] : ContractRules::NewContractValues(c))
            if (Field *f = d.FindField(name))
                f->SetValue(value);
    };
    // The insurance company box gets the focus, as the first thing to fill in.
    m_contracts.AfterInsert = [this](ClientDataSet &) {
        showContractState();
        xIC_id->setFocus();
    };
    m_contracts.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit")); };
    m_contracts.BeforePost = [this](ClientDataSet &) { beforeContractPost(); };
    // The pending flag is cleared so that a later contract is not saved as the first one of a new
    // company.
    m_contracts.AfterPost = [this](ClientDataSet &d) {
        // The server holds the contract (and a new company's service costs).
        d.MergeChangeLog();
        m_newCompanyPending = false;
        decideContractUsed();
        showContractState();
    };
    // Cancelling the contract ends the new-company state as well, although the company itself
    // stays saved.
    m_contracts.AfterCancel = [this](ClientDataSet &) {
        m_newCompanyPending = false;
        showContractState();
    };
    m_contracts.BeforeDelete = [this](ClientDataSet &) { beforeContractDelete(); };
    m_contracts.AfterDelete = [this](ClientDataSet &d) {
        d.MergeChangeLog();
        decideContractUsed();
        showContractState();
    };
    // Skipped while loading, because LoadContracts refreshes once at its end; without this,
    // opening and locating could each ask the server whether the contract is used.
    m_contracts.AfterScroll = [this](ClientDataSet &d) {
        if (m_loading || d.State() != DataSetState::Browse)
            return;
        decideContractUsed();
        showContractState();
    };
    m_contractsSource.OnStateChange = [this](DataSource &) { showContractState(); };
    // Of the single fields, HasSpecialCost alone changes what the buttons show, so typing in other
    // fields does not trigger a refresh.
    m_contractsSource.OnDataChange = [this](DataSource &, Field *field) {
        if (!field || field->FieldName().compare(QLatin1String("HasSpecialCost"), Qt::CaseInsensitive) == 0)
            showContractState();
    };
}

// Called once after construction; a false answer means the companies could not be opened, and the
// callers below then delete the screen.
bool TListCompany::OpenScreen()
{
    ColorFormGrids(this);
    FillDropListFromProvider(*xIC_id, ContractRules::InsuranceCompaniesSql(), QStringLiteral("IC_id"),
                             QStringLiteral("name_e"), QStringLiteral("name_a"));
    // The flag keeps the scroll event of the opening set from loading contracts; the explicit
    // LoadContracts below does it once.
    m_loading = true;
    ClientDataSet *set = &m_companies;
    OpenRemoteDataSet(set, companiesProvider, ContractRules::CompaniesSql());
    m_loading = false;
    if (!m_companies.Active())
        return false;
    LoadContracts();
    Fx->Loaded();
    return true;
}

// Answers 0 for a closed set, an empty list or a company not yet numbered, so callers can test for
// a value below 1.
int TListCompany::CurrentCompany() const
{
    if (!m_companies.Active() || m_companies.IsEmpty())
        return 0;
    return m_companies.FieldByName(QStringLiteral("Company_id")).AsInteger();
}

int TListCompany::CurrentContract() const
{
    if (contractsEmpty())
        return 0;
    return m_contracts.FieldByName(QStringLiteral("Contract_id")).AsInteger();
}

// Active is tested first, so IsEmpty is not asked of a closed set.
bool TListCompany::contractsEmpty() const
{
    return !m_contracts.Active() || m_contracts.IsEmpty();
}

int TListCompany::contractStop() const
{
    // Without a contract row the stop date is 0, so callers need no test of their own.
    return contractsEmpty() ? 0 : m_contracts.FieldByName(QStringLiteral("Date_Stop")).AsInteger();
}

// The iAdjust field is optional: a missing row or a missing column counts as no adjustment.
int TListCompany::contractAdjust() const
{
    const Field *adjust = contractsEmpty() ? nullptr : m_contracts.FindField(QStringLiteral("iAdjust"));
    return adjust ? adjust->AsInteger() : 0;
}

// Today is an integer date, and the contract rules compare real days, so it is converted here in
// one place for the callers.
long long TListCompany::todayRealDay() const
{
    return WorkingRealDay(Today());
}

// Reopens the contract set for the current company and, given a number, returns to that contract;
// if it is gone, the row the set opened on stays current. The scroll events are muted meanwhile,
// so the three refreshes at the end stand in for them. The flag is cleared at the end and not
// restored, so do not call this inside another muted section.
void TListCompany::LoadContracts(int contractId)
{
    m_loading = true;
    ClientDataSet *set = &m_contracts;
    OpenRemoteDataSet(set, contractsProvider, ContractRules::CompanyContractsSql(CurrentCompany()));
    if (contractId > 0 && m_contracts.Active())
        m_contracts.Locate(QStringLiteral("Contract_id"), contractId);
    m_loading = false;
    decideCompanyUsed();
    decideContractUsed();
    showContractState();
}

// Finding the company fires AfterScroll, which loads that company's contracts, so the second
// search looks among the right rows. False can also mean that the company was found but the
// contract was not.
bool TListCompany::MoveTo(int companyId, int contractId)
{
    if (!m_companies.Active() || !m_companies.Locate(QStringLiteral("Company_id"), companyId))
        return false;
    return m_contracts.Active() && m_contracts.Locate(QStringLiteral("Contract_id"), contractId);
}

// Called from the Before events, where the abort stops the insert or edit before the row changes.
void TListCompany::requireRight(const QString &action) const
{
    if (!HasPermission(screenKey, action))
        ShowErrorAbort(NoPermissionText());
}

// Tries three readings in order: a general server refusal, one of this screen's own messages, and
// then the raw reason with "Error: " in front. The reason is compared with one fixed language of
// the strings but shown through GetBiString: a reason equal to string 18 is shown as string 18 in
// the user's language.
void TListCompany::showRefusal(const RemoteCallError &e, QWidget *focus)
{
    const QString reason = e.message();
    if (ServerRefusalText(reason) != reason) {
        ShowError(ServerRefusalText(reason), focus);
        return;
    }
    const TxBiStrings &strings = companyStrings();
    for (int n : refusalMessages)
        if (strings.GetString(n, false) == reason) {
            ShowError(Fx->GetBiString(n), focus);
            return;
        }
    ShowError(QStringLiteral("Error: ") + reason, focus);
}

// Whether a row that names contracts (an invoice, a claim, an e-claims form
// or message) names this one, as the server tells; a check that cannot run
// counts as used, so it allows no delete.
static bool usedOnServer(const std::function<bool()> &ask)
{
    try {
        return ask();
    } catch (const std::exception &) {
        return true;
    }
}

void TListCompany::decideCompanyUsed()
{
    const int company = CurrentCompany();
    // The conditions run from left to right, so number 0 or a row still being inserted is judged
    // unused without asking the server.
    m_companyUsed = company > 0 && m_companies.State() != DataSetState::Insert
                    && usedOnServer([company] { return ContractCalls::CompanyUsed(company); });
    updateDeleteButtons();
}

// Works as decideCompanyUsed does, for the contract row. The answer is kept in m_contractUsed,
// because the buttons are refreshed more often than the server needs to be asked.
void TListCompany::decideContractUsed()
{
    const int contract = CurrentContract();
    m_contractUsed = contract > 0 && m_contracts.State() != DataSetState::Insert
                     && usedOnServer([contract] { return ContractCalls::ContractUsed(contract); });
    updateDeleteButtons();
}

// UpdateEnabled comes first and applies the button's usual rule for the data set's state; the used
// flag then overrides it. In the other order the usual rule could enable the button again.
void TListCompany::updateDeleteButtons()
{
    btnDelete->dataLink().UpdateEnabled();
    if (m_companyUsed)
        btnDelete->setEnabled(false);
    btnContractDelete->dataLink().UpdateEnabled();
    if (m_contractUsed)
        btnContractDelete->setEnabled(false);
}

void TListCompany::showContractState()
{
    const bool hasRow = !contractsEmpty();
    const bool edited = m_contracts.Active() && IsEditing(m_contracts);
    // The label keeps its last state during an edit, so half-entered dates do not make it appear
    // and vanish.
    if (!edited) {
        const bool inForce = hasRow
                             && patients::ContractInForce(
                                 todayRealDay(), {m_contracts.FieldByName(QStringLiteral("Date_Start")).AsInteger(),
                                                  contractStop(), contractAdjust()});
        lbActive->setVisible(inForce);
    }
    // The field is read when there is a row or an edit, which also keeps a closed set from being
    // asked for it.
    const bool special = (hasRow || edited) && m_contracts.FieldByName(QStringLiteral("HasSpecialCost")).AsBoolean();
    btnSpecialCost->setEnabled(special);
    // An emptied hook hides its button, since a click would have nothing to open.
    btnSpecialCost->setVisible(bool(ShowSpecialCost));
    btnClasses->setVisible(bool(ShowClasses));
    btnExtendContract->setEnabled(hasRow);
    // Copying is blocked during an edit, while extending stays available and posts the pending
    // edit itself.
    btnCopyContract->setEnabled(hasRow && !edited);
}

// The server save happens inside BeforePost. If it is refused, the exception stops the local post,
// so the row stays in edit with the user's input; if it succeeds, the local row takes over the
// number and names that were saved.
void TListCompany::beforeCompanyPost()
{
    Field &number = m_companies.FieldByName(QStringLiteral("Company_id"));
    const bool isNew = m_companies.State() == DataSetState::Insert;
    ContractCalls::Company c;
    c.id = number.IsNull() ? 0 : number.AsInteger();
    c.nameA = m_companies.FieldByName(QStringLiteral("Name_a")).AsString();
    c.nameE = m_companies.FieldByName(QStringLiteral("Name_e")).AsString();
    c.isActive = m_companies.FieldByName(QStringLiteral("Is_active")).AsBoolean();
    if (!MasterDataRules::CompleteNames(c.nameA, c.nameE))
        ShowErrorAbort(Fx->GetBiString(1), xName_a);
    // OldValue gives the number before the edit, so a number changed from 12 to 15 is sent as old
    // 12 and new 15. A new company sends 0.
    const int oldId = isNew ? 0 : number.OldValue().toInt();
    int saved = 0;
    try {
        saved = ContractCalls::SaveCompany(oldId, c);
    } catch (const RemoteCallError &e) {
        showRefusal(e, xName_a);
        throw SilentAbort();
    }
    // For a new company this replaces the 0 with the number the server gave.
    number.SetAsInteger(saved);
    m_companies.FieldByName(QStringLiteral("Name_a")).SetAsString(c.nameA);
    m_companies.FieldByName(QStringLiteral("Name_e")).SetAsString(c.nameE);
}

void TListCompany::beforeCompanyDelete()
{
    if (!HasPermission(screenKey, u"Delete"))
        ShowErrorAbort(Fx->GetBiString(11));
    // Asked again just before deleting, because the answer from loading time may be outdated.
    decideCompanyUsed();
    if (m_companyUsed)
        ShowErrorAbort(Fx->GetBiString(11));
    if (!Sure(Fx->GetBiString(21), false))
        throw SilentAbort();
    try {
        // The server deletes first. A refusal throws before the local row is removed, so the list
        // keeps showing the company.
        ContractCalls::DeleteCompanyCascade(CurrentCompany());
    } catch (const RemoteCallError &e) {
        showRefusal(e);
        throw SilentAbort();
    }
}

// Collects the row into one record, checks the names and dates, saves on the server and then
// writes the results back. As with the company, an exception on the way keeps the row in edit.
void TListCompany::beforeContractPost()
{
    Field &number = m_contracts.FieldByName(QStringLiteral("Contract_id"));
    const bool isNew = m_contracts.State() == DataSetState::Insert;
    const auto integer = [this](const char *name) {
        return m_contracts.FieldByName(QString::fromLatin1(name)).AsInteger();
    };
    const auto text = [this](const char *name) {
        return m_contracts.FieldByName(QString::fromLatin1(name)).AsString();
    };
    ContractCalls::Contract c;
    c.id = number.IsNull() ? 0 : number.AsInteger();
    c.companyId = integer("Company_id");
    c.icId = integer("IC_id");
    c.policyId = text("Policy_id");
    c.responsibleA = text("Responsible_Name_a");
    c.responsibleE = text("Responsible_Name_e");
    c.dateContract = integer("Date_Contract");
    c.dateStart = integer("Date_Start");
    c.dateEnd = integer("Date_End");
    const int oldEnd = isNew ? 0 : m_contracts.FieldByName(QStringLiteral("Date_End")).OldValue().toInt();
    // The rule receives the end date before and after the edit together with the stop date, so it
    // can judge whether the end date was moved. Its answer goes to the server and, after the save,
    // into the row.
    c.dateStop = patients::StopDateAtSave(isNew, oldEnd, c.dateEnd, integer("Date_Stop"));
    c.hasSpecialCost = m_contracts.FieldByName(QStringLiteral("HasSpecialCost")).AsBoolean();
    c.notes = text("Notes");
    // The contract takes its names from the company row. They are local copies, so completing them
    // here does not alter the company.
    QString nameA = m_companies.FieldByName(QStringLiteral("Name_a")).AsString();
    QString nameE = m_companies.FieldByName(QStringLiteral("Name_e")).AsString();
    if (!MasterDataRules::CompleteNames(nameA, nameE))
        ShowErrorAbort(Fx->GetBiString(1));
    // The rule's answers 2 and 3 are also the message numbers, and each points to its own date
    // box. The cases have no break and count on ShowErrorAbort not returning.
    switch (ContractRules::ContractDatesMessage(c.dateStart, c.dateEnd)) {
    case 2:
        ShowErrorAbort(Fx->GetBiString(2), xDate_Start);
    case 3:
        ShowErrorAbort(Fx->GetBiString(3), xDate_End);
    default:
        break;
    }
    const int oldId = isNew ? 0 : number.OldValue().toInt();
    int saved = 0;
    try {
        // The pending flag goes along with the contract and is not cleared before AfterPost, so a
        // refused save can be repeated with the same flag.
        saved = ContractCalls::SaveContract(oldId, c, m_newCompanyPending);
    } catch (const RemoteCallError &e) {
        showRefusal(e, xDate_Start);
        throw SilentAbort();
    }
    number.SetAsInteger(saved);
    m_contracts.FieldByName(QStringLiteral("Date_Stop")).SetAsInteger(c.dateStop);
    m_contracts.FieldByName(QStringLiteral("Contract_Name_a")).SetAsString(nameA);
    m_contracts.FieldByName(QStringLiteral("Contract_Name_e")).SetAsString(nameE);
    // A blank name takes the other language's text. If only the English one is filled, the Arabic
    // field gets the same text; if both are blank, nothing changes in effect.
    if (c.responsibleA.trimmed().isEmpty())
        m_contracts.FieldByName(QStringLiteral("Responsible_Name_a")).SetAsString(c.responsibleE);
    else if (c.responsibleE.trimmed().isEmpty())
        m_contracts.FieldByName(QStringLiteral("Responsible_Name_e")).SetAsString(c.responsibleA);
}

void TListCompany::beforeContractDelete()
{
    if (!HasPermission(screenKey, u"Delete"))
        ShowErrorAbort(Fx->GetBiString(11));
    // Only a contract of an active company is deleted.
    if (!m_companies.FieldByName(QStringLiteral("Is_active")).AsBoolean())
        throw SilentAbort();
    // The used flag is refreshed at this moment, so an invoice entered since the screen was loaded
    // still blocks the delete.
    decideContractUsed();
    if (m_contractUsed)
        ShowErrorAbort(Fx->GetBiString(11));
    if (!Sure(Fx->GetBiString(22), false))
        throw SilentAbort();
    try {
        // Runs before the local row is removed; a refusal shows the reason and leaves the contract
        // in the list.
        ContractCalls::DeleteContractCascade(CurrentContract());
    } catch (const RemoteCallError &e) {
        showRefusal(e);
        throw SilentAbort();
    }
}

// Serves any date field by name. A result of 0 means nothing was picked, and the row is then not
// put into edit.
void TListCompany::pickDate(const QString &field)
{
    if (!m_contracts.Active())
        return;
    const int picked = PickDate ? PickDate() : 0;
    if (picked == 0)
        return;
    // A row already being edited or inserted is used as it is. Starting an edit here runs
    // BeforeEdit, so the Edit right is checked before the date is written.
    if (m_contracts.State() == DataSetState::Browse)
        m_contracts.Edit();
    m_contracts.FieldByName(field).SetAsInteger(picked);
}

// Posting runs the checks and the server save of beforeContractPost. If they fail, the exception
// also ends the action that called this.
void TListCompany::postPendingContract()
{
    if (m_contracts.Active() && IsEditing(m_contracts))
        m_contracts.Post();
}

void TListCompany::Find()
{
    QString typed;
    if (!AskFindText || !AskFindText(typed))
        return;
    // An empty condition skips the server and leads to the "no matched records" message.
    const QString condition = ContractRules::CompanyFindCondition(typed, Vel::AppRightToLeft());
    const int found =
        condition.isEmpty()
            ? 0
            : RemoteDLookup(QStringLiteral("Company"), QStringLiteral("Min(Company_id)"), condition).toInt();
    // The lowest matching number wins: with matches 4 and 9 the list moves to 4, and the same
    // search again finds 4 again. A company found on the server but not in the list also counts as
    // no match.
    if (found < 1 || !m_companies.Locate(QStringLiteral("Company_id"), found))
        ShowError(Fx->GetBiString(7), xName_a);
}

void TListCompany::OpenClasses()
{
    if (contractsEmpty() || !ShowClasses)
        return;
    // Posted first, so a contract just added has its real number when CurrentContract is read on
    // the next line.
    postPendingContract();
    // The classes open read-only when the contract has ended by today's date, with its stop date
    // and adjustment taken into account.
    ShowClasses(CurrentContract(), patients::ContractEnded(todayRealDay(), contractStop(), contractAdjust()));
}

void TListCompany::OpenSpecialCost()
{
    if (contractsEmpty() || !ShowSpecialCost)
        return;
    // As with the classes, the contract must be saved before its number is handed on.
    postPendingContract();
    ShowSpecialCost(CurrentContract());
}

void TListCompany::StopContract()
{
    // The rule decides from the row, the edit state and the dates; when it says no, the method
    // ends without a message and before the rights check.
    if (!ContractRules::StopContractAllowed(!contractsEmpty(), IsEditing(m_contracts), todayRealDay(), contractStop(),
                                            contractAdjust()))
        return;
    requireRight(QStringLiteral("Edit"));
    if (!Sure(Fx->GetBiString(23), false))
        return;
    const int contract = CurrentContract();
    try {
        ContractCalls::StopContract(contract, Today());
    } catch (const RemoteCallError &e) {
        showRefusal(e);
    }
    // Reloads after a refusal too, so the screen shows the stop date the server really holds.
    LoadContracts(contract);
}

void TListCompany::ExtendContract()
{
    if (!HasPermission(screenKey, u"Add") || contractsEmpty())
        return;
    // The server extends the contract it has stored, so a pending edit must reach it first. The
    // number is read afterwards, because a new contract gets it in that post.
    postPendingContract();
    const int contract = CurrentContract();
    try {
        ContractCalls::ExtendContract(contract, Today());
    } catch (const RemoteCallError &e) {
        showRefusal(e);
        // After a refusal no success message is shown and the rows are not reloaded.
        return;
    }
    ShowMsg(Fx->GetBiString(27));
    LoadContracts(contract);
}

void TListCompany::CopyContract()
{
    if (contractsEmpty())
        return;
    if (!HasPermission(screenKey, u"Edit")) {
        ShowError(Fx->GetBiString(24));
        return;
    }
    // The company is posted before its contract, as when a contract is inserted, because the
    // contract takes the company's number and names.
    if (IsEditing(m_companies))
        m_companies.Post();
    postPendingContract();
    const int contract = CurrentContract();
    const QString of = ContractRules::ContractDetailsCriteria(contract);
    int details = 0;
    // The four counts are added up only to learn whether anything would be replaced: 0, 0, 3 and 0
    // give 3 and the question is asked, while a total of 0 goes straight to the choice.
    for (const char *table : {"Customer_Contracts", "Classes_Group_Info", "Classes_Service_Info", "Contract_Classes"})
        details += RemoteDCount(QString::fromLatin1(table), of);
    if (details > 0 && !Sure(Fx->GetBiString(25), false))
        return;
    int source = 0;
    bool withPatients = false;
    // The condition leaves out this contract, so it cannot be copied onto itself. A cancelled
    // choice or a number below 1 ends here, before anything has changed.
    if (!PickContract || !PickContract(ContractRules::OtherContractsCondition(contract), source, withPatients)
        || source < 1)
        return;
    try {
        ContractCalls::CopyContractDetails(source, contract, withPatients);
    } catch (const RemoteCallError &e) {
        showRefusal(e);
        // The rows are read again after a failure as well, so the screen shows what the server has
        // now.
        LoadContracts(contract);
        return;
    }
    ShowMsg(Fx->GetBiString(26));
    LoadContracts(contract);
}

void ShowListCompany()
{
    // The name identifies the screen for OpenSingleScreen. The factory answers null when the
    // companies could not be opened, after deleting the half-made screen itself.
    OpenSingleScreen(QStringLiteral("ListCompany"), []() -> QWidget * {
        auto *screen = new TListCompany;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        if (!screen->OpenScreen()) {
            delete screen;
            return nullptr;
        }
        return screen;
    });
}

void ShowListCompanyAt(int companyId, int contractId)
{
    // Both numbers must be real ones; otherwise nothing is opened.
    if (companyId < 1 || contractId < 1)
        return;
    auto *screen = new TListCompany;
    if (!screen->OpenScreen()) {
        delete screen;
        return;
    }
    ShowInMainWindow(screen);
    // OpenScreen has already loaded the companies, which MoveTo searches. Its answer is not used,
    // so if the company or contract is not found the screen simply stays open on what it shows.
    screen->MoveTo(companyId, contractId);
}
