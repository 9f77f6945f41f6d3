// The users-and-groups screens against the real server on loopback: a new
// user logs in with the password given while neither the password nor its
// hash ever reaches the client, the password and name rules of a save, a new
// password replacing the old one, a new user starting with his group's
// rights and a new group with none,
// the tree's menu and deletions, the group editor handing its rights to the
// members, a save the server refuses reported as such, and the rights grid
// naming the screens in the interface language.
#include "AdminOnServer.h"

#include "client/admin/AdminCommands.h"
#include "client/admin/AdminForms.h"
#include "client/admin/Group_Details.h"
#include "client/admin/Group_Sec.h"
#include "client/admin/User_Details.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "common/ScreenRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "common/Permissions.h"
#include "server/security/PasswordHash.h"
#include "server/security/UserRights.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbTreeView.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/core/VelLetters.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Drives the group and user editors and the tree that opens them, then checks each result in the
// places it must hold: the controls, the rows read straight from the database, fresh logins and
// the bytes the relay passed to the client. Groups and users share the table secUsers, a user
// pointing at his group through Parent_id, while secUsersList holds rights per screen. The tests
// lean on rows the base fixture provides, group 1 "Administrators" and user 2 "Admin". The free
// helpers further down play the person at the screen, answering modal dialogs that would otherwise
// block the test.
class UsersAndGroups : public AdminOnServer
{
protected:
    // Goes to the database and not through the client, so reading a hash here leaves nothing in
    // the relay's record. The tests depend on that, as they then look for pieces of this hash in
    // the record and must not find them.
    QString storedHash(const QString &name)
    {
        return value(QStringLiteral("Select User_pass From secUsers Where User_name = ?"), {name}).toString();
    }
    // A null value reads as 0, because QVariant::toInt gives 0 when it cannot convert. Tests that
    // fetch an id this way therefore check it against a known lower id before using it.
    int count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }
    // Saves through the editor as its buttons do; true when it closed with Ok.
    bool save(TUserDetails &editor)
    {
        // The guard's own answer is dropped on purpose: a save can be reported as refused through
        // the message service, and what counts is whether the dialog closed with Accepted. A
        // dialog that stays open keeps another result, so this gives false.
        RunGuarded([&] { editor.Save(); });
        return editor.result() == QDialog::Accepted;
    }
};

} // namespace

