// The group editor.
#include "client/admin/Group_Details.h"

#include "client/admin/AdminCalls.h"
#include "client/admin/AdminForms.h"
#include "client/admin/SecUserRules.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "client/core/RightsChecks.h"
#include "common/AccountText.h"
#include "common/AdminRights.h"
#include "common/CurrentAccount.h"
#include "common/ScreenRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/VelDialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Edits one group row and stores it together with its rights. Open() must run before the dialog is
// shown: it fetches the row, or appends one for a new group, and fills the boxes. Save() then
// checks the input, applies the row, writes the screen rights of a new group and passes the
// administrative rights on to the members. A step that fails leaves the dialog open, and m_groupId
// and m_unsaved carry what a second attempt needs. This provider name serves both reading and
// applying the row.
const QString provider = QStringLiteral("SecUser1");

// Save() picks these messages by number, so a changed number here needs the same change there.
const TxBiStrings &groupStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("اسم المجموعة موجود مسبقا"), QStringLiteral("Group name already Exist")},
        {2, QStringLiteral("اسم المجموعة غير صحيح"), QStringLiteral("Invalid group name")},
        {3, QStringLiteral("لا يجوز أن يحتوي اسم المجموعة على الحرف \"|\""),
         QStringLiteral("A group name may not contain the character \"|\"")},
        {4, QStringLiteral("ليس لديك الصلاحيات لاداء هذه الوظيفة"),
         QStringLiteral("You don't have permission to do this task")},
    };
    return strings;
}

} // namespace

