// The services list.
#include "List_Proc_b.h"

#include "client/core/CommonClient.h"
#include "client/core/MasterListRules.h"
#include "client/core/RemoteCallError.h"
#include "client/patients/MasterListsSql.h"
#include "client/patients/VatRuleNote.h"
#include "client/services/MasterDataCalls.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

namespace {

// Edits the services of the group picked beside them and writes them by direct server calls, not
// through the dataset's pending changes. checkRow validates the row and then performs the save
// itself, so saveRow has just the local change log to merge; beforeDelete and afterDelete divide a
// deletion the same way. The string table serves both the form's messages and refuseSave, which
// compares server replies with it, so its wording must stay equal to the server's.
const TxBiStrings &serviceStrings()
{
    static const TxBiStrings strings{
        {2, QStringLiteral("من فضلك أدخل الاسم العربي أو الانجليزي."),
         QStringLiteral("Please enter Arabic or English name.")},
        {4, QStringLiteral("خطأ أثناء حفظ البيانات."), QStringLiteral("Error While Saving data.")},
        {5, QStringLiteral("من فضلك أدخل تكلفة الخدمة"), QStringLiteral("Please enter Service cost")},
        {7, QStringLiteral("لا يمكن تعديل رقم الخدمة لأنه مستخدم."),
         QStringLiteral("Can't edit proc number because it is used.")},
        {8, QStringLiteral("رقم الخدمة موجود."), QStringLiteral("Service number exists.")},
        {9, QStringLiteral("سيتم حذف هذا السجل."), QStringLiteral("This record will be deleted.")},
        {10, QStringLiteral("تطبيق الضريبة على الخدمة "), QStringLiteral("Affet vat ratio to this procedure")},
        {11, QStringLiteral("السعر رقم صحيح من 0 إلى 32767."),
         QStringLiteral("A cost is a whole number from 0 to 32767.")},
    };
    return strings;
}

} // namespace

// Static, because the base class constructor and ShowListProcB both need the description before a
// form exists.
MasterListSpec TListProc_b::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_Proc_b");
    spec.provider = QStringLiteral("List_Proc_b2");
    spec.objectName = QStringLiteral("ListProc_b");
    spec.caption_e = QStringLiteral("Detail medical services");
    spec.caption_a = QStringLiteral("الخدمات والإجراءات العلاجية");
    spec.table = QStringLiteral("Proc_b");
    spec.keyField = QStringLiteral("Proc_id");
    spec.openCheck = OpenRightCheck::None;
    spec.namesMessage_e = QStringLiteral("Please enter Arabic or English name.");
    spec.namesMessage_a = QStringLiteral("من فضلك أدخل الاسم العربي أو الانجليزي.");
    spec.columns = KeyAndNameColumns(spec.keyField);
    // The number column is opened for typing because checkRow handles renumbering. These index
    // accesses count on KeyAndNameColumns supplying at least three columns, the key first; the
    // price and flag columns are appended after them.
    spec.columns[0].readOnly = false;
    spec.columns[1].width = spec.columns[2].width = 170;
    spec.columns.push_back({QStringLiteral("Cost"), {}, QStringLiteral("Cost"), QStringLiteral("التكلفة"), 70});
    spec.columns.push_back({QStringLiteral("Offer_cost"), {}, QStringLiteral("Offer"), QStringLiteral("العرض"), 70});
    spec.columns.push_back({QStringLiteral("VAT"), {}, QStringLiteral("VAT"), QStringLiteral("الضريبة"), 60});
    spec.columns.push_back(
        {QStringLiteral("Is_active"), {}, QStringLiteral("Active"), QStringLiteral("نشط"), 50, true});
    return spec;
}