TEST_F(UsersAndGroups, NewUserLogsInWithItsPasswordWhichNeverReachesTheClient)
{
    // The capital Q matters: a later login tries the same password with a small q and must fail,
    // which shows that letter case survives the encoding and the hashing.
    const QString password = QStringLiteral("Qv7!marble");
    {
        // Id 0 means a user not stored yet, and the second argument is the group he will belong
        // to. An editor on a stored user gets his id instead, as in the block that reopens her
        // row.
        TUserDetails editor(0, 1);
        editor.Open();
        EXPECT_EQ(editor.lbgroupName->text(), QStringLiteral("Administrators"));
        EXPECT_TRUE(editor.xUser_pass->text().isEmpty());
        editor.xUser_name->setText(QStringLiteral("Nadia"));
        editor.xUser_pass->setText(password);
        editor.xpass->setText(password);
        ASSERT_TRUE(save(editor)) << messages.lastText().toStdString();
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    const QString stored = storedHash(QStringLiteral("Nadia"));
    EXPECT_TRUE(PasswordHash::verify(password, stored)) << stored.toStdString();
    EXPECT_EQ(count(QStringLiteral("Select Parent_id From secUsers Where User_name = 'Nadia'")), 1);
    EXPECT_TRUE(logsIn(QStringLiteral("Nadia"), password));
    EXPECT_FALSE(logsIn(QStringLiteral("Nadia"), QStringLiteral("qv7!marble")));

    // Everything the screens read of her: the tree and the editor on her row.
    const int id = count(QStringLiteral("Select User_id From secUsers Where User_name = 'Nadia'"));
    {
        // These reads have to come before the relay's record is copied below. They make the client
        // fetch her row by both routes, the tree's list and the editor, so the search covers those
        // answers too.
        TGroupsUsersSec tree;
        ASSERT_TRUE(tree.dbGr().Locate(QStringLiteral("User_id"), id));
        TUserDetails editor(id, 1);
        editor.Open();
        EXPECT_EQ(editor.xUser_name->text(), QStringLiteral("Nadia"));
        EXPECT_TRUE(editor.xUser_pass->text().isEmpty());
        EXPECT_TRUE(editor.xpass->text().isEmpty());
    }
    // This is a copy of the traffic so far. Whatever is requested later is missing from it, which
    // is why the last check of this test asks the relay again.
    const QByteArray seen = relay->received();
    ASSERT_TRUE(seen.contains("Nadia")); // the relay did see the answers
    const QStringList parts = stored.split(QLatin1Char('$'));
    // The two last pieces are taken by index below, so a hash of another shape has to stop the
    // test here and not run past the end of the list.
    ASSERT_EQ(parts.size(), 4);
    // The password is searched for as plain UTF-8 and in both letter encodings, since a leak in an
    // encoded form would slip past a search for the plain text. The pieces of the hash are
    // searched for one by one, so that a part sent alone is found as well.
    const QByteArray secrets[] = {password.toUtf8(),
                                  Vel::EncodeUrlLetters(password).toUtf8(),
                                  Vel::EncodeLetters(password).text.toUtf8(),
                                  parts[2].toUtf8(),
                                  parts[3].toUtf8(),
                                  storedHash(QStringLiteral("Admin")).split(QLatin1Char('$')).value(3).toUtf8()};
    for (const QByteArray &secret : secrets)
        EXPECT_FALSE(seen.contains(secret)) << secret.constData();

    // Not even a dataset that asks for the column gets it: it reads as empty.
    ClientDataSet *raw = nullptr;
    // The query goes out as an ordinary search, with no screen between it and the server. The name
    // must come back filled and the password null, which shows that the row was found and that the
    // one column was blanked.
    OpenRemoteDataSet(raw, QStringLiteral("GeneralSearch"),
                      QStringLiteral("Select User_name, User_pass From secUsers Where User_id = %1").arg(id));
    ASSERT_TRUE(raw && raw->Active()) << messages.lastText().toStdString();
    EXPECT_EQ(raw->FieldByName(QStringLiteral("User_name")).AsString(), QStringLiteral("Nadia"));
    EXPECT_TRUE(raw->FieldByName(QStringLiteral("User_pass")).IsNull());
    EXPECT_FALSE(relay->received().contains(parts[3].toUtf8()));
}

TEST_F(UsersAndGroups, PasswordAndNameRulesOfASave)
{
    // Taken before the first attempt, as the value every refused save must leave in place.
    const QString adminHash = storedHash(QStringLiteral("Admin"));
    // Each row breaks one rule. In the last three both password boxes are empty, which an existing
    // user may have, so it is the name that gets refused. "Administrators" is a group, yet it
    // blocks a user's name because both kinds live in one table.
    const struct
    {
        const char *name, *password, *confirmation, *message;
    } refused[] = {
        {"Admin", "abc", "abd", "Password not the same"},
        {"Admin", "", "abc", "Password not the same"},
        {"Ad|min", "", "", "A user name may not contain the character \"|\""},
        {"  ", "", "", "Invalid user name"},
        {"Administrators", "", "", "User name already exist"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // A new editor for each case starts from the stored row, so text left by the refused case
        // before it cannot decide the outcome.
        TUserDetails editor(2, 1);
        editor.Open();
        editor.xUser_name->setText(QString::fromUtf8(c.name));
        editor.xUser_pass->setText(QString::fromUtf8(c.password));
        editor.xpass->setText(QString::fromUtf8(c.confirmation));
        EXPECT_FALSE(save(editor));
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
        // The lookup goes by the name "Admin", so it checks two things at once: the hash is
        // unchanged and the row was not renamed.
        EXPECT_EQ(storedHash(QStringLiteral("Admin")), adminHash);
    }

    messages.clear();
    {
        // Empty password boxes are refused here although the same boxes pass for a stored user: a
        // new one has no earlier password to keep.
        TUserDetails newUser(0, 1);
        newUser.Open();
        newUser.xUser_name->setText(QStringLiteral("Omar"));
        EXPECT_FALSE(save(newUser));
        EXPECT_EQ(messages.lastText(), QStringLiteral("Password is empty"));
    }
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From secUsers Where User_name = 'Omar'")), 0);

    // Both boxes left empty on an existing user keep its password.
    messages.clear();
    {
        TUserDetails editor(2, 1);
        editor.Open();
        // The rename and the phone number prove that the save really wrote the row, so the
        // unchanged hash, looked up under the new name, is not just the result of nothing having
        // been stored.
        editor.xUser_name->setText(QStringLiteral("Chief"));
        editor.xPhone->setText(QStringLiteral("0551234567"));
        ASSERT_TRUE(save(editor)) << messages.lastText().toStdString();
    }
    EXPECT_EQ(storedHash(QStringLiteral("Chief")), adminHash);
    EXPECT_EQ(value(QStringLiteral("Select Phone From secUsers Where User_id = 2")).toString(),
              QStringLiteral("0551234567"));
    EXPECT_TRUE(logsIn(QStringLiteral("Chief"), QStringLiteral("s3cret")));
}

TEST_F(UsersAndGroups, ANewPasswordTypedInTheEditorReplacesTheOldOne)
{
    // A space, the "|" that names may not contain and Arabic letters: the password has to arrive
    // whole through the encoding, and the name rule must not be applied to it.
    const QString password = QStringLiteral("N3w admin|كلمة");
    {
        TUserDetails editor(2, 1);
        editor.Open();
        editor.xUser_pass->setText(password);
        editor.xpass->setText(password);
        ASSERT_TRUE(save(editor)) << messages.lastText().toStdString();
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_TRUE(PasswordHash::verify(password, storedHash(QStringLiteral("Admin"))));
    EXPECT_TRUE(logsIn(QStringLiteral("Admin"), password));
    EXPECT_FALSE(logsIn(QStringLiteral("Admin"), QStringLiteral("s3cret")));
    EXPECT_FALSE(
        relay->received().contains(storedHash(QStringLiteral("Admin")).split(QLatin1Char('$')).value(3).toUtf8()));
}

// A new user starts with his group's rights: a group with Features 36 and
// rows for two screens gives "Add/edit user" and "View user log" ticked and
// those screens' rights, and the grid saved holds what was ticked on it.
TEST_F(UsersAndGroups, ANewUserStartsWithHisGroupsRightsAndSavesTheGrid)
{
    ScreenRegistryScope screens;
    AddScreen(QStringLiteral("Front_Desk"), QStringLiteral("Front Desk"), QStringLiteral("استقبال المرضى"));
    AddScreen(QStringLiteral("Rep_503"), QStringLiteral("Report 503"), QStringLiteral("تقرير 503"));
    // Each box stands for one bit, counted from box 0: 36 = 4 + 32, that is bits 2 and 5, hence
    // the check for i == 2 || i == 5 below.
    run(QStringLiteral("Update secUsers Set Features = 36 Where User_id = 1"));
    run(QStringLiteral(
        "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (1, 1, 'Front_Desk', 15)"));
    run(QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (1, 2, 'Rep_503', 1)"));
    // The editor is made after the group's rows are written, because Open fills the rights from
    // what is stored at that moment.
    TUserDetails editor(0, 1);
    editor.Open();
    EXPECT_EQ(editor.rights->features(), 36) << "the group's";
    const char *adminRights[] = {"add/edit group", "delete group",     "add/edit user",
                                 "delete user",    "edit permissions", "view user log"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(editor.rights->boxes[i]->isChecked(), i == 2 || i == 5) << adminRights[i];
    ASSERT_EQ(editor.dbScrPerm().RecordCount(), 2);
    QStringList grid;
    // Turns each row into the screen's key and four digits in the order Open, Add, Edit, Delete.
    // Features 15 gives 1111, and Features 1 gives 1000, so bit 1 is Open. The walk leaves the
    // dataset past its last row, which is why the step below moves it again.
    for (editor.dbScrPerm().First(); !editor.dbScrPerm().Eof(); editor.dbScrPerm().Next()) {
        QString row = editor.dbScrPerm().FieldByName(QStringLiteral("Sec_name")).AsString() + u':';
        for (const char *right : {"CanOperate", "CanAdd", "CanEdit", "CanDelete"})
            row += editor.dbScrPerm().FieldByName(QString::fromLatin1(right)).AsBoolean() ? u'1' : u'0';
        grid << row;
    }
    EXPECT_EQ(grid, (QStringList{QStringLiteral("Front_Desk:1111"), QStringLiteral("Rep_503:1000")}));
    // An "All" box is ticked when every row holds its right. Open is held on both screens; Add,
    // Edit and Delete are missing on Rep_503, so one row is enough to keep those three boxes
    // empty.
    EXPECT_TRUE(editor.xOperateAll->isChecked());
    EXPECT_FALSE(editor.xAddAll->isChecked() || editor.xEditAll->isChecked() || editor.xDeleteAll->isChecked());

    // The toggle works on the current record and the selected column, so both are set first: the
    // last row is Rep_503, and column 3 is Edit because column 0 holds the screen's name.
    editor.dbScrPerm().Last();
    editor.G->SetSelectedIndex(3); // Edit of Rep_503
    RunGuarded([&] { editor.ToggleSelectedRight(); });
    editor.xUser_name->setText(QStringLiteral("Lab One"));
    editor.xUser_pass->setText(QStringLiteral("lab-pass"));
    editor.xpass->setText(QStringLiteral("lab-pass"));
    ASSERT_TRUE(save(editor)) << messages.lastText().toStdString();
    const int id = editor.UserId();
    EXPECT_EQ(count(QStringLiteral("Select Features From secUsers Where User_id = ?"), {id}), 36);
    EXPECT_EQ(
        count(QStringLiteral("Select Features From secUsersList Where User_id = ? And Sec_name = 'Front_Desk'"), {id}),
        15);
    // Open was 1 and the toggle added Edit, worth 4, so 1 + 4 = 5 is stored. The front desk row
    // was not touched and keeps the group's 15.
    EXPECT_EQ(
        count(QStringLiteral("Select Features From secUsersList Where User_id = ? And Sec_name = 'Rep_503'"), {id}), 5);

    // A screen the group has no row for it holds by the rights rule, and so does he.
    AddScreen(QStringLiteral("Rep_411"), QStringLiteral("Report 411"), QStringLiteral("تقرير 411"));
    // A second editor is needed, as the first one listed the screens registered when it was
    // opened. It now shows three rows for a group that has two stored: a new user's grid follows
    // the registry, and the screen without a stored row comes up with all four rights.
    TUserDetails another(0, 1);
    another.Open();
    ASSERT_EQ(another.dbScrPerm().RecordCount(), 3);
    ASSERT_TRUE(another.dbScrPerm().Locate(QStringLiteral("Sec_name"), QStringLiteral("Rep_411")));
    for (const char *right : {"CanOperate", "CanAdd", "CanEdit", "CanDelete"})
        EXPECT_TRUE(another.dbScrPerm().FieldByName(QString::fromLatin1(right)).AsBoolean()) << right;
}

TEST_F(UsersAndGroups, TreeMenuAndDeletions)
{
    TGroupsUsersSec tree;
    ASSERT_EQ(tree.dbGr().RecordCount(), 2);
    // What a node offers depends on its kind and on the right. Group 1 offers the two add commands
    // and no log even with the right held; user 2 offers the log, and loses it once the right is
    // gone.
    const struct
    {
        int node;
        bool viewLog;
        bool addGroup, log;
    } menus[] = {{1, true, true, false}, {2, true, false, true}, {2, false, false, false}};
    for (const auto &m : menus) {
        // PrepareMenu looks at the right each time it runs, so changing it between calls is enough
        // and the same tree serves all the cases.
        CurrentUser.secUser.CanViewUserLog = m.viewLog;
        ASSERT_TRUE(tree.Tree->SelectNodeByKey(m.node));
        ASSERT_TRUE(RunGuarded([&] { tree.PrepareMenu(); }));
        EXPECT_EQ(tree.mAddgroup->isVisible(), m.addGroup) << m.node;
        EXPECT_EQ(tree.mAdduser->isVisible(), m.addGroup) << m.node;
        EXPECT_EQ(tree.mLog->isVisible(), m.log) << m.node;
        EXPECT_TRUE(tree.mDelete->isVisible() && tree.mModify->isVisible());
    }

    const struct
    {
        int node;
        const char *message;
    } refusedDeletes[] = {{1, "This Group contain groups or users"},
                          {2, "You can't delete this record it has related data"}};
    for (const auto &d : refusedDeletes) {
        messages.clear();
        ASSERT_TRUE(tree.Tree->SelectNodeByKey(d.node));
        EXPECT_FALSE(RunGuarded([&] { tree.DeleteNode(); }));
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(d.message));
    }

    // The row is written behind the client's back, so the tree cannot select node 3 until it has
    // been reloaded.
    run(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (3, 1, 'Temp', 0)"));
    tree.Reload();
    ASSERT_TRUE(tree.Tree->SelectNodeByKey(3));
    // The answer must be queued before the call, because the question is asked and answered inside
    // DeleteNode. After No the node stays selected, so the second attempt needs no new selection.
    messages.queueAnswer(MessageButton::No);
    RunGuarded([&] { tree.DeleteNode(); });
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From secUsers Where User_id = 3")), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Temp")));
    messages.queueAnswer(MessageButton::Yes);
    ASSERT_TRUE(RunGuarded([&] { tree.DeleteNode(); })) << messages.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From secUsers Where User_id = 3")), 0);
    EXPECT_EQ(tree.dbGr().RecordCount(), 2);

    // Taking away this one right blocks all three commands, adding a group and deleting included.
    // The wording is compared exactly: "You don't have" here, "You do not have" in the group
    // editor and from the server.
    CurrentUser.secUser.CanAddUser = false;
    for (void (TGroupsUsersSec::*command)() :
         {&TGroupsUsersSec::AddGroup, &TGroupsUsersSec::AddUser, &TGroupsUsersSec::DeleteNode}) {
        messages.clear();
        EXPECT_FALSE(RunGuarded([&] { (tree.*command)(); }));
        EXPECT_EQ(messages.lastText(), QStringLiteral("You don't have permission to do this task"));
    }
}

TEST_F(UsersAndGroups, GroupEditorStoresTheGroupAndHandsItsRightsToTheMembers)
{
    {
        TGroupDetails group(0);
        group.Open();
        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE(group.rights->boxes[i]->isChecked()) << "a new group starts without right " << i;
        // "Admin" is a user, and his name is refused for a group because the two share a table.
        // The same dialog is then corrected and saved, so a refusal must leave it usable.
        group.xUser_name->setText(QStringLiteral("Admin"));
        EXPECT_FALSE(RunGuarded([&] { group.Save(); }));
        EXPECT_EQ(messages.lastText(), QStringLiteral("Group name already Exist"));
        group.xUser_name->setText(QStringLiteral("Nurses|Night"));
        EXPECT_FALSE(RunGuarded([&] { group.Save(); }));
        EXPECT_EQ(messages.lastText(), QStringLiteral("A group name may not contain the character \"|\""));
        group.xUser_name->setText(QStringLiteral("Nurses"));
        ASSERT_TRUE(RunGuarded([&] { group.Save(); })) << messages.lastText().toStdString();
        EXPECT_EQ(group.result(), QDialog::Accepted);
    }
    // A group stands at the top level, with 0 where a user has the id of his group.
    EXPECT_EQ(count(QStringLiteral("Select Parent_id From secUsers Where User_name = 'Nurses'")), 0);
    EXPECT_EQ(count(QStringLiteral("Select Features From secUsers Where User_name = 'Nurses'")), 0);

    TGroupDetails admins(1);
    admins.Open();
    EXPECT_EQ(admins.xUser_name->text(), QStringLiteral("Administrators"));
    admins.rights->boxes[5]->setChecked(false); // view user log
    ASSERT_TRUE(RunGuarded([&] { admins.Save(); })) << messages.lastText().toStdString();
    // With all six boxes ticked the value is 63; box 5 is worth 32, so 63 - 32 = 31. User 2 was
    // not edited himself: saving the group rewrote the rights of its member.
    EXPECT_EQ(count(QStringLiteral("Select Features From secUsers Where User_id = 1")), 31);
    EXPECT_EQ(count(QStringLiteral("Select Features From secUsers Where User_id = 2")), 31);
}

TEST_F(UsersAndGroups, AStoredGroupChangesOnlyWithTheEditRightOfTheGroupEditor)
{
    // Operate, Add and Delete are granted so that the missing Edit is the single reason for the
    // refusal. The same entry then lets a new group through further down, since that asks for Add.
    TzSecUsersFormPreviliges noEdit;
    noEdit.ScreenKey = QStringLiteral("Group_Details");
    noEdit.CanOperate = noEdit.CanAdd = noEdit.CanDel = true;
    noEdit.CanEdit = false;
    UserPrivileges = {noEdit};
    {
        TGroupDetails admins(1);
        admins.Open();
        admins.xUser_name->setText(QStringLiteral("Renamed"));
        EXPECT_FALSE(RunGuarded([&] { admins.Save(); }));
        EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
        EXPECT_NE(admins.result(), QDialog::Accepted);
    }
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From secUsers Where User_name = 'Administrators'")), 1);

    // A new group is added, not edited.
    TGroupDetails group(0);
    group.Open();
    group.xUser_name->setText(QStringLiteral("Nurses"));
    ASSERT_TRUE(RunGuarded([&] { group.Save(); })) << messages.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From secUsers Where User_name = 'Nurses'")), 1);
}

TEST_F(UsersAndGroups, AccountTheServerRefusesIsReportedAndTheEditorStaysOpen)
{
    // A clerk without administrative rights, whose workstation claims them all.
    run(QStringLiteral(
            "Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values (3, 1, 'Clerk', ?, 0)"),
        {PasswordHash::make(QStringLiteral("clerk-pass"), 1000)});
    // The session now belongs to the clerk while CurrentUser keeps the rights the workstation had.
    // The client's own check therefore passes and the server has to be the one that refuses; the
    // "Error: " before the message tells its refusal from a local one.
    ASSERT_TRUE(
        dm.UserSecurityClient()->Login_User(Vel::EncodeUrlLetters(u"Clerk"), Vel::EncodeUrlLetters(u"clerk-pass")));
    TUserDetails editor(2, 1);
    editor.Open();
    // This is the name the row already has, so no name rule can stop the save before it reaches
    // the server.
    editor.xUser_name->setText(QStringLiteral("Admin"));
    EXPECT_FALSE(save(editor));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Error: You do not have permission to do this task"));
    EXPECT_NE(editor.result(), QDialog::Accepted);
}

// The rights grid of a user names each screen by its registered title in the
// interface language, a caption ("Group details"), never the key.
TEST_F(UsersAndGroups, TheRightsGridNamesTheScreensInTheInterfaceLanguage)
{
    ToolkitStart::run();
    ScreenRegistryScope screens;
    CommandRegistryScope commands;
    // This also registers the admin screens with their titles, which is where the caption of
    // Group_Details comes from. It has to run before the editor reads the registry.
    RegisterAdminCommands();
    AddScreen(QStringLiteral("Front_Desk"), QStringLiteral("Front Desk"), QStringLiteral("استقبال المرضى"));
    run(QStringLiteral(
        "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Group_Details', 15)"));
    run(QStringLiteral(
        "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 2, 'Front_Desk', 15)"));
    // The direction is a setting of the whole application, so the old value is kept and put back
    // for the tests that run after this one.
    const bool wasArabic = Vel::AppRightToLeft();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        TUserDetails editor(2, 1);
        editor.Open();
        editor.show();
        // Reads the text the model gives for display in column 0, the one a person sees, and not
        // the dataset field, which holds the key. For a stored user the grid lists his own two
        // rows, not every registered screen.
        QStringList shown;
        QAbstractItemModel *model = editor.G->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString();
        const QStringList expected =
            arabic ? QStringList{QStringLiteral("بيانات مجموعة"), QStringLiteral("استقبال المرضى")}
                   : QStringList{QStringLiteral("Group details"), QStringLiteral("Front Desk")};
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(editor.grab().save(testsupport::screenshotFolder()
                                       + QStringLiteral("/UserDetails-rights-%1.png").arg(arabic ? "ar" : "en")));
    }
    Vel::SetAppRightToLeft(wasArabic);
}

namespace {

// Runs `handle` on the editor of class `Editor` once it is the modal window.
template <class Editor>
void onEditor(std::function<void(Editor &)> handle)
{
    // Must be called before the step that opens the dialog: that step blocks in the dialog's own
    // event loop, and the timer fires inside it. Until a modal window of the right class is up,
    // the function arms itself again every 10 ms. The handler is copied, but whatever it captures
    // by reference has to live until the dialog has closed.
    QTimer::singleShot(10, [handle] {
        auto *editor = dynamic_cast<Editor *>(QApplication::activeModalWidget());
        if (!editor)
            return onEditor<Editor>(handle);
        handle(*editor);
    });
}
// A lambda cannot tell the compiler which Editor is meant, because no deduction goes through
// std::function. Naming the class here lets callers pass a plain lambda.
void onUserEditor(std::function<void(TUserDetails &)> handle)
{
    onEditor<TUserDetails>(std::move(handle));
}
void onGroupEditor(std::function<void(TGroupDetails &)> handle)
{
    onEditor<TGroupDetails>(std::move(handle));
}

// Clicks the cell of the rights grid at `row` and `column` (1 Open .. 4 Delete).
void clickCell(TUserDetails &editor, int row, int column)
{
    // visualRect answers in the viewport's coordinates, so the click goes to the viewport and not
    // to the grid itself. The click just makes the cell current; callers then press Space to
    // switch the right.
    QAbstractItemView *grid = editor.G;
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Whether any of the four rights is ticked on any row of the grid.
bool anyRightTicked(TUserDetails &editor)
{
    ClientDataSet &ds = editor.dbScrPerm();
    bool any = false;
    for (int row = 0; row < ds.RowCount(); ++row) {
        // Points the dataset at one row for as long as the scope object lives, so the fields below
        // are read from that row without walking the grid with First and Next.
        ClientDataSet::ActiveRecordScope scope(ds, row);
        for (const char *right : {"CanOperate", "CanAdd", "CanEdit", "CanDelete"})
            any = any || ds.FieldByName(QString::fromLatin1(right)).AsBoolean();
    }
    return any;
}

// Types `text` into `box` a key at a time (Arabic letters have no key of
// their own in QTest).
void typeInto(QWidget *box, const QString &text)
{
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

// Gives the boxes in the order of grid columns 1 to 4: Open, Add, Edit, Delete.
QList<bool> allBoxes(const TUserDetails &editor)
{
    return {editor.xOperateAll->isChecked(), editor.xAddAll->isChecked(), editor.xEditAll->isChecked(),
            editor.xDeleteAll->isChecked()};
}

} // namespace

// A new clinic's administrator adds a group and then a user in it on the
// users screen, by mouse and keys, in either language: the group is stored
// with no administrative right and a row with no right for every screen (a
// group without rows would hold every one); the user starts with his group's
// rights, so none is ticked, the "All" boxes following the grid as it is
// ticked and unticked; once saved, the database holds not one right of his,
// he logs in and opens no screen, and the one right given to him later is
// the only one he holds.
TEST_F(UsersAndGroups, ANewUserMadeOnTheScreenHoldsNoRightUntilGivenOne)
{
    ToolkitStart::run();
    ScreenRegistryScope screens;
    CommandRegistryScope commands;
    RegisterAdminCommands();
    AddScreen(QStringLiteral("Front_Desk"), QStringLiteral("Front Desk"), QStringLiteral("استقبال المرضى"));
    // Taken after all screens are registered, as the list serves both as the expected number of
    // rows and, by position, as the row of a screen in the grid.
    const QStringList keys = [] {
        QStringList k;
        for (const TScreen_List &screen : ScreenList().entries())
            k << screen.Key;
        return k;
    }();
    ASSERT_GE(keys.size(), 3);
    const int frontDeskRow = int(keys.indexOf(QStringLiteral("Front_Desk")));
    run(QStringLiteral(
        "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (1, 1, 'Front_Desk', 15)"));
    // Asks the server's own rights code what the user may do, reading from the database and not
    // from any screen. Each held right comes back as "key.action", for example "Front_Desk.Open",
    // so an empty list means that no screen opens for him.
    const auto heldRights = [&](int id) {
        UserPrivilegeList list;
        QString error;
        EXPECT_TRUE(UserRights::Load(*db, id, &list, &error)) << error.toStdString();
        QStringList held;
        for (const QString &key : keys) {
            for (const char *action : {"Open", "Add", "Edit", "Delete"})
                if (HasPermission(list, key, QString::fromLatin1(action)))
                    held << key + u'.' + QLatin1String(action);
        }
        return held;
    };
    const bool wasArabic = Vel::AppRightToLeft();
    // Both passes work on one database, the second finding the first one's group and user already
    // there. The names differ by language, so each lookup by name finds the row of its own pass.
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        const QString language = QString::fromLatin1(arabic ? "ar" : "en");
        const QString name = arabic ? QStringLiteral("موظف جديد") : QStringLiteral("New Clerk");
        const QString password = QStringLiteral("Zq4!harbour");

        TGroupsUsersSec tree;
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        // The task menu of the node `key`, clicked.
        const auto menuOf = [&](int key) {
            ASSERT_TRUE(tree.Tree->SelectNodeByKey(key));
            const QRect node = tree.Tree->visualRect(tree.Tree->currentIndex());
            ASSERT_TRUE(tree.Tree->SelectNodeByKey(2));
            QTest::mouseClick(tree.Tree->viewport(), Qt::LeftButton, {}, node.center());
            QTest::mouseClick(tree.btnTask, Qt::LeftButton);
            ASSERT_TRUE(tree.TaskM->isVisible());
            ASSERT_TRUE(tree.mAdduser->isVisible()) << "the group's node is the one clicked";
        };

        // The new group, named and saved in its dialog.
        const QString groupName = arabic ? QStringLiteral("ممرضات الليل") : QStringLiteral("Night Nurses");
        ASSERT_NO_FATAL_FAILURE(menuOf(1));
        QStringList groupSeen;
        // Set up before the menu click below, which does not return until the dialog has closed.
        // The handler notes what it saw as text, and the comparison follows afterwards.
        onGroupEditor([&](TGroupDetails &dialog) {
            int ticked = 0;
            for (int i = 0; i < 6; ++i)
                ticked += dialog.rights->boxes[i]->isChecked() ? 1 : 0;
            groupSeen << QStringLiteral("ticked %1").arg(ticked);
            QTest::mouseClick(dialog.xUser_name, Qt::LeftButton);
            typeInto(dialog.xUser_name, groupName);
            QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
            // Still visible means the save was refused. The dialog must then be closed by hand, or
            // the click that opened it would never return and the test would hang.
            if (dialog.isVisible()) {
                groupSeen << QStringLiteral("refused: ") + messages.lastText();
                dialog.reject();
            }
        });
        QTest::mouseClick(tree.TaskM, Qt::LeftButton, {}, tree.TaskM->actionGeometry(tree.mAddgroup).center());
        EXPECT_EQ(groupSeen, QStringList{QStringLiteral("ticked 0")});
        const int groupId = count(QStringLiteral("Select User_id From secUsers Where User_name = ?"), {groupName});
        // Users 1 and 2 were there before, so a new row has a higher id, while 0 would mean the
        // name was not found.
        ASSERT_GT(groupId, 2);
        EXPECT_EQ(count(QStringLiteral("Select Features From secUsers Where User_id = ?"), {groupId}), 0);
        EXPECT_EQ(count(QStringLiteral("Select Count(*) From secUsersList Where User_id = ?"), {groupId}), keys.size())
            << "every screen listed for the group";
        EXPECT_EQ(heldRights(groupId), QStringList()) << "the new group holds no right";
        // Finds the new group's node without a Reload, so the tree must have refreshed itself when
        // the dialog closed.
        ASSERT_NO_FATAL_FAILURE(menuOf(groupId));

        QStringList seen; // what the editor showed, checked after it closed
        onUserEditor([&](TUserDetails &editor) {
            if (!QTest::qWaitForWindowExposed(&editor))
                seen << QStringLiteral("not shown");
            seen << QStringLiteral("features %1").arg(editor.rights->features());
            seen << QStringLiteral("rows %1").arg(editor.dbScrPerm().RecordCount());
            seen << QStringLiteral("ticked %1").arg(anyRightTicked(editor));
            seen << QStringLiteral("all %1").arg(allBoxes(editor).contains(true));
            editor.grab().save(testsupport::screenshotFolder()
                               + QStringLiteral("/UserDetails-new-%1.png").arg(language));
            // Open on every screen, then off on the front desk: the box follows.
            QTest::mouseClick(editor.xOperateAll, Qt::LeftButton);
            seen << QStringLiteral("open all %1 %2").arg(editor.xOperateAll->isChecked()).arg(anyRightTicked(editor));
            // Takes Open off one screen while the others keep it, which must untick the "All" box:
            // it stands for every row, not for some.
            clickCell(editor, frontDeskRow, 1);
            QTest::keyClick(editor.G, Qt::Key_Space);
            seen << QStringLiteral("one off %1").arg(editor.xOperateAll->isChecked());
            editor.grab().save(testsupport::screenshotFolder()
                               + QStringLiteral("/UserDetails-new-one-off-%1.png").arg(language));
            // Two clicks are needed. The box was unticked by the single change, so the first click
            // gives Open to every screen again and the second takes it from all of them.
            QTest::mouseClick(editor.xOperateAll, Qt::LeftButton); // all on again
            QTest::mouseClick(editor.xOperateAll, Qt::LeftButton); // and all off
            seen << QStringLiteral("none %1 %2").arg(editor.xOperateAll->isChecked()).arg(anyRightTicked(editor));
            QTest::mouseClick(editor.xUser_name, Qt::LeftButton);
            typeInto(editor.xUser_name, name);
            typeInto(editor.xUser_pass, password);
            typeInto(editor.xpass, password);
            QTest::mouseClick(editor.btnSave, Qt::LeftButton);
            if (editor.isVisible()) { // refused: say why and close
                seen << QStringLiteral("refused: ") + messages.lastText();
                editor.reject();
            }
        });
        QTest::mouseClick(tree.TaskM, Qt::LeftButton, {}, tree.TaskM->actionGeometry(tree.mAdduser).center());
        EXPECT_EQ(seen,
                  (QStringList{QStringLiteral("features 0"), QStringLiteral("rows %1").arg(keys.size()),
                               QStringLiteral("ticked 0"), QStringLiteral("all 0"), QStringLiteral("open all 1 1"),
                               QStringLiteral("one off 0"), QStringLiteral("none 0 0")}));

        const int id = count(QStringLiteral("Select User_id From secUsers Where User_name = ?"), {name});
        ASSERT_GT(id, groupId);
        EXPECT_EQ(count(QStringLiteral("Select Parent_id From secUsers Where User_id = ?"), {id}), groupId);
        EXPECT_EQ(count(QStringLiteral("Select Features From secUsers Where User_id = ?"), {id}), 0);
        EXPECT_EQ(count(QStringLiteral("Select Count(*) From secUsersList Where User_id = ?"), {id}), keys.size())
            << "every screen listed";
        // The rows have to exist with 0 in them. Leaving them out would not do, because a screen
        // without a row counts as fully allowed.
        EXPECT_EQ(count(QStringLiteral("Select Count(*) From secUsersList Where User_id = ? And Features <> 0"), {id}),
                  0)
            << "with no right";
        EXPECT_TRUE(logsIn(name, password));
        EXPECT_EQ(heldRights(id), QStringList()) << "he opens no screen";

        // Reopened, the grid and its boxes show nothing ticked; one right given.
        TUserDetails editor(id, groupId);
        editor.Open();
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        EXPECT_FALSE(anyRightTicked(editor));
        EXPECT_EQ(allBoxes(editor), QList<bool>({false, false, false, false}));
        clickCell(editor, frontDeskRow, 1);
        QTest::keyClick(editor.G, Qt::Key_Space);
        editor.grab().save(testsupport::screenshotFolder()
                           + QStringLiteral("/UserDetails-one-right-%1.png").arg(language));
        QTest::mouseClick(editor.btnSave, Qt::LeftButton);
        EXPECT_EQ(editor.result(), QDialog::Accepted) << messages.lastText().toStdString();
        EXPECT_EQ(heldRights(id), QStringList{QStringLiteral("Front_Desk.Open")});
        tree.close();
    }
    Vel::SetAppRightToLeft(wasArabic);
}

// Modify on a group of the tree, as a user does it: the group dialog opens at
// the size its layout asks for (never stretched to the platform's first
// guess), the name typed over the old one and Ok clicked store it, in either
// language; screenshots of the dialog.
TEST_F(UsersAndGroups, ModifyOpensTheGroupDialogAtItsOwnSizeAndStoresTheTypedName)
{
    ToolkitStart::run();
    const struct
    {
        bool arabic;
        const char *typed;
    } cases[] = {{false, "Doctors"}, {true, "الأطباء"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(c.arabic);
        TGroupsUsersSec tree;
        tree.resize(1100, 700);
        tree.show();
        ASSERT_TRUE(tree.Tree->SelectNodeByKey(1));
        QSize shown, natural;
        bool answered = false;
        // Runs inside the loop of the dialog that the trigger below opens, and the trigger returns
        // after the dialog has closed, so capturing the locals by reference is sound. If no dialog
        // turns up, the handler leaves and `answered` stays false.
        QTimer::singleShot(0, [&] {
            testsupport::waitFor([] { return dynamic_cast<TGroupDetails *>(QApplication::activeModalWidget()); });
            auto *dialog = dynamic_cast<TGroupDetails *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Lets pending resize and layout events through first, so that the size read next is
            // the one the dialog settles on.
            QApplication::processEvents();
            shown = dialog->size();
            natural = dialog->sizeHint();
            dialog->grab().save(testsupport::screenshotFolder()
                                + QStringLiteral("/GroupDetails-%1.png").arg(c.arabic ? "ar" : "en"));
            dialog->xUser_name->setFocus();
            // With the old name selected, the first typed letter replaces it; otherwise the new
            // text would be added to it.
            dialog->xUser_name->selectAll();
            for (const QChar ch : QString::fromUtf8(c.typed)) {
                // keyClick takes a plain char, which serves ASCII. An Arabic letter goes in as the
                // text of a key event with no key code, pressed and released.
                if (ch.unicode() < 128) {
                    QTest::keyClick(dialog->xUser_name, char(ch.unicode()));
                } else {
                    QTest::sendKeyEvent(QTest::Press, dialog->xUser_name, Qt::Key_unknown, QString(ch), {});
                    QTest::sendKeyEvent(QTest::Release, dialog->xUser_name, Qt::Key_unknown, QString(ch), {});
                }
            }
            // Set before the click, so it tells that the dialog was reached and typed into,
            // whether or not the save is then accepted.
            answered = true;
            QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
            if (dialog->isVisible())
                dialog->reject();
        });
        tree.mModify->trigger();
        ASSERT_TRUE(answered) << messages.lastText().toStdString();
        EXPECT_EQ(shown, natural) << shown.width() << "x" << shown.height();
        EXPECT_LT(shown.width(), 700);
        // Both passes rename the same row, so the Arabic one starts from "Doctors" and shows that
        // a name already changed once can be changed again.
        EXPECT_EQ(value(QStringLiteral("Select User_name From secUsers Where User_id = 1")).toString(),
                  QString::fromUtf8(c.typed));
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    }
    Vel::SetAppRightToLeft(false);
}
