// The users-and-groups screen.
#include "client/admin/Group_Sec.h"

#include "client/admin/Group_Details.h"
#include "client/admin/SecUserRules.h"
#include "client/admin/User_Details.h"
#include "client/admin/User_Log.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "client/core/ScreenHost.h"
#include "common/CurrentAccount.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/PopupUnder.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TveldbTreeView.h"
#include "toolkit/VelDialogs.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Shows groups and users as a tree over one dataset and runs the tasks of the selected node. The
// tree and the dataset are tied by a data source, and the tasks read the dataset's current row to
// learn which node is meant. PrepareMenu() comes before the menu is shown and fits it to that
// node. A task that changed something ends in Reload(), which sends pending local changes, queries
// the rows again and restores the selection.
const QString provider = QStringLiteral("SecUser_1");

// The handlers pick these messages by number: 3 refuses adding and deleting, 6 refuses modifying.
const TxBiStrings &secStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("هذه المجموعة تحتوى على مجموعات أو مستخدمين"),
         QStringLiteral("This Group contain groups or users")},
        {2, QStringLiteral("هذا السجل سيتم حذفه "), QStringLiteral("This record will be deleted : ")},
        {3, QStringLiteral("ليس لديك الصلاحيات لاداء هذه الوظيفة"),
         QStringLiteral("You don't have permission to do this task")},
        {4, QStringLiteral("لا يمكن حذف هذا السجل لوجود بيانات مرتبطة به"),
         QStringLiteral("You can't delete this record it has related data")},
        {5, QStringLiteral("من فضلك اختر مجموعة او مستخدم أولا."),
         QStringLiteral("Please select user or group first.")},
        {6, QStringLiteral("ليس لديك الصلاحية لتنفيذ هذا الامر"),
         QStringLiteral("You have no premission to do this task")},
    };
    return strings;
}

} // namespace

// The data source is built on the dataset and so must be declared after it in the class: members
// are created in that order and destroyed in reverse, so the source goes before the dataset it
// points to.
TGroupsUsersSec::TGroupsUsersSec(QWidget *parent)
    : QWidget(parent), m_dbGr(std::make_unique<ClientDataSet>()), m_source(std::make_unique<DataSource>(m_dbGr.get()))
{
    setObjectName(QStringLiteral("GroupsUsersSec"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, QStringLiteral("Groups && Users"), QStringLiteral("المجموعات والمستخدمين")));
    Tree = new TveldbTreeView(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    // A row hangs under the row whose User_id equals its Parent_id. A user with Parent_id 7
    // appears below group 7, and groups, with 0, stand at the top.
    Tree->setNode_id(QStringLiteral("User_id"));
    Tree->setParent_id(QStringLiteral("Parent_id"));
    Tree->setNodeText_a(QStringLiteral("User_name"));
    Tree->setNodeText_e(QStringLiteral("User_name"));
    Tree->setHeaderHidden(true);
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Tree, 1);

    TaskM = new QMenu(this);
    TaskM->setObjectName(QStringLiteral("TaskM"));
    const auto action = [this](const char *name) {
        // The actions start without text. Their captions are registered further down under the
        // same object names, so a name must be changed in both places.
        QAction *a = TaskM->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mAddgroup = action("mAddgroup");
    mAdduser = action("mAdduser");
    mDelete = action("mDelete");
    mModify = action("mModify");
    mLog = action("mLog");

    btnTask = Captioned<TvelBitBtn>(this, QStringLiteral("btnTask"), QStringLiteral("Task"), QStringLiteral("مهام"));
    btnTask->setHotKey(QKeyCombination(Qt::Key_Return));
    btnClose =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnClose"), QStringLiteral("Close"), QStringLiteral("إغلاق"));
    btnClose->setHint_e(QStringLiteral("Esc"));
    btnClose->setHint_a(QStringLiteral("Esc"));
    btnClose->setHotKey(QKeyCombination(Qt::Key_Escape));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTask);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(secStrings());
    Fx->BiMenuItems().add(QStringLiteral("mAddgroup"), QStringLiteral("اضافة مجموعة"), QStringLiteral("Add group"));
    Fx->BiMenuItems().add(QStringLiteral("mAdduser"), QStringLiteral("اضافة مستخدم"), QStringLiteral("Add user"));
    Fx->BiMenuItems().add(QStringLiteral("mDelete"), QStringLiteral("حذف"), QStringLiteral("Delete"));
    Fx->BiMenuItems().add(QStringLiteral("mModify"), QStringLiteral("تعديل"), QStringLiteral("Modify"));
    Fx->BiMenuItems().add(QStringLiteral("mLog"), QStringLiteral("سجل"), QStringLiteral("Log"));

    connect(btnTask, &TvelBitBtn::Click, this, [this] {
        // PrepareMenu() aborts when no node is selected, so the menu does not open then.
        PrepareMenu();
        PopupUnder(btnTask, TaskM);
    });
    ConnectGuarded(Tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PrepareMenu();
        // The tree reports the position in the coordinates of its viewport, so the viewport has to
        // map it to the screen.
        TaskM->popup(Tree->viewport()->mapToGlobal(at));
    });
    connect(btnClose, &TvelBitBtn::Click, this, [this] {
        m_dbGr->Close();
        close();
    });
    ConnectGuarded(mAddgroup, &QAction::triggered, this, [this](bool) { AddGroup(); });
    ConnectGuarded(mAdduser, &QAction::triggered, this, [this](bool) { AddUser(); });
    ConnectGuarded(mDelete, &QAction::triggered, this, [this](bool) { DeleteNode(); });
    ConnectGuarded(mModify, &QAction::triggered, this, [this](bool) { ModifyNode(); });
    ConnectGuarded(mLog, &QAction::triggered, this, [this](bool) { ShowLog(); });
    Fx->Loaded();
    Fx->UpdateAllMenus();
    resize(420, 480);

    // The source is attached before the dataset opens. Unlike Reload(), the constructor does not
    // call BuildTree itself.
    Tree->setDataSource(m_source.get());
    ClientDataSet *dataSet = m_dbGr.get();
    OpenRemoteDataSet(dataSet, provider, SecTreeSql());
    Tree->setFocus();
}

