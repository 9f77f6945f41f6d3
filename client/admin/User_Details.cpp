// The user editor.
#include "client/admin/User_Details.h"

#include "client/admin/AdminCalls.h"
#include "client/admin/AdminForms.h"
#include "client/admin/SecUserRules.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "common/AccountText.h"
#include "common/AdminRights.h"
#include "common/CurrentAccount.h"
#include "common/ScreenRegistry.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/BooleanField.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QScopeGuard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The same provider name opens the user's row in openRow and applies its changes in Save; the two
// must match, or changes would go to another provider than the one the row came from.
const QString provider = QStringLiteral("SecUser1");
// The order is shared by the grid's columns, the four boxes for all screens, the values in
// fillRightsGrid and the flags from RightsOnAll. Column 0 of the grid is the screen's name, so
// field i stands in column i + 1: CanEdit is index 2 and column 3.
const char *const rightFields[4] = {"CanOperate", "CanAdd", "CanEdit", "CanDelete"};

// GetBiString finds the messages by these numbers, so they must keep their meaning: Save uses 1 to
// 6, and the two methods that change rights use 6. The list is built on the first call and lives
// until the program ends, so the returned reference stays valid.
const TxBiStrings &userStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("يوجد اختلاف فى كلمة السر"), QStringLiteral("Password not the same")},
        {2, QStringLiteral("لا يوجد كلمة سر"), QStringLiteral("Password is empty")},
        {3, QStringLiteral("اسم المستخدم غير صحيح"), QStringLiteral("Invalid user name")},
        {4, QStringLiteral("اسم المستخدم موجود مسبقا"), QStringLiteral("User name already exist")},
        {5, QStringLiteral("لا يجوز أن يحتوي اسم المستخدم على الحرف \"|\""),
         QStringLiteral("A user name may not contain the character \"|\"")},
        {6, QStringLiteral("ليس لديك الصلاحيات لاداء هذه الوظيفة"),
         QStringLiteral("You don't have permission to do this task")},
    };
    return strings;
}

// The account texts the server answers for a user or group, read; empty when
// it has none.
struct Account
{
    TzSecUserInfo user;
    UserPrivilegeList rights;
};

// Both texts come URL-encoded in one call. A text that cannot be decoded throws instead of giving
// an empty account, since an empty list of rights would look like a user without rights and could
// then be saved. The rights are read against the current ScreenList().
Account readAccount(int id)
{
    QString userText, rightsText;
    DM->UserSecurityClient()->GetUserInfo(id, &userText, &rightsText);
    const TextResult user = Vel::DecodeUrlLetters(userText);
    const TextResult rights = Vel::DecodeUrlLetters(rightsText);
    if (!user.ok() || !rights.ok())
        throw std::runtime_error("The server's account texts cannot be read");
    return {ReadUserText(user.text), ReadRightsText(rights.text, ScreenList(), Vel::AppRightToLeft())};
}

} // namespace