MasterDetailSpec TListProc_b::GroupsSpec()
{
    MasterDetailSpec master;
    master.provider = QStringLiteral("List_Proc_b");
    // Groups numbered 0 or below are left out, so a service filed under such a group has no master
    // row to be reached from.
    master.sql = MasterListsSql::NumberedServiceGroupsSql();
    master.keyField = QStringLiteral("Item_id");
    master.caption_e = QStringLiteral("Category");
    master.caption_a = QStringLiteral("التصنيف");
    master.linkField = QStringLiteral("Group_id");
    master.detailSql = [](int group) { return MasterListsSql::GroupServicesSql(group); };
    master.emptyMessage_e =
        QStringLiteral("No records for services' categories. Please run [Services' categories] function.");
    master.emptyMessage_a = QStringLiteral("لا توجد تصنيفات للخدمات. من فضلك أدخل [تصنيفات الخدمات] أولا.");
    return master;
}

TListProc_b::TListProc_b(QWidget *parent) : TMasterDetailList(ListSpec(), GroupsSpec(), parent)
{
    Fx->setBiStrings(serviceStrings());
    SetCheckColumns(*G, QStringLiteral("Is_active"));
    btnApplyVat =
        addToolButton(QStringLiteral("btnApplyVat"), QStringLiteral("Apply VAT"), QStringLiteral("تطبيق الضريبة"));
    // ApplyVat sends just the service number, so the button waits until no row is being edited; a
    // VAT typed but not yet saved would not travel with the call.
    btnApplyVat->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    connect(btnApplyVat, &TvelSpeedButton::Click, this, [this] { RunGuarded([&] { ApplyVat(); }); });
    flipOnSpace(QStringLiteral("Is_active"));
    AddVatRuleNote(this, false);
}

// The base class prepares the row first, then the defaults go in. Cost gets no default here, so
// checkRow refuses the row until one is entered.
void TListProc_b::newRecord()
{
    TMasterDetailList::newRecord();
    m_db.FieldByName(QStringLiteral("Is_active")).SetAsBoolean(true);
    m_db.FieldByName(QStringLiteral("Offer_cost")).SetAsInteger(0);
    // The VAT starts as the current group's: under a group with 15 the new service begins with 15,
    // and can then be changed on its own.
    m_db.FieldByName(QStringLiteral("VAT")).SetAsCurrency(m_master.FieldByName(QStringLiteral("VAT")).AsCurrency());
}

// Runs the local checks first, then the number look-ups, and calls the server last, so a row that
// fails early costs no save. A failed check leaves through ShowErrorAbort, and the steps below
// rely on that.
void TListProc_b::checkRow()
{
    Field &key = m_db.FieldByName(m_spec.keyField);
    ServiceRecord v;
    v.nameA = m_db.FieldByName(QStringLiteral("Name_a")).AsString();
    v.nameE = m_db.FieldByName(QStringLiteral("Name_e")).AsString();
    // The names are checked in v, not in the fields, and are written back after the save, so
    // whatever CompleteNames leaves in them is both stored and shown.
    if (!MasterDataRules::CompleteNames(v.nameA, v.nameE))
        ShowErrorAbort(Fx->GetBiString(2), G);
    Field &cost = m_db.FieldByName(QStringLiteral("Cost"));
    if (cost.IsNull())
        ShowErrorAbort(Fx->GetBiString(5), G);
    // A negative cost counts as 0: -5 is sent as 0 and the field is set to 0 after the save. The
    // offer cost is passed to PriceFits as typed.
    v.cost = std::max(cost.AsInteger(), 0);
    v.offerCost = m_db.FieldByName(QStringLiteral("Offer_cost")).AsInteger();
    if (!MasterDataRules::PriceFits(v.cost) || !MasterDataRules::PriceFits(v.offerCost))
        ShowErrorAbort(Fx->GetBiString(11), G);
    // An inserted row has no earlier number, so oldId stays 0, which also tells SaveService that
    // there is no old service.
    const bool saved = m_db.State() == DataSetState::Edit;
    const int oldId = saved ? key.OldValue().toInt() : 0;
    v.id = key.IsNull() ? 0 : key.AsInteger();
    // Renumbering 12 to 15 looks for 15 among the services, then for 12 among the invoice lines. A
    // new row with 15 needs just the first look-up. An unchanged or empty number skips both.
    if (v.id > 0 && v.id != oldId) {
        if (RemoteDCount(m_spec.table, KeyCriteria(QStringLiteral("Proc_id"), v.id)) > 0)
            ShowErrorAbort(Fx->GetBiString(8), G);
        // The old number is looked up, since that is the one existing invoice lines carry.
        if (saved && RemoteDCount(QStringLiteral("Bills_b"), KeyCriteria(QStringLiteral("Proc_id"), oldId)) > 0)
            ShowErrorAbort(Fx->GetBiString(7), G);
    }
    v.groupId = m_db.FieldByName(QStringLiteral("Group_id")).AsInteger();
    v.isActive = m_db.FieldByName(QStringLiteral("Is_active")).AsBoolean();
    v.vat = m_db.FieldByName(QStringLiteral("VAT")).AsCurrency();
    int savedId = 0;
    try {
        savedId = MasterDataCalls::SaveService(oldId, v);
    } catch (const RemoteCallError &e) {
        refuseSave(e.message());
    }
    // Reached after a successful save only, as refuseSave never returns. The server's number
    // replaces the typed one, and fills the field when it was left empty.
    key.SetAsInteger(savedId);
    m_db.FieldByName(QStringLiteral("Name_a")).SetAsString(v.nameA);
    m_db.FieldByName(QStringLiteral("Name_e")).SetAsString(v.nameE);
    cost.SetAsInteger(v.cost);
}

