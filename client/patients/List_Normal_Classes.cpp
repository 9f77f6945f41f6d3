// The normal classes list.
#include "List_Normal_Classes.h"

#include "List_Normal_Discount.h"
#include "client/core/RemoteCallError.h"
#include "client/patients/MasterListsSql.h"
#include "client/services/MasterDataCalls.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/dataset/Field.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"

namespace {

// Edits the normal classes with server calls doing the writing, while the dataset only follows.
// checkRow tests the names, saves the class and puts the returned number into the row, so saveRow
// has nothing left to send and merely merges the change log. Deleting is split the same way
// between beforeDelete and afterDelete. A failed call ends in an aborting message, which keeps the
// local step from going ahead without the server's.
const TxBiStrings &classStrings()
{
    // Built on the first call and shared afterwards. The numbers are the keys given to
    // GetBiString, not positions, so they need not be consecutive.
    static const TxBiStrings strings{
        {1, QStringLiteral("من فضلك أدخل الاسم العربي أو الانجليزي."),
         QStringLiteral("Please enter Arabic or English name.")},
        {5, QStringLiteral("لا يمكن حذف هذا السجل لأنه مستخدم."),
         QStringLiteral("Can't delete this record because it is already deployed.")},
    };
    return strings;
}

} // namespace

MasterListSpec TListNormalClasses::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_Normal_Classes");
    spec.objectName = QStringLiteral("ListNormalClasses");
    spec.caption_e = QStringLiteral("  Normal classes");
    spec.caption_a = QStringLiteral("  الفئات العلاجية العادية");
    spec.table = QStringLiteral("Classes");
    spec.keyField = QStringLiteral("Class_id");
    spec.selectSql = MasterListsSql::NormalClassesSql();
    spec.openCheck = OpenRightCheck::ByOpenProcedure;
    spec.usage = {{QStringLiteral("Customers"), QStringLiteral("Class_id=")}};
    spec.columns = KeyAndNameColumns(spec.keyField);
    return spec;
}

TListNormalClasses::TListNormalClasses(QWidget *parent) : TMasterList(ListSpec(), parent)
{
    Fx->setBiStrings(classStrings());
    btnDiscount = addToolButton(QStringLiteral("btnDiscount"), QStringLiteral("Discount"), QStringLiteral("الخصم"));
    // Discount needs a current class to open, whereas Refresh below is also useful on an empty
    // list.
    btnDiscount->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnDiscount->setHotKey(QKeyCombination(Qt::Key_F9));
    btnRefresh = addToolButton(QStringLiteral("btnRefresh"), QStringLiteral("Refresh"), QStringLiteral("تحديث"));
    btnRefresh->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnRefresh->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    // The class number is read at the click, not when the button is connected, so it is that of
    // the row then current.
    connect(btnDiscount, &TvelSpeedButton::Click, this,
            [this] { RunGuarded([&] { ShowListNormalDiscount(m_db.FieldByName(m_spec.keyField).AsInteger()); }); });
    connect(btnRefresh, &TvelSpeedButton::Click, this, [this] { RunGuarded([&] { Reload(); }); });
}

void TListNormalClasses::checkRow()
{
    Field &key = m_db.FieldByName(m_spec.keyField);
    QString nameA = m_db.FieldByName(QStringLiteral("Name_a")).AsString();
    QString nameE = m_db.FieldByName(QStringLiteral("Name_e")).AsString();
    // The names are worked on as local copies and reach the row only after the save, so a refused
    // save leaves the row as typed.
    if (!MasterDataRules::CompleteNames(nameA, nameE))
        ShowErrorAbort(Fx->GetBiString(1), G);
    // Zero tells the server to make a new class. A row being inserted sends 0 even if its key is
    // already filled, while an edited class 12 sends 12.
    const int id = key.IsNull() || m_db.State() == DataSetState::Insert ? 0 : key.AsInteger();
    int savedId = 0;
    try {
        savedId = MasterDataCalls::SaveNormalClass(id, nameA, nameE);
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message(), G);
    }
    key.SetAsInteger(savedId);
    m_db.FieldByName(QStringLiteral("Name_a")).SetAsString(nameA);
    m_db.FieldByName(QStringLiteral("Name_e")).SetAsString(nameE);
}

// The server holds the class and its discount rows already.
void TListNormalClasses::saveRow()
{
    m_db.MergeChangeLog();
}

void TListNormalClasses::beforeDelete()
{
    // All the checks come before the server call, because that call removes the class at once and
    // aborting afterwards would not bring it back.
    requireRight(QStringLiteral("Delete"));
    checkUsage();
    if (CurrentRowInUse())
        ShowErrorAbort(Fx->GetBiString(5));
    try {
        MasterDataCalls::DeleteNormalClass(m_db.FieldByName(m_spec.keyField).AsInteger());
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
}

void TListNormalClasses::afterDelete()
{
    // The server's row is already gone, so the local deletion is merged instead of staying a
    // pending change.
    m_db.MergeChangeLog();
}

void TListNormalClasses::Reload()
{
    // The key is taken before the list is opened again, since that loses the current row. An empty
    // or closed list gives 0.
    const int id = m_db.Active() && !m_db.IsEmpty() ? m_db.FieldByName(m_spec.keyField).AsInteger() : 0;
    openMain();
    // Opening may leave the list inactive, and then there is nothing to search.
    if (m_db.Active())
        m_db.Locate(m_spec.keyField, id);
}

void ShowListNormalClasses()
{
    OpenMasterList(TListNormalClasses::ListSpec(), [] { return new TListNormalClasses; });
}
