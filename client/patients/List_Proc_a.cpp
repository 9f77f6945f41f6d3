// The service groups list.
#include "List_Proc_a.h"

#include "client/core/CommonClient.h"
#include "client/core/MasterListRules.h"
#include "client/core/RemoteCallError.h"
#include "client/patients/MasterListsSql.h"
#include "client/patients/VatRuleNote.h"
#include "client/services/MasterDataCalls.h"
#include "domain/billing/ServiceGroups.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

namespace {

// Edits the service groups through server calls that make the whole change, then brings the local
// list into line. Checking a row also saves it, and an ordinary delete is done in beforeDelete, so
// saveRow and afterDelete only merge the change log. DeleteWithServices and ApplyVat work outside
// the dataset's own editing and therefore end with reload, which reads the list again and looks
// for the same group. Saving and both ways of deleting turn the medicine group away before their
// server call.
const TxBiStrings &groupStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("رقم المجموعة موجود."), QStringLiteral("Group number exists.")},
        {4, QStringLiteral("من فضلك أدخل الاسم العربي والانجليزي."),
         QStringLiteral("Please enter Arabic and English names.")},
        {5, QStringLiteral("لا يمكن حذف أو تعديل هذا السجل لأنه مستخدم."),
         QStringLiteral("Can't delete or edit this record because it is already deployed.")},
        {6, QStringLiteral("سيتم حذف هذا السجل."), QStringLiteral("This record will be deleted.")},
        {7, QStringLiteral("سيتم حذف الخدمة الرئيسية والخدمات العلاجية التابعة لها"),
         QStringLiteral("Service and its medical services Details  will be deleted")},
        {8, QStringLiteral("تطبيق النسبة على الخدمات التابعة للمجموعة "),
         QStringLiteral("Affet vat ratio to all procedures in this group")},
    };
    return strings;
}

} // namespace

MasterListSpec TListProc_a::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_Proc_a");
    spec.objectName = QStringLiteral("ListProc_a");
    spec.caption_e = QStringLiteral("Master medical services");
    spec.caption_a = QStringLiteral("تصنيف الإجراءات");
    spec.table = QStringLiteral("Proc_a");
    spec.keyField = QStringLiteral("Item_id");
    spec.selectSql = MasterListsSql::ServiceGroupsSql();
    spec.openCheck = OpenRightCheck::None;
    spec.usage = {{QStringLiteral("Proc_b"), QStringLiteral("Group_id=")}};
    spec.columns = KeyAndNameColumns(spec.keyField);
    // Relies on KeyAndNameColumns putting the key column first.
    spec.columns[0].readOnly = false; // a group's number may be typed
    spec.columns.push_back({QStringLiteral("ClinicName_e"), QStringLiteral("ClinicName_a"), QStringLiteral("Clinic"),
                            QStringLiteral("العيادة"), 160});
    spec.columns.push_back({QStringLiteral("VAT"), {}, QStringLiteral("VAT"), QStringLiteral("الضريبة"), 70});
    return spec;
}

TListProc_a::TListProc_a(QWidget *parent) : TMasterList(ListSpec(), parent)
{
    Fx->setBiStrings(groupStrings());
    btnDeleteAndProcs = addToolButton(QStringLiteral("btnDeleteAndProcs"), QStringLiteral("Delete and procs"),
                                      QStringLiteral("حذف مع الخدمات"));
    btnApplyVat =
        addToolButton(QStringLiteral("btnApplyVat"), QStringLiteral("Apply VAT"), QStringLiteral("تطبيق الضريبة"));
    // Both actions work on the current group, so neither button is enabled on an empty list.
    for (TveldbSpeedButton *b : {btnDeleteAndProcs, btnApplyVat})
        b->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    connect(btnDeleteAndProcs, &TvelSpeedButton::Click, this, [this] { RunGuarded([&] { DeleteWithServices(); }); });
    connect(btnApplyVat, &TvelSpeedButton::Click, this, [this] { RunGuarded([&] { ApplyVat(); }); });
    AddVatRuleNote(this, true);
}

void TListProc_a::openLookups()
{
    ClientDataSet *set = &m_clinics;
    OpenRemoteDataSet(set, QStringLiteral("List_Proc_aClinic"), MasterListsSql::GroupClinicsSql());
    // Both clinic name fields are added in one go, so testing for one covers the pair and keeps a
    // repeated call from adding them twice.
    if (m_db.FindField(QStringLiteral("ClinicName_a")))
        return;
    // The first pass makes ClinicName_a from Name_a and the second ClinicName_e from Name_e, both
    // found by the group's Clinic_id.
    for (const char *lang : {"a", "e"})
        m_db.Add<StringField>(QStringLiteral("ClinicName_") + QLatin1String(lang), 50)
            .SetLookup(&m_clinics, QStringLiteral("Clinic_id"), QStringLiteral("Item_id"),
                       QStringLiteral("Name_") + QLatin1String(lang));
}