TGroupsUsersSec::~TGroupsUsersSec()
{
    // The members, the data source among them, are destroyed before the base class deletes the
    // child widgets. Without this line the tree would for a while point to a source that no longer
    // exists.
    Tree->setDataSource(nullptr);
}

bool TGroupsUsersSec::selectedIsUser() const
{
    // Reads the current row: 0 means a group, another value is the id of the group the user
    // belongs to.
    return m_dbGr->FieldByName(QStringLiteral("Parent_id")).AsInteger() != 0;
}

int TGroupsUsersSec::selectedId() const
{
    // Needs an open dataset with a current row; Reload() checks both before calling.
    return m_dbGr->FieldByName(QStringLiteral("User_id")).AsInteger();
}

void TGroupsUsersSec::Reload()
{
    // Taken before the dataset is reopened, which loses the current row. After a deletion the
    // removed row is already gone, so this is the id of the row that is current now, or 0 when
    // none is left.
    const int key = m_dbGr->Active() && !m_dbGr->IsEmpty() ? selectedId() : 0;
    // Sends what DeleteNode() removed locally. On failure the exception stops the reload before
    // the rows are queried again.
    if (m_dbGr->Active() && m_dbGr->ChangeCount() > 0 && !ApplyAndRefresh(*m_dbGr, provider))
        throw SilentAbort();
    ClientDataSet *dataSet = m_dbGr.get();
    OpenRemoteDataSet(dataSet, provider, SecTreeSql());
    // The remembered row may no longer exist, for instance when someone else deleted it; the first
    // row is taken then.
    if (key != 0 && m_dbGr->Active() && !m_dbGr->Locate(QStringLiteral("User_id"), key))
        m_dbGr->First();
    // The nodes must be rebuilt before one can be selected by its key.
    Tree->BuildTree();
    if (m_dbGr->Active() && !m_dbGr->IsEmpty())
        Tree->SelectNodeByKey(selectedId());
}

void TGroupsUsersSec::PrepareMenu()
{
    if (!Tree->currentItem() || !m_dbGr->Active() || m_dbGr->IsEmpty())
        ShowErrorAbort(Fx->GetBiString(5), Tree);
    const TaskMenuItems items = TaskMenuFor(selectedIsUser(), CurrentUser.secUser);
    // Visibility is set both ways each time, so an item hidden for the previous node comes back
    // when the new one offers it.
    mAddgroup->setVisible(items.addGroup);
    mAdduser->setVisible(items.addUser);
    mDelete->setVisible(items.remove);
    mModify->setVisible(items.modify);
    mLog->setVisible(items.log);
}

void TGroupsUsersSec::AddGroup()
{
    if (!CurrentUser.secUser.CanAddUser)
        ShowErrorAbort(Fx->GetBiString(3));
    // The id 0 asks for a new group. A cancelled editor returns false, and the tree is left as it
    // is.
    if (ShowGroupDetails(0))
        Reload();
}

void TGroupsUsersSec::AddUser()
{
    if (!CurrentUser.secUser.CanAddUser)
        ShowErrorAbort(Fx->GetBiString(3));
    // The second argument is the parent: here it is the selected node itself, while ModifyNode()
    // passes the Parent_id stored in the user's row.
    if (ShowUserDetails(0, selectedId()))
        Reload();
}

void TGroupsUsersSec::DeleteNode()
{
    if (!CurrentUser.secUser.CanAddUser)
        ShowErrorAbort(Fx->GetBiString(3));
    // Checked on the tree first, so a group that still has members is refused without asking the
    // server.
    if (Tree->currentItem() && Tree->currentItem()->childCount() > 0)
        ShowErrorAbort(Fx->GetBiString(1));
    // The second argument tells the server whether the id is a group's: true for a group, false
    // for a user.
    if (!DM->UserSecurityClient()->CanDeleteUser(selectedId(), !selectedIsUser()))
        ShowErrorAbort(Fx->GetBiString(4));
    const QString name = m_dbGr->FieldByName(QStringLiteral("User_name")).AsString();
    if (!Sure(Fx->GetBiString(2) + QLatin1Char('\n') + name + QLatin1Char('\n'), false))
        return;
    // This removes the row only from the local dataset. Reload() finds the pending change and
    // applies it to the server, so the two calls belong together.
    m_dbGr->Delete();
    Reload();
}

void TGroupsUsersSec::ModifyNode()
{
    if (!CurrentUser.secUser.CanEditPerm)
        ShowErrorAbort(Fx->GetBiString(6));
    const int id = selectedId();
    // Parent_id decides which editor opens, and both editors answer true only when something may
    // have changed.
    const bool changed = selectedIsUser()
                             ? ShowUserDetails(id, m_dbGr->FieldByName(QStringLiteral("Parent_id")).AsInteger())
                             : ShowGroupDetails(id);
    if (changed)
        Reload();
}

void TGroupsUsersSec::ShowLog()
{
    ShowUserLog(selectedId());
}

void ShowUsersAndSecurity()
{
    // Asked before the screen is created, because its constructor already queries the server for
    // the rows.
    if (!HasPermission(u"Group_Sec", u"Open"))
        return;
    ShowInMainWindow(new TGroupsUsersSec);
}