// The constructor builds the controls and the empty grid; Open() fills them and must be called
// before exec(). A userId of 0 means a new user, who has no password yet, so m_hasPassword starts
// false. m_scrSource is made from m_scrPerm, and members are initialised in the order of their
// declaration, so m_scrPerm must be declared first.
TUserDetails::TUserDetails(int userId, int groupId, QWidget *parent)
    : QDialog(parent), m_userId(userId), m_groupId(groupId), m_hasPassword(userId != 0),
      m_dbUser(std::make_unique<ClientDataSet>()), m_scrPerm(std::make_unique<ClientDataSet>()),
      m_scrSource(std::make_unique<DataSource>(m_scrPerm.get()))
{
    setObjectName(QStringLiteral("UserDetails"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, QStringLiteral("User  details"), QStringLiteral("بيانات مستخدم")));
    auto *top = new QHBoxLayout;
    auto *user = new QGridLayout;
    buildUserPanel(user);
    top->addLayout(user, 1);
    // m_rights owns the object; rights is a plain pointer to the same one and must not be deleted.
    m_rights = std::make_unique<AdminRightsBoxes>(this);
    rights = m_rights.get();
    top->addWidget(rights->panel());
    layout->addLayout(top);

    auto *screens = Captioned<TvelGroupBox>(this, QStringLiteral("pnScreens"), QStringLiteral("Screens Permissions"),
                                            QStringLiteral("صلاحيات الشاشات"));
    auto *screensLayout = new QVBoxLayout(screens);
    G = new TqalDBGrid(screens);
    G->setObjectName(QStringLiteral("G"));
    screensLayout->addWidget(G, 1);
    auto *all = new QHBoxLayout;
    xOperateAll = Captioned<TvelCheckBox>(screens, QStringLiteral("xOperateAll"), QStringLiteral("Operate All"),
                                          QStringLiteral("تشغيل الكل"));
    xAddAll = Captioned<TvelCheckBox>(screens, QStringLiteral("xAddAll"), QStringLiteral("Add All"),
                                      QStringLiteral("أضافة الكل"));
    xEditAll = Captioned<TvelCheckBox>(screens, QStringLiteral("xEditAll"), QStringLiteral("Edit All"),
                                       QStringLiteral("تعديل الكل"));
    xDeleteAll = Captioned<TvelCheckBox>(screens, QStringLiteral("xDeleteAll"), QStringLiteral("Delete All"),
                                         QStringLiteral("حذف الكل"));
    TvelCheckBox *allBoxes[4] = {xOperateAll, xAddAll, xEditAll, xDeleteAll};
    for (int i = 0; i < 4; ++i) {
        all->addWidget(allBoxes[i]);
        // clicked comes from the user's action alone. setChecked() in showRightsOnAll does not
        // emit it, so refreshing the boxes cannot start another change of the grid. The guard also
        // runs when SetRightOnAll throws. For xEditAll, i is 2 and column 3 is passed.
        connect(allBoxes[i], &QCheckBox::clicked, this, [this, i](bool on) {
            // Refused or done, the boxes then show what the grid holds.
            const auto shown = qScopeGuard([this] { showRightsOnAll(); });
            SetRightOnAll(i + 1, on);
        });
    }
    screensLayout->addLayout(all);
    layout->addWidget(screens, 1);

    btnSave = Captioned<TvelBitBtn>(this, QStringLiteral("btnSave"), QStringLiteral("Save"), QStringLiteral("حفظ"));
    btnCancel =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QStringLiteral("الغاء"));
    btnCancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    Btn_OK = Captioned<TvelBitBtn>(this, QStringLiteral("Btn_OK"), QStringLiteral("OK"), QStringLiteral("موافق"));
    layout->addLayout(TrailingButtons({btnSave, Btn_OK, btnCancel}));

    // Without the right to edit permissions both areas are greyed out. This is only the visible
    // half of the rule: Save, SetRightOnAll and ToggleSelectedRight test the same flag again.
    const bool mayEditRights = CurrentUser.secUser.CanEditPerm;
    rights->setEnabled(mayEditRights);
    screens->setEnabled(mayEditRights);

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(userStrings());
    connect(btnSave, &TvelBitBtn::Click, this, [this] { Save(); });
    connect(Btn_OK, &TvelBitBtn::Click, this, [this] { Save(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    buildRightsGrid();
    Fx->Loaded();
    resize(760, 620);
}

// The order matters. The doctors must be listed before showRow looks one up, and the group must be
// read before openRow, which copies its features into a new row. loadAccounts needs the open row
// too, because fillRightsGrid takes Features from it.
void TUserDetails::Open()
{
    fillDoctors();
    const Account group = readAccount(m_groupId);
    m_groupFeatures = PackAdminRights(group.user);
    openRow();
    loadAccounts(group.user.User_name, group.rights);
    showRow();
}

// The grid is a child widget, deleted by the QWidget base after the members are gone. Without this
// line it would still point to m_scrSource when that has been destroyed.
TUserDetails::~TUserDetails()
{
    G->SetDataSource(nullptr);
}

// row is advanced by each line added, so the lines can be reordered or extended without
// renumbering. The last two check boxes share one row, which is why it is not advanced there.
void TUserDetails::buildUserPanel(QGridLayout *grid)
{
    int row = 0;
    // box is a reference to the member pointer, which is how the member gets its edit. The label
    // is named after it, lbxPhone for xPhone.
    auto add = [&](TvelEdit *&box, const char *name, const char *english, const char *arabic, int maxLength) {
        grid->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lb") + QLatin1String(name),
                                             QString::fromUtf8(english), QString::fromUtf8(arabic)),
                        row, 0);
        box = new TvelEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxLength(maxLength);
        grid->addWidget(box, row++, 1);
    };
    add(xUser_name, "xUser_name", "User name:", "اسم المستخدم :", 50);
    add(xPhone, "xPhone", "Phone :", "التليفون :", 15);
    add(xUser_pass, "xUser_pass", "Password :", "كلمة السر :", 128);
    add(xpass, "xpass", "Confirm :", "تأكيد :", 128);
    add(xEmail, "xEmail", "Email :", "البريد الالكتروني :", 128);
    xUser_pass->setEchoMode(QLineEdit::Password);
    xpass->setEchoMode(QLineEdit::Password);

    grid->addWidget(
        Captioned<TvelLabel>(this, QStringLiteral("lbGroup"), QStringLiteral("Group :"), QStringLiteral("المجموعة :")),
        row, 0);
    // The group is shown as a label because it is fixed for the dialog: it comes from the groupId
    // given to the constructor.
    lbgroupName = new TvelLabel(this);
    lbgroupName->setObjectName(QStringLiteral("lbgroupName"));
    grid->addWidget(lbgroupName, row++, 1);
    grid->addWidget(
        Captioned<TvelLabel>(this, QStringLiteral("lbDoctor"), QStringLiteral("Doctor :"), QStringLiteral("الطبيب :")),
        row, 0);
    cmDoctor = new QComboBox(this);
    cmDoctor->setObjectName(QStringLiteral("cmDoctor"));
    grid->addWidget(cmDoctor, row++, 1);
    chIS_Analyzes = Captioned<TvelCheckBox>(this, QStringLiteral("chIS_Analyzes"), QStringLiteral("Analysis  User"),
                                            QStringLiteral("مستخدم تحليلات"));
    chIS_Radiology = Captioned<TvelCheckBox>(this, QStringLiteral("chIS_Radiology"), QStringLiteral("Radiology"),
                                             QStringLiteral("الاشعة"));
    grid->addWidget(chIS_Analyzes, row, 0);
    grid->addWidget(chIS_Radiology, row, 1);
}