// A refusal the screen has a message for shows it in the interface language;
// any other failure of the save (the service's coverage or cost rows among
// them) is message 4, with the server's reason below it.
void TListProc_b::refuseSave(const QString &reason)
{
    // The comparison uses one fixed language whatever the interface shows, and needs an exact
    // match. A reply equal to text 8 is shown as message 8 in the user's language. Text 4 is the
    // fallback, and 9 and 10 are questions, so they are not in the list.
    for (const int n : {2, 5, 7, 8, 11})
        if (serviceStrings().GetString(n, false) == reason)
            ShowErrorAbort(Fx->GetBiString(n), G);
    ShowErrorAbort(Fx->GetBiString(4) + QLatin1Char('\n') + reason, G);
}

// The server holds the service and its dependent rows already.
void TListProc_b::saveRow()
{
    // Merging makes the row count as unchanged; otherwise the edit would stay in the log as still
    // to be sent.
    m_db.MergeChangeLog();
}

bool TListProc_b::rowInUse()
{
    return lockedByInvoiceLines();
}

// Right, confirmation and server call come in this order, and each failure leaves by an exception,
// so the local row is removed only after the server has deleted the service. Answering no throws
// SilentAbort, which stops the deletion without an error text.
void TListProc_b::beforeDelete()
{
    requireRight(QStringLiteral("Delete"));
    if (!Sure(Fx->GetBiString(9), false))
        throw SilentAbort();
    try {
        MasterDataCalls::DeleteService(m_db.FieldByName(m_spec.keyField).AsInteger());
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
}

void TListProc_b::afterDelete()
{
    // The server row is already gone, so the logged deletion is merged to keep it from being sent
    // again.
    m_db.MergeChangeLog();
}

// Sends the current service's number after a right check and a confirmation. A refusal is shown
// without aborting, because no local row has been changed and nothing follows that would have to
// be stopped.
void TListProc_b::ApplyVat()
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    requireRight(QStringLiteral("Edit"));
    if (!Sure(Fx->GetBiString(10), false))
        return;
    try {
        MasterDataCalls::ApplyServiceVat(m_db.FieldByName(m_spec.keyField).AsInteger());
    } catch (const RemoteCallError &e) {
        ShowError(QStringLiteral("Error: ") + e.message());
    }
}

void ShowListProcB()
{
    // The form is built inside the callback, so OpenMasterList can decide against opening before
    // any form is created.
    OpenMasterList(TListProc_b::ListSpec(), [] { return new TListProc_b; });
}