void TListProc_a::checkRow()
{
    Field &key = m_db.FieldByName(m_spec.keyField);
    const bool saved = m_db.State() == DataSetState::Edit;
    // The number can be changed, so the one the row had before the edit is needed to know which
    // group is meant. Changing group 20 to 25 gives oldId 20 and id 25; a new group has oldId 0.
    const int oldId = saved ? key.OldValue().toInt() : 0;
    const int id = key.IsNull() ? 0 : key.AsInteger();
    // An unchanged number is not counted, as the group would find itself and every change of name
    // would be refused. An empty number, taken as 0, is not counted either.
    if (id > 0 && id != oldId && RemoteDCount(m_spec.table, KeyCriteria(QStringLiteral("Item_id"), id)) > 0)
        ShowErrorAbort(Fx->GetBiString(1), G);
    // Both numbers are tested: id stops a group from taking the medicine number, and oldId stops
    // the medicine group from being edited or given another number.
    if (id == billing::MedicineGroup || oldId == billing::MedicineGroup)
        ShowErrorAbort(Fx->GetBiString(5), G);
    QString nameA = m_db.FieldByName(QStringLiteral("Name_a")).AsString();
    QString nameE = m_db.FieldByName(QStringLiteral("Name_e")).AsString();
    if (!MasterDataRules::CompleteNames(nameA, nameE))
        ShowErrorAbort(Fx->GetBiString(4), G);
    int savedId = 0;
    try {
        // The old and new numbers go together, so one call can both find the group and renumber
        // it. The call returns the number the group ends up with, which matters when none was
        // typed.
        savedId = MasterDataCalls::SaveServiceGroup(oldId, id, nameA, nameE,
                                                    m_db.FieldByName(QStringLiteral("Clinic_id")).AsInteger(),
                                                    m_db.FieldByName(QStringLiteral("VAT")).AsCurrency());
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message(), G);
    }
    // The row is changed only after the call has succeeded; a refused save leaves the typed values
    // in place for correction.
    key.SetAsInteger(savedId);
    m_db.FieldByName(QStringLiteral("Name_a")).SetAsString(nameA);
    m_db.FieldByName(QStringLiteral("Name_e")).SetAsString(nameE);
}

// The server holds the row and its coverage rows already.
void TListProc_a::saveRow()
{
    m_db.MergeChangeLog();
}

void TListProc_a::beforeDelete()
{
    requireRight(QStringLiteral("Delete"));
    const int id = m_db.FieldByName(m_spec.keyField).AsInteger();
    if (id == billing::MedicineGroup)
        ShowErrorAbort(Fx->GetBiString(5));
    // The dataset's delete is already under way here, so a plain return would let it go on.
    // Throwing is what cancels it when the user says no.
    if (!Sure(Fx->GetBiString(6), false))
        throw SilentAbort();
    try {
        MasterDataCalls::DeleteServiceGroup(id);
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
}

void TListProc_a::afterDelete()
{
    // Without the merge, the deletion already made on the server would remain in the change log as
    // still to be sent.
    m_db.MergeChangeLog();
}

void TListProc_a::reload()
{
    // Both callers have made sure the list is open, so only emptiness is tested.
    const int id = m_db.IsEmpty() ? 0 : m_db.FieldByName(m_spec.keyField).AsInteger();
    openMain();
    // After a group has been deleted its number is no longer found; after a VAT change or a failed
    // call, the search returns to the same group.
    if (m_db.Active())
        m_db.Locate(m_spec.keyField, id);
}

void TListProc_a::DeleteWithServices()
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    requireRight(QStringLiteral("Delete"));
    const int id = m_db.FieldByName(m_spec.keyField).AsInteger();
    // The medicine test comes first and spares the remote count when it already decides. Otherwise
    // a single invoice line with one of the group's services is enough to refuse.
    if (id == billing::MedicineGroup
        || RemoteDCount(QStringLiteral("bills_b"), MasterListsSql::GroupServicesUsedCriteria(id)) > 0)
        ShowErrorAbort(Fx->GetBiString(5));
    // A plain return is enough here, as no dataset delete is waiting to be cancelled.
    if (!Sure(Fx->GetBiString(7), false))
        return;
    try {
        MasterDataCalls::DeleteServiceGroupAndServices(id);
    } catch (const RemoteCallError &e) {
        // The message lets the method continue, so the list is read again whether or not the call
        // succeeded.
        ShowError(QStringLiteral("Error: ") + e.message());
    }
    reload();
}

void TListProc_a::ApplyVat()
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    requireRight(QStringLiteral("Edit"));
    if (!Sure(Fx->GetBiString(8), false))
        return;
    try {
        // Only the group's number is sent, so the rate applied is the one saved for the group, not
        // one typed in the row and not yet saved.
        MasterDataCalls::ApplyGroupVat(m_db.FieldByName(m_spec.keyField).AsInteger());
    } catch (const RemoteCallError &e) {
        ShowError(QStringLiteral("Error: ") + e.message());
    }
    reload();
}

void ShowListProcA()
{
    OpenMasterList(TListProc_a::ListSpec(), [] { return new TListProc_a; });
}