// m_scrPerm is a table in memory: its fields are declared first, and CreateDataSet then opens it
// empty. Ticks stay in this table until Save collects them with rightsFromGrid.
void TUserDetails::buildRightsGrid()
{
    ClientDataSet &ds = *m_scrPerm;
    ds.Add<IntegerField>(QStringLiteral("User_id"));
    ds.Add<IntegerField>(QStringLiteral("Perm_group"));
    ds.Add<IntegerField>(QStringLiteral("Features"));
    ds.Add<StringField>(QStringLiteral("Sec_name"), 50);
    ds.Add<StringField>(QStringLiteral("FormNameA"), 250);
    ds.Add<StringField>(QStringLiteral("FormNameE"), 250);
    for (const char *name : rightFields)
        ds.Add<BooleanField>(QString::fromLatin1(name)).SetDisplayValues(QStringLiteral("√;X"));
    ds.CreateDataSet();

    // The first column has a field for each language; the others name the same field twice. Their
    // order must follow rightFields, since SetRightOnAll is given column numbers.
    const struct
    {
        const char *fieldA, *fieldE, *english, *arabic;
        int width;
    } columns[] = {
        {"FormNameA", "FormNameE", "Screen Name", "اسم الشاشة ", 270},
        {"CanOperate", "CanOperate", "Operate", "تشغيل", 58},
        {"CanAdd", "CanAdd", "Add", "اضافة", 54},
        {"CanEdit", "CanEdit", "Edit", "تعديل", 57},
        {"CanDelete", "CanDelete", "Delete", "حذف ", 62},
    };
    for (const auto &c : columns) {
        GridColumn &column = G->AddColumn();
        column.FieldName_a = QString::fromLatin1(c.fieldA);
        column.FieldName_e = QString::fromLatin1(c.fieldE);
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        column.ReadOnly = true;
        column.SetWidth(c.width);
    }
    G->ColumnsChanged();
    // The grid takes no typing. A right changes through ToggleSelectedRight or SetRightOnAll, and
    // both test the permission first.
    G->SetReadOnly(true);
    G->SetDataSource(m_scrSource.get());
    // Space toggles the right under the cursor, and setting key to 0 marks it as used. In column
    // 0, the screen's name, the key is left alone.
    G->OnKeyDown = [this](GridEngine &, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Space && G->SelectedIndex() > 0) {
            key = 0;
            ToggleSelectedRight();
        }
    };
    // ToggleSelectedRight may abort with an exception, which must not escape into Qt's event
    // handling; RunGuarded stands in between.
    connect(G, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { ToggleSelectedRight(); }); });
}

