// The discount list of a normal class.
#include "List_Normal_Discount.h"

#include "Ask_For_Discount_2.h"
#include "client/core/CommonClient.h"
#include "client/core/MasterListRules.h"
#include "client/core/RemoteCallError.h"
#include "client/core/ScreenHost.h"
#include "client/patients/MasterListsSql.h"
#include "client/services/MasterDataCalls.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"

namespace {

// Shows one class's discounts, with a list of service groups choosing which services are listed.
// The class number is fixed when the window is made, so moving to another group changes only the
// group in the detail query. openLookups puts the class's names in the caption and adds the
// service names to the rows, and checkRow keeps a typed discount in range. The bulk path is
// separate: BulkDiscount asks for the percentage, ApplyBulkDiscount sends it to the server, and
// the detail rows are then read again.
MasterDetailSpec groupsSpec(int classId)
{
    MasterDetailSpec master;
    master.provider = QStringLiteral("List_Normal_Discount");
    master.sql = MasterListsSql::ServiceGroupsSql();
    master.keyField = QStringLiteral("Item_id");
    master.caption_e = QStringLiteral("Category");
    master.caption_a = QStringLiteral("التصنيف");
    master.linkField = QStringLiteral("Group_id");
    // The class number is captured by value because the function stays in the returned spec after
    // this call has ended.
    master.detailSql = [classId](int group) { return MasterListsSql::ClassDiscountsSql(group, classId); };
    return master;
}

} // namespace

MasterListSpec TListNormalDiscount::ListSpec()
{
    MasterListSpec spec;
    spec.unitName = QStringLiteral("List_Normal_Classes");
    spec.provider = QStringLiteral("List_Normal_Discount2");
    spec.objectName = QStringLiteral("ListNormalDiscount");
    spec.caption_e = QStringLiteral("  Normal class discounts");
    spec.caption_a = QStringLiteral("  الخصومات لفئة علاجية عادية");
    spec.table = QStringLiteral("Classes_cost");
    spec.keyField = QStringLiteral("Proc_id");
    spec.openCheck = OpenRightCheck::None;
    spec.hasNames = false;
    spec.columns = {
        {QStringLiteral("Proc_id"), {}, QStringLiteral("#"), QStringLiteral("#"), 50, true},
        {QStringLiteral("ServiceName_e"), QStringLiteral("ServiceName_a"), QStringLiteral("Service name"),
         QStringLiteral("اسم الخدمة"), 260, true},
        {QStringLiteral("Pat_disc"), {}, QStringLiteral("Discount"), QStringLiteral("الخصم"), 80},
    };
    return spec;
}

// The base class is built before m_classId is set, so both specs must work from the parameter and
// not from the member.
TListNormalDiscount::TListNormalDiscount(int classId, QWidget *parent)
    : TMasterDetailList(ListSpec(), groupsSpec(classId), parent), m_classId(classId)
{
    // Rows are neither added nor deleted here.
    btnAdd->hide();
    btnDelete->hide();
    // Hiding a button does not stop an insert or delete started another way, so the dataset itself
    // refuses both, without a message.
    m_db.BeforeInsert = [](ClientDataSet &) { throw SilentAbort(); };
    m_db.BeforeDelete = [](ClientDataSet &) { throw SilentAbort(); };
    btnDiscount = addToolButton(QStringLiteral("btnDiscount"), QStringLiteral("Discount"), QStringLiteral("الخصم"));
    btnDiscount->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnDiscount->setHotKey(QKeyCombination(Qt::Key_F9));
    connect(btnDiscount, &TvelSpeedButton::Click, this, [this] { RunGuarded([&] { BulkDiscount(); }); });
}

void TListNormalDiscount::openLookups()
{
    const QVariant nameA = RemoteDLookup(QStringLiteral("Classes"), QStringLiteral("Name_a"),
                                         KeyCriteria(QStringLiteral("Class_id"), m_classId));
    const QVariant nameE = RemoteDLookup(QStringLiteral("Classes"), QStringLiteral("Name_e"),
                                         KeyCriteria(QStringLiteral("Class_id"), m_classId));
    // A null name becomes an empty caption.
    pnCaption->setCaption_a(nameA.toString());
    pnCaption->setCaption_e(nameE.toString());
    ClientDataSet *set = &m_services;
    OpenRemoteDataSet(set, QStringLiteral("List_Normal_Discount3"), MasterListsSql::ServiceNamesSql());
    // The two name fields are added together, so finding one is enough to know that both exist.
    // The services have been opened again by this point.
    if (m_db.FindField(QStringLiteral("ServiceName_a")))
        return;
    m_db.Add<StringField>(QStringLiteral("ServiceName_a"), 100)
        .SetLookup(&m_services, QStringLiteral("Proc_id"), QStringLiteral("Proc_id"), QStringLiteral("name_a"));
    m_db.Add<StringField>(QStringLiteral("ServiceName_e"), 100)
        .SetLookup(&m_services, QStringLiteral("Proc_id"), QStringLiteral("Proc_id"), QStringLiteral("Name_e"));
}

void TListNormalDiscount::checkRow()
{
    Field &discount = m_db.FieldByName(QStringLiteral("Pat_disc"));
    const Currency clamped = MasterDataRules::ClampDiscountPercent(discount.AsCurrency());
    // The field is written only when needed: 25 stays untouched, while 120 is brought down to 100.
    // Null is tested apart because its clamped value may equal what AsCurrency returns, and the
    // row would then keep the null.
    if (discount.IsNull() || clamped != discount.AsCurrency())
        discount.SetAsCurrency(clamped);
}

void TListNormalDiscount::BulkDiscount()
{
    // Tested before the dialog, so a user without the right is not asked for a value that would be
    // refused.
    requireRight(QStringLiteral("Edit"));
    Currency percent;
    bool all = false;
    if (!AskForDiscount2(percent, all))
        return;
    ApplyBulkDiscount(percent, all);
}

void TListNormalDiscount::ApplyBulkDiscount(Currency percent, bool allServices)
{
    // Tested again because this method is public and can be called without BulkDiscount.
    requireRight(QStringLiteral("Edit"));
    // The group is taken from the rows on screen when there are some. A group without rows has no
    // Group_id to read, so the key of the group list is used instead.
    const int group =
        m_db.Active() && !m_db.IsEmpty() ? m_db.FieldByName(QStringLiteral("Group_id")).AsInteger() : MasterKey();
    try {
        MasterDataCalls::SetClassDiscount(m_classId, group, allServices, percent);
    } catch (const RemoteCallError &e) {
        // This message does not abort, so the rows are read again after a failure too and show
        // what the server holds.
        ShowError(QStringLiteral("Error: ") + e.message());
    }
    loadDetail();
}

void ShowListNormalDiscount(int classId)
{
    OpenSingleScreen(TListNormalDiscount::ListSpec().objectName, [classId]() -> QWidget * {
        auto *list = new TListNormalDiscount(classId);
        list->setAttribute(Qt::WA_DeleteOnClose);
        // A list that fails to open is never shown or closed, so the delete-on-close attribute
        // cannot free it. It is deleted here, and the null result says there is no window.
        if (!list->OpenList()) {
            delete list;
            return nullptr;
        }
        return list;
    });
}
