// The item types list.
#include "client/diagnostics/Test_Item_Type.h"

#include "client/core/CommonClient.h"
#include "client/diagnostics/CatalogueRules.h"
#include "domain/diagnostics/CatalogueChecks.h"
#include "platform/dataset/Field.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

using namespace diagnostics;

// Lists the laboratory's item types by giving the shared master list a table description and
// adding its own checks on saving and deleting. ListSpec is static because the base constructor
// and the opener both need it before a window exists. On a save, checkRow gathers facts about the
// row, lets TypeSaveRefusal judge them and only then hands over to the base step. Reload serves
// the Refresh button and keeps the user's place by key.
MasterListSpec TTestItemType::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("Test_Item_Type");
    spec.objectName = QStringLiteral("TestItemType");
    spec.caption_e = QStringLiteral("Test Item Types");
    spec.caption_a = QStringLiteral("أنواع عناصر التحاليل");
    spec.table = QStringLiteral("Test_Item_Type");
    spec.keyField = QStringLiteral("Type_Id");
    spec.selectSql = CatalogueRules::ItemTypeListSql();
    spec.openCheck = OpenRightCheck::ByOpenProcedure;
    spec.newKey = NewKeyRule::Zero;
    spec.nameFieldA = QStringLiteral("NameA");
    spec.nameFieldE = QStringLiteral("NameE");
    spec.usage = {{QStringLiteral("Test_Items"), QStringLiteral("Item_Type=")}};
    spec.columns = {
        {spec.keyField, {}, QStringLiteral("#"), QStringLiteral("#"), 50, true},
        {QStringLiteral("NameA"), {}, QStringLiteral("Arabic Name"), QStringLiteral("الاسم العربي"), 220},
        {QStringLiteral("NameE"), {}, QStringLiteral("English Name"), QStringLiteral("الاسم الانجليزي"), 220},
    };
    return spec;
}

TTestItemType::TTestItemType(QWidget *parent) : TMasterList(ListSpec(), parent)
{
    btnRefresh = addToolButton(QStringLiteral("btnRefresh"), QStringLiteral("Refresh"), QStringLiteral("تحديث"));
    // Only while browsing, so that reading the list again cannot run over a row being edited.
    btnRefresh->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnRefresh->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    connect(btnRefresh, &TvelSpeedButton::Click, this, [this] { Reload(); });
}

void TTestItemType::checkRow()
{
    Field &key = m_db.FieldByName(m_spec.keyField);
    TypeSaveFacts facts;
    if (m_db.State() != DataSetState::Insert)
        facts.storedId = key.OldValue().toInt();
    facts.id = key.AsInteger();
    facts.nameA = m_db.FieldByName(m_spec.nameFieldA).AsString();
    facts.nameE = m_db.FieldByName(m_spec.nameFieldE).AsString();
    // A new row has no storedId, so any number but 0 is looked up. An edited row is looked up only
    // when its number changed: stored 5 and typed 5 skips the query, typed 7 runs it.
    if (facts.id != 0 && (!facts.storedId || *facts.storedId != facts.id))
        facts.idTaken =
            RemoteDLookup(m_spec.table, m_spec.keyField, CatalogueRules::ItemTypeCriteria(m_spec.keyField, facts.id))
                .toInt()
            != 0;
    // Judged on the names as typed, before the base step below completes them.
    const DiagnosticsRefusal refusal = TypeSaveRefusal(facts);
    if (refusal != DiagnosticsRefusal::None)
        ShowErrorAbort(DiagnosticsRefusalText(refusal, Vel::AppRightToLeft()),
                       refusal == DiagnosticsRefusal::TypeNamesMissing ? G : nullptr);
    // The names completed from each other, and a new type numbered.
    TMasterList::checkRow();
}

void TTestItemType::beforeDelete()
{
    // The base's beforeDelete is not called, so the right and the usage are all that is checked
    // here.
    requireRight(QStringLiteral("Delete"));
    if (rowInUse())
        ShowErrorAbort(DiagnosticsRefusalText(TypeDeleteRefusal(true), Vel::AppRightToLeft()));
}

void TTestItemType::Reload()
{
    // Read before openMain replaces the rows; 0 stands for no current type.
    const int id = m_db.Active() && !m_db.IsEmpty() ? m_db.FieldByName(m_spec.keyField).AsInteger() : 0;
    openMain();
    if (m_db.Active())
        m_db.Locate(m_spec.keyField, id);
}

void ShowTestItemType()
{
    OpenMasterList(TTestItemType::ListSpec(), [] { return new TTestItemType; });
}