// The first entry is blank with data 0, which stands for no doctor. The others read like "12 -
// Name" and carry the id as data, so Save takes currentData() and does not parse the text. If the
// list cannot be opened, just the blank entry remains.
void TUserDetails::fillDoctors()
{
    cmDoctor->clear();
    cmDoctor->addItem(QString(), 0);
    ClientDataSet doctors;
    ClientDataSet *dataSet = &doctors;
    OpenRemoteDataSet(dataSet, QStringLiteral("List_Names"), ActiveDoctorsSql());
    if (!doctors.Active())
        return;
    const QString nameField = Vel::AppRightToLeft() ? QStringLiteral("Name_a") : QStringLiteral("Name_e");
    for (doctors.First(); !doctors.Eof(); doctors.Next()) {
        const int id = doctors.FieldByName(QStringLiteral("Doctor_id")).AsInteger();
        cmDoctor->addItem(QStringLiteral("%1 - %2").arg(id).arg(doctors.FieldByName(nameField).AsString()), id);
    }
}

// Afterwards m_dbUser holds one row: either the stored one, unedited, or a new one, appended but
// not posted. Save calls this again after a failed save to get back to such a state.
void TUserDetails::openRow()
{
    ClientDataSet *dataSet = m_dbUser.get();
    OpenRemoteDataSet(dataSet, provider, UserRowSql(m_userId));
    if (!m_dbUser->Active())
        ShowErrorAbort(QStringLiteral("Error: ") + QStringLiteral("the user's row cannot be read"));
    if (!m_dbUser->IsEmpty())
        return;
    // A number is fetched only while m_userId is 0. A second call after a failed save therefore
    // keeps the number already given to this user.
    if (m_userId == 0)
        m_userId = RemoteNextId(QStringLiteral("secUsers"), QStringLiteral("User_ID"), QString()).toInt();
    m_dbUser->Append();
    m_dbUser->FieldByName(QStringLiteral("User_id")).SetAsInteger(m_userId);
    m_dbUser->FieldByName(QStringLiteral("Parent_id")).SetAsInteger(m_groupId);
    // A new user starts with the admin rights of the group; Open has packed them into
    // m_groupFeatures beforehand.
    m_dbUser->FieldByName(QStringLiteral("Features")).SetAsInteger(m_groupFeatures);
    m_dbUser->FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(0);
    m_dbUser->FieldByName(QStringLiteral("IS_Analyzes")).SetAsInteger(0);
    m_dbUser->FieldByName(QStringLiteral("IS_Radiology")).SetAsInteger(0);
}

// m_hasPassword is what tells a stored user from a new one here. m_userId no longer can, because
// openRow has already replaced the 0 of a new user by a real number.
void TUserDetails::loadAccounts(const QString &groupName, const UserPrivilegeList &groupRights)
{
    lbgroupName->setText(groupName);
    // A stored user shows his own rights; a new one starts with his group's.
    fillRightsGrid(m_hasPassword ? RightsForEditor(readAccount(m_userId).rights, ScreenList())
                                 : NewUserRights(groupRights, ScreenList()));
}

// The password boxes stay blank for a stored user as well; left blank, they mean that the password
// is kept.
void TUserDetails::showRow()
{
    const auto field = [this](const char *name) -> Field & { return m_dbUser->FieldByName(QString::fromLatin1(name)); };
    xUser_name->setText(field("User_name").AsString());
    xPhone->setText(field("Phone").AsString());
    xEmail->setText(field("Email").AsString());
    // findData gives -1 for a doctor who is not in the list, and max turns that into 0, the blank
    // entry.
    cmDoctor->setCurrentIndex(std::max(0, cmDoctor->findData(field("Doctor_id").AsInteger())));
    chIS_Analyzes->setChecked(field("IS_Analyzes").AsInteger() == 1);
    chIS_Radiology->setChecked(field("IS_Radiology").AsInteger() == 1);
    rights->setFeatures(field("Features").AsInteger());
    xUser_name->setFocus();
}

