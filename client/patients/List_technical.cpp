// The technicians list.
#include "List_technical.h"

#include "client/core/CommonClient.h"
#include "client/core/MasterListRules.h"
#include "client/patients/MasterListsSql.h"
#include "platform/dataset/Field.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/VelDialogs.h"

namespace {

// Edits the technicians of the clinic picked beside them, leaving loading, saving and deleting to
// the base list. The code here describes both grids, fills in a new row's defaults and adds number
// checks to the base class's validation. A number can be chosen while a technician is new, and is
// fixed once he is saved.
const TxBiStrings &technicianStrings()
{
    static const TxBiStrings strings{
        {2, QStringLiteral("من فضلك أدخل الاسم العربي أو الانجليزي."),
         QStringLiteral("Please enter Arabic or English name.")},
        {7, QStringLiteral("لا يمكن تعديل رقم الفني لأنه مستخدم."),
         QStringLiteral("Can't edit technical number because it is used.")},
        {8, QStringLiteral("رقم الفني موجود."), QStringLiteral("Technical number exists.")},
        {9, QStringLiteral("سيتم حذف هذا السجل."), QStringLiteral("This record will be deleted.")},
    };
    return strings;
}

} // namespace

// Static, since it is needed before a form exists: by the base class constructor and by
// ShowListTechnical.
MasterListSpec TListtechnical::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_technical");
    spec.provider = QStringLiteral("List_technical2");
    spec.objectName = QStringLiteral("Listtechnical");
    spec.caption_e = QStringLiteral("List technical");
    spec.caption_a = QStringLiteral("قائمة الفنيين");
    spec.table = QStringLiteral("technical_b");
    spec.keyField = QStringLiteral("Tech_id");
    spec.openCheck = OpenRightCheck::None;
    // The name fields are named here because this table calls them TechName_a and TechName_e; the
    // base class's name check has to find them through the description.
    spec.nameFieldA = QStringLiteral("TechName_a");
    spec.nameFieldE = QStringLiteral("TechName_e");
    spec.namesMessage_e = QStringLiteral("Please enter Arabic or English name.");
    spec.namesMessage_a = QStringLiteral("من فضلك أدخل الاسم العربي أو الانجليزي.");
    spec.deleteQuestion_e = QStringLiteral("This record will be deleted.");
    spec.deleteQuestion_a = QStringLiteral("سيتم حذف هذا السجل.");
    spec.columns = {
        {QStringLiteral("Tech_id"), {}, QStringLiteral("#"), QStringLiteral("#"), 50},
        {QStringLiteral("TechName_a"), {}, QStringLiteral("Name Arabic"), QStringLiteral("الاسم العربي"), 180},
        {QStringLiteral("TechName_e"), {}, QStringLiteral("English name"), QStringLiteral("الاسم الانجليزي"), 180},
        {QStringLiteral("Job"), {}, QStringLiteral("Job"), QStringLiteral("الوظيفة"), 120},
        {QStringLiteral("Is_active"), {}, QStringLiteral("Active"), QStringLiteral("نشط"), 50, true},
    };
    return spec;
}

MasterDetailSpec TListtechnical::ClinicsSpec()
{
    MasterDetailSpec master;
    master.provider = QStringLiteral("List_technical");
    master.sql = MasterListsSql::TechnicianClinicsSql();
    master.keyField = QStringLiteral("Item_id");
    master.caption_e = QStringLiteral("Clinic");
    master.caption_a = QStringLiteral("العيادة");
    master.linkField = QStringLiteral("Clinic_id");
    // Runs with the chosen clinic's number, so the grid holds one clinic's technicians at a time.
    master.detailSql = [](int clinic) { return MasterListsSql::ClinicTechniciansSql(clinic); };
    master.emptyMessage_e = QStringLiteral("There are no clinics yet. Please enter the clinics first.");
    master.emptyMessage_a = QStringLiteral("لا توجد عيادات بعد. من فضلك أدخل العيادات أولا.");
    return master;
}

TListtechnical::TListtechnical(QWidget *parent) : TMasterDetailList(ListSpec(), ClinicsSpec(), parent)
{
    Fx->setBiStrings(technicianStrings());
    SetCheckColumns(*G, QStringLiteral("Is_active"));
    flipOnSpace(QStringLiteral("Is_active"));
}

// The base class prepares the row first. Proc_id has no column in the grid, so the user could not
// fill it in; it is set to 0 here.
void TListtechnical::newRecord()
{
    TMasterDetailList::newRecord();
    m_db.FieldByName(QStringLiteral("Proc_id")).SetAsInteger(0);
    m_db.FieldByName(QStringLiteral("Is_active")).SetAsBoolean(true);
}

// Adds the number rules to the base class's checks. For a new row oldId is 0, so typing 9 leads to
// a look-up of 9 and passes when it is free.
void TListtechnical::checkRow()
{
    Field &key = m_db.FieldByName(m_spec.keyField);
    const bool saved = m_db.State() == DataSetState::Edit;
    // The stored number is taken from OldValue because the field itself already holds what was
    // typed.
    const int oldId = saved ? key.OldValue().toInt() : 0;
    TMasterList::checkRow(); // names, then a number not above 0
    const int id = key.AsInteger();
    // Comes before the fixed-number rule so that the more exact message wins: changing 7 to 9
    // reports that 9 exists if it is taken, and otherwise that the number can't be edited. Either
    // way the change is refused. An unchanged number skips the look-up, which would find the row
    // itself.
    if (id != oldId && RemoteDCount(m_spec.table, KeyCriteria(QStringLiteral("Tech_id"), id)) > 0)
        ShowErrorAbort(Fx->GetBiString(8), G);
    if (saved && id != oldId)
        ShowErrorAbort(Fx->GetBiString(7), G);
}

bool TListtechnical::rowInUse()
{
    // The lock depends on invoice lines in general, not on lines that name this technician.
    return lockedByInvoiceLines();
}

void ShowListTechnical()
{
    // The form is created in the callback, so none is built when OpenMasterList decides not to
    // open the list.
    OpenMasterList(TListtechnical::ListSpec(), [] { return new TListtechnical; });
}
