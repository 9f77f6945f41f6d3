// The special service costs of one contract.
#include "List_Contact_ServiceCost.h"

#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/ContractRules.h"
#include "client/patients/MasterListsSql.h"
#include "client/services/ContractCalls.h"
#include "common/CurrentAccount.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"

#include <QApplication>

namespace {

// Built on the first call and then shared by all windows of this kind. The numbers are those given
// to GetBiString: 1 in checkRow and 2 in ApplyForAllContracts, so they must change together.
const TxBiStrings &costStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("سعر الخدمة غير صحيح."), QStringLiteral("Invalid service cost.")},
        {2, QStringLiteral("سيتم تطبيق أسعار هذا العقد على جميع العقود السارية."),
         QStringLiteral("The costs of this contract will be given to every contract in force.")},
    };
    return strings;
}

// Describes the list of service groups and how the costs hang on it. It takes the address of the
// contract number, not its value, so the number must live as long as the spec is in use.
MasterDetailSpec groupsSpec(const int *contractId)
{
    MasterDetailSpec master;
    master.provider = QStringLiteral("List_Contact_ServiceCost");
    master.sql = MasterListsSql::ServiceGroupsSql();
    master.keyField = QStringLiteral("Item_id");
    master.caption_e = QStringLiteral("Group");
    master.caption_a = QStringLiteral("المجموعة");
    master.linkField = QStringLiteral("Group_id");
    // The number is read each time the query is made. Opened for contract 7, group 3 asks for (3,
    // 7); after ShowContract(12) the same lambda asks for (3, 12).
    master.detailSql = [contractId](int group) { return MasterListsSql::ContractServiceCostsSql(group, *contractId); };
    return master;
}

} // namespace

// Static, so that ShowListContractServiceCost can read it before a window exists and
// ApplyForAllContracts can take the name of the right from it.
MasterListSpec TListContractServiceCostForm::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_Contact_ServiceCost");
    spec.provider = QStringLiteral("List_Contact_ServiceCost2");
    spec.objectName = QStringLiteral("ListContractServiceCostForm");
    spec.caption_e = QStringLiteral("  Contract service costs");
    spec.caption_a = QStringLiteral("  أسعار الخدمات لعقد");
    spec.table = QStringLiteral("Contract_Service_Cost");
    spec.keyField = QStringLiteral("Proc_id");
    // The spec asks for no rights, which is why ApplyForAllContracts makes its own check of Edit.
    spec.openCheck = OpenRightCheck::None;
    spec.checkRights = false;
    spec.newKey = NewKeyRule::Zero;
    spec.hasNames = false;
    // Cost is the one column without the closing true, being the one value edited here.
    spec.columns = {
        {QStringLiteral("Proc_id"), {}, QStringLiteral("#"), QStringLiteral("#"), 50, true},
        {QStringLiteral("ServiceName_e"), QStringLiteral("ServiceName_a"), QStringLiteral("Service name"),
         QStringLiteral("اسم الخدمة"), 300, true},
        {QStringLiteral("Cost"), {}, QStringLiteral("Cost"), QStringLiteral("السعر"), 90},
    };
    return spec;
}

// The base is built before m_contractId gets its value. Handing over its address is fine, but the
// base constructor must not run the detail query yet.
TListContractServiceCostForm::TListContractServiceCostForm(int contractId, QWidget *parent)
    : TMasterDetailList(ListSpec(), groupsSpec(&m_contractId), parent), m_contractId(contractId)
{
    Today = [] { return TodayIntDate(); };
    Fx->setBiStrings(costStrings());
    // Rows are neither added nor deleted here.
    btnAdd->hide();
    btnDelete->hide();
    // Hiding the buttons does not stop an insert or delete begun in another way, such as from
    // code; throwing in these events does.
    m_db.BeforeInsert = [](ClientDataSet &) { throw SilentAbort(); };
    m_db.BeforeDelete = [](ClientDataSet &) { throw SilentAbort(); };
    btnApplyAll = addToolButton(QStringLiteral("btnApplyAll"), QStringLiteral("Apply For All Contracts"),
                                QStringLiteral("تطبيق على جميع العقود"));
    btnApplyAll->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnApplyAll->setMinimumWidth(150);
    // Inert, as the window has always had it.
    btnRefresh = addToolButton(QStringLiteral("btnRefresh"), QStringLiteral("Refresh"), QStringLiteral("تحديث"));
    btnRefresh->hide();
    connect(btnApplyAll, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { ApplyForAllContracts(); }); });
}