// The old rows are deleted one by one, then the list is appended. The controls are disabled
// meanwhile so that the grid does not follow each step, and the boxes for all screens are brought
// up to date at the end.
void TUserDetails::fillRightsGrid(const UserPrivilegeList &list)
{
    ClientDataSet &ds = *m_scrPerm;
    ds.DisableControls();
    while (!ds.IsEmpty()) {
        ds.First();
        ds.Delete();
    }
    const int features = m_dbUser->Active() ? m_dbUser->FieldByName(QStringLiteral("Features")).AsInteger() : 0;
    for (const TzSecUsersFormPreviliges &p : list) {
        ds.Append();
        ds.FieldByName(QStringLiteral("User_id")).SetAsInteger(m_userId);
        ds.FieldByName(QStringLiteral("Perm_group")).SetAsInteger(features);
        // Sec_name is the key by which rightsFromGrid identifies the screen later; the two names
        // are there for display.
        ds.FieldByName(QStringLiteral("Sec_name")).SetAsString(p.ScreenKey);
        ds.FieldByName(QStringLiteral("FormNameA")).SetAsString(p.ScreenNameA);
        ds.FieldByName(QStringLiteral("FormNameE")).SetAsString(p.ScreenNameE);
        // The order must be that of rightFields, as the loop pairs them by index.
        const bool values[4] = {p.CanOperate, p.CanAdd, p.CanEdit, p.CanDel};
        for (int i = 0; i < 4; ++i)
            ds.FieldByName(QString::fromLatin1(rightFields[i])).SetAsBoolean(values[i]);
        ds.Post();
    }
    ds.First();
    ds.EnableControls();
    showRightsOnAll();
}

// The four flags come in the order of rightFields, and so do the boxes. It must be called after
// each change of the grid's rights, or the boxes would show an old state.
void TUserDetails::showRightsOnAll()
{
    const std::array<bool, 4> on = RightsOnAll(rightsFromGrid());
    TvelCheckBox *boxes[4] = {xOperateAll, xAddAll, xEditAll, xDeleteAll};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setChecked(on[i]);
}

// Rows are visited by number, each under an ActiveRecordScope that makes FieldByName read that
// row. The screen names are looked up anew from the key instead of being taken from the grid.
UserPrivilegeList TUserDetails::rightsFromGrid() const
{
    ClientDataSet &ds = *m_scrPerm;
    UserPrivilegeList list;
    for (int row = 0; row < ds.RowCount(); ++row) {
        ClientDataSet::ActiveRecordScope scope(ds, row);
        TzSecUsersFormPreviliges p;
        p.ScreenKey = ds.FieldByName(QStringLiteral("Sec_name")).AsString();
        p.ScreenNameA = ScreenCaption(p.ScreenKey, true);
        p.ScreenNameE = ScreenCaption(p.ScreenKey, false);
        p.CanOperate = ds.FieldByName(QStringLiteral("CanOperate")).AsBoolean();
        p.CanAdd = ds.FieldByName(QStringLiteral("CanAdd")).AsBoolean();
        p.CanEdit = ds.FieldByName(QStringLiteral("CanEdit")).AsBoolean();
        p.CanDel = ds.FieldByName(QStringLiteral("CanDelete")).AsBoolean();
        list.append(p);
    }
    return list;
}

// Column 0 holds the screen's name, a text, so it is left out before the field is treated as a
// boolean. With no selected field or no rows nothing happens, and no message is shown.
void TUserDetails::ToggleSelectedRight()
{
    Field *field = G->SelectedField();
    if (!field || G->SelectedIndex() == 0 || m_scrPerm->IsEmpty())
        return;
    if (!CurrentUser.secUser.CanEditPerm)
        ShowErrorAbort(Fx->GetBiString(6));
    m_scrPerm->Edit();
    field->SetAsBoolean(!field->AsBoolean());
    m_scrPerm->Post();
    showRightsOnAll();
}

// column counts from 1 as in the grid, so 1 is CanOperate and 4 is CanDelete; other numbers are
// ignored. The boxes are not refreshed here, the caller does that. The cursor ends on the first
// row, whatever was selected before.
void TUserDetails::SetRightOnAll(int column, bool on)
{
    if (column < 1 || column > 4)
        return;
    if (!CurrentUser.secUser.CanEditPerm)
        ShowErrorAbort(Fx->GetBiString(6));
    ClientDataSet &ds = *m_scrPerm;
    Field &field = ds.FieldByName(QString::fromLatin1(rightFields[column - 1]));
    ds.DisableControls();
    // field belongs to the data set and follows its current record, so one lookup before the loop
    // serves for all rows.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        field.SetAsBoolean(on);
        ds.Post();
    }
    ds.First();
    ds.EnableControls();
}