TGroupDetails::TGroupDetails(int groupId, QWidget *parent)
    : QDialog(parent), m_groupId(groupId), m_dbGr(std::make_unique<ClientDataSet>())
{
    setObjectName(QStringLiteral("GroupDetails"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, QStringLiteral("Group  details"), QStringLiteral("بيانات مجموعة")));
    auto *name = new QHBoxLayout;
    name->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbName"), QStringLiteral("Group name:"),
                                         QStringLiteral("اسم المجموعة :")));
    xUser_name = new TvelEdit(this);
    xUser_name->setObjectName(QStringLiteral("xUser_name"));
    xUser_name->setMaxLength(50);
    name->addWidget(xUser_name);
    layout->addLayout(name);
    // The helper is not a QObject, so Qt does not delete it; m_rights owns it, and the public
    // pointer only refers to it.
    m_rights = std::make_unique<AdminRightsBoxes>(this);
    rights = m_rights.get();
    // Without the edit-permissions right the boxes can be seen but not changed.
    rights->setEnabled(CurrentUser.secUser.CanEditPerm);
    layout->addWidget(rights->panel());

    btnSave = Captioned<TvelBitBtn>(this, QStringLiteral("btnSave"), QStringLiteral("OK"), QStringLiteral("موافق"));
    btnCancel =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QStringLiteral("الغاء"));
    btnCancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    layout->addLayout(TrailingButtons({btnSave, btnCancel}));

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(groupStrings());
    connect(btnSave, &TvelBitBtn::Click, this, [this] { Save(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    Fx->Loaded();
}

// Defined here, where ClientDataSet and AdminRightsBoxes are complete types; the header only
// declares them, and unique_ptr needs the full type to delete its object.
TGroupDetails::~TGroupDetails() = default;

void TGroupDetails::Open()
{
    openRow();
    // If the row could not be opened the boxes stay empty, and Save() later refuses because the
    // dataset is not active.
    if (!m_dbGr->Active())
        return;
    xUser_name->setText(m_dbGr->FieldByName(QStringLiteral("User_name")).AsString());
    rights->setFeatures(m_dbGr->FieldByName(QStringLiteral("Features")).AsInteger());
    xUser_name->setFocus();
}

void TGroupDetails::openRow()
{
    ClientDataSet *dataSet = m_dbGr.get();
    OpenRemoteDataSet(dataSet, provider, GroupRowSql(m_groupId));
    if (!m_dbGr->Active())
        return;
    if (m_dbGr->IsEmpty()) {
        // The new id is kept in m_groupId, so when openRow() runs again after a failed save the
        // group keeps its number instead of drawing another.
        if (m_groupId == 0)
            m_groupId = RemoteNextId(QStringLiteral("secUsers"), QStringLiteral("User_ID"), QString()).toInt();
        m_dbGr->Append();
        m_unsaved = true;
        m_dbGr->FieldByName(QStringLiteral("User_id")).SetAsInteger(m_groupId);
        // Parent_id 0 is what marks a row as a group; the tree screen treats a row with another
        // value as a user.
        m_dbGr->FieldByName(QStringLiteral("Parent_id")).SetAsInteger(0);
        m_dbGr->FieldByName(QStringLiteral("Features")).SetAsInteger(AdminRightBits::NewGroupFeatures);
    }
}

void TGroupDetails::Save()
{
    if (!CurrentUser.secUser.CanEditPerm)
        ShowErrorAbort(Fx->GetBiString(4));
    if (!m_dbGr->Active())
        ShowErrorAbort(Fx->GetBiString(2));
    const QString name = xUser_name->text().trimmed();
    // The first two cases have no break: they rely on ShowErrorAbort leaving the method by an
    // exception. If it returned, a bad name would fall through to Valid and be saved.
    switch (CheckAccountName(name)) {
    case AccountName::Blank:
        ShowErrorAbort(Fx->GetBiString(2), xUser_name);
    case AccountName::HoldsSeparator:
        ShowErrorAbort(Fx->GetBiString(3), xUser_name);
    case AccountName::Valid:
        break;
    }
    if (!DM->UserSecurityClient()->IsUserNameValid(m_groupId, name))
        ShowErrorAbort(Fx->GetBiString(1), xUser_name);
    // A row just appended is not in Browse state, so a new group skips the Edit right and is
    // already open for writing. A stored row must be put into edit mode before its fields can be
    // set.
    if (m_dbGr->State() == DataSetState::Browse) {
        // A stored group's row changes only with the Edit right of the editor.
        if (!HasPermission(u"Group_Details", u"Edit"))
            ShowErrorAbort(NoPermissionText());
        m_dbGr->Edit();
    }
    m_dbGr->FieldByName(QStringLiteral("User_name")).SetAsString(name);
    m_dbGr->FieldByName(QStringLiteral("Features")).SetAsInteger(rights->features());
    // Post only completes the change in the local dataset; ApplyAndRefresh sends it to the server.
    m_dbGr->Post();
    if (!ApplyAndRefresh(*m_dbGr, provider)) {
        // Reads the row again to replace the failed local change, so the next Save() starts from a
        // usable dataset. The exception keeps accept() from being reached.
        openRow(); // the boxes keep what was typed
        throw SilentAbort();
    }
    if (m_unsaved) {
        // Without rows the group would hold every screen: it gets one with
        // no right for each.
        TzSecUserInfo group;
        group.User_id = m_groupId;
        group.User_name = name;
        UnpackAdminRights(rights->features(), group);
        const std::optional<AccountTexts> texts = UserInfoToText(group, NewGroupRights(ScreenList()));
        // The row is already stored at this point. If this step fails, m_unsaved stays true and
        // the next Save() writes the screen rights again, even though the row then counts as an
        // existing one.
        if (!texts || !SaveAccountOnServer(m_groupId, texts->userText, texts->rightsText))
            throw SilentAbort();
        m_unsaved = false;
    }
    // Runs at every save, also when only the name was changed.
    if (!OverrideMembersRights(m_groupId))
        throw SilentAbort();
    accept();
}

bool ShowGroupDetails(int groupId)
{
    if (!HasPermission(u"Group_Details", u"Open"))
        return false;
    // The dialog lives only for this call, and its row is loaded before it is shown. The answer
    // tells the tree screen whether it must reload.
    TGroupDetails form(groupId, QApplication::activeWindow());
    form.Open();
    return form.exec() == QDialog::Accepted;
}