void TListContractServiceCostForm::showContractName()
{
    const QString where = ContractRules::ContractRowCriteria(m_contractId);
    const QString nameA =
        RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("Contract_Name_a"), where).toString();
    const QString nameE =
        RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("Contract_Name_e"), where).toString();
    // The number is filled in first and the name last, so a percent sign inside a name is not
    // taken for a place marker. An empty name leaves the number and colon.
    pnCaption->setCaption_a(QStringLiteral("  أسعار الخدمات لعقد %1: %2").arg(m_contractId).arg(nameA));
    pnCaption->setCaption_e(QStringLiteral("  Contract service costs %1: %2").arg(m_contractId).arg(nameE));
}

// Opens the service names, then gives the costs' set two fields that look them up, so the costs'
// query need not bring the names itself.
void TListContractServiceCostForm::openLookups()
{
    showContractName();
    ClientDataSet *set = &m_services;
    OpenRemoteDataSet(set, QStringLiteral("List_Contact_ServiceCost3"), MasterListsSql::ServiceNamesSql());
    // The fields outlast a reload, so a second call must not add them again. Both are added
    // together, so finding one is enough.
    if (m_db.FindField(QStringLiteral("ServiceName_a")))
        return;
    // Matches Proc_id on both sides: a cost row with Proc_id 40 shows name_a of the service whose
    // Proc_id is 40.
    m_db.Add<StringField>(QStringLiteral("ServiceName_a"), 100)
        .SetLookup(&m_services, QStringLiteral("Proc_id"), QStringLiteral("Proc_id"), QStringLiteral("name_a"));
    m_db.Add<StringField>(QStringLiteral("ServiceName_e"), 100)
        .SetLookup(&m_services, QStringLiteral("Proc_id"), QStringLiteral("Proc_id"), QStringLiteral("Name_e"));
}

void TListContractServiceCostForm::checkRow()
{
    const Field &cost = m_db.FieldByName(QStringLiteral("Cost"));
    // Null is tested first, so that an emptied cost is not taken for 0, which is allowed. Thus 0
    // passes, while -1 and 40000 are refused.
    if (cost.IsNull() || cost.AsLargeInt() < 0 || !MasterDataRules::PriceFits(cost.AsLargeInt()))
        ShowErrorAbort(Fx->GetBiString(1), G);
}

void TListContractServiceCostForm::ShowContract(int contractId)
{
    // Must come before the number changes, so that a pending cost is saved while its own contract
    // is still current. If saving throws, the window stays on the old contract.
    m_db.CheckBrowseMode();
    if (contractId == m_contractId)
        return;
    m_contractId = contractId;
    showContractName();
    // Runs the detail query again, which now reads the new number through the pointer given to
    // groupsSpec.
    loadDetail();
}

void TListContractServiceCostForm::ApplyForAllContracts()
{
    // The call below sends only the contract number and the day, not the costs, so a cost still
    // being edited has to be saved first to be included.
    m_db.CheckBrowseMode();
    // Checked before the question, so that a user without the right is not asked to confirm
    // something that would then be refused.
    if (!HasPermission(ListSpec().unitName, u"Edit"))
        ShowErrorAbort(NoPermissionText());
    if (!Sure(Fx->GetBiString(2), false))
        return;
    try {
        // Only a RemoteCallError is turned into a message here; other exceptions pass on to the
        // caller, which is RunGuarded for the button.
        ContractCalls::ApplyCostsToAllContracts(m_contractId, Today());
    } catch (const RemoteCallError &e) {
        ShowError(QStringLiteral("Error: ") + e.message());
    }
}

// Keeps to one window of this kind. It looks through all widgets, not just top-level ones, so a
// window placed inside another widget is found too.
void ShowListContractServiceCost(int contractId)
{
    const MasterListSpec spec = TListContractServiceCostForm::ListSpec();
    for (QWidget *w : QApplication::allWidgets())
        if (auto *open = dynamic_cast<TListContractServiceCostForm *>(w)) {
            // Switching comes first: if it throws over a pending edit, the window is not brought
            // forward as though it showed the new contract.
            open->ShowContract(contractId);
            BringFormToFront(spec.objectName);
            return;
        }
    OpenMasterList(spec, [contractId] { return new TListContractServiceCostForm(contractId); });
}