// The checks come first and write nothing. Then the row, the password and the account texts are
// stored in that order, and a failure leaves the dialog open for another try. The row precedes the
// other two because for a new user it does not exist before this point.
void TUserDetails::Save()
{
    if (!CurrentUser.secUser.CanEditPerm)
        ShowErrorAbort(Fx->GetBiString(6));
    const QString name = xUser_name->text().trimmed();
    // The two error cases have no break: they rely on ShowErrorAbort leaving the method by an
    // exception.
    switch (CheckAccountName(name)) {
    case AccountName::Blank:
        ShowErrorAbort(Fx->GetBiString(3), xUser_name);
    case AccountName::HoldsSeparator:
        ShowErrorAbort(Fx->GetBiString(5), xUser_name);
    case AccountName::Valid:
        break;
    }
    // A password is required only while the user has none. For a stored user two blank boxes are
    // not an error, and the password step below is then skipped.
    const PasswordEntry password = CheckPasswordEntry(!m_hasPassword, xUser_pass->text(), xpass->text());
    if (password == PasswordEntry::Missing)
        ShowErrorAbort(Fx->GetBiString(2), xUser_pass);
    if (password == PasswordEntry::Mismatch)
        ShowErrorAbort(Fx->GetBiString(1), xpass);
    if (!DM->UserSecurityClient()->IsUserNameValid(m_userId, name))
        ShowErrorAbort(Fx->GetBiString(4), xUser_name);

    if (m_dbUser->IsEmpty())
        openRow(); // a new row whose first save failed
    // A new row is still in its insert state and must stay there. Edit() is needed only for a row
    // that is merely being viewed, such as a stored user's.
    if (m_dbUser->State() == DataSetState::Browse)
        m_dbUser->Edit();
    // The same entries go out twice, as fields of the row and as the account text made from info.
    // A new property must be added to both, or the two would differ.
    TzSecUserInfo info;
    info.User_id = m_userId;
    info.User_name = name;
    info.Doctor_id = cmDoctor->currentData().toInt();
    info.IS_Analyzes = chIS_Analyzes->isChecked();
    info.IS_Radiology = chIS_Radiology->isChecked();
    UnpackAdminRights(rights->features(), info);
    const auto field = [this](const char *name) -> Field & { return m_dbUser->FieldByName(QString::fromLatin1(name)); };
    field("User_name").SetAsString(name);
    field("Phone").SetAsString(xPhone->text().trimmed());
    field("Email").SetAsString(xEmail->text().trimmed());
    field("Doctor_id").SetAsInteger(info.Doctor_id);
    field("IS_Analyzes").SetAsInteger(info.IS_Analyzes ? 1 : 0);
    field("IS_Radiology").SetAsInteger(info.IS_Radiology ? 1 : 0);
    field("Features").SetAsInteger(rights->features());
    m_dbUser->Post();
    if (!ApplyAndRefresh(*m_dbUser, provider)) {
        openRow(); // the boxes keep what was typed
        // Leaving here keeps the password and the account texts from being stored for a row that
        // was not saved.
        throw SilentAbort();
    }
    if (password == PasswordEntry::Set) {
        if (!StoreUserPassword(m_userId, xUser_pass->text()))
            throw SilentAbort();
        // Noted at once, in case the next step fails. The boxes are now blank, and a second try
        // would otherwise be refused for a missing password.
        m_hasPassword = true;
        xUser_pass->clear();
        xpass->clear();
    }
    // No texts are returned when the entries cannot be written in the account format; the message
    // then is the one about the separator character.
    const std::optional<AccountTexts> texts = UserInfoToText(info, rightsFromGrid());
    if (!texts)
        ShowErrorAbort(Fx->GetBiString(5), xUser_name);
    if (!SaveAccountOnServer(m_userId, texts->userText, texts->rightsText))
        throw SilentAbort();
    accept();
}

// False means either that the permission is missing or that the dialog was cancelled; true means
// Save went through to its end. Open() runs before exec(), so if loading fails with an exception
// the dialog is not shown at all.
bool ShowUserDetails(int userId, int groupId)
{
    if (!HasPermission(u"User_Details", u"Open"))
        return false;
    TUserDetails form(userId, groupId, QApplication::activeWindow());
    form.Open();
    return form.exec() == QDialog::Accepted;
}
