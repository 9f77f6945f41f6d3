// The rights rule and the shared rights checks on accounts stored on the
// application server and read back through the client's security proxy, as
// a login reads them: a user with rights rows, one without, keys the rights
// do not list, keys and actions in other capitals, unknown action names, and
// a key listed twice.
#include "client/FreshServerClient.h"

#include "client/core/RightsChecks.h"
#include "common/AccountText.h"
#include "common/CurrentAccount.h"
#include "common/ScreenRegistry.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/core/VelLanguage.h"

namespace {

TzSecUsersFormPreviliges entry(const char *key, bool open, bool add, bool edit, bool del)
{
    TzSecUsersFormPreviliges p;
    p.ScreenKey = QString::fromLatin1(key);
    p.CanOperate = open;
    p.CanAdd = add;
    p.CanEdit = edit;
    p.CanDel = del;
    return p;
}

class RightsOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (ScreenList().count() == 0) {
            AddScreen(QStringLiteral("Rep_503"), QStringLiteral("Rep_503"), QStringLiteral("تقرير"));
            AddScreen(QStringLiteral("Cust_New"), QStringLiteral("Cust_New"), QStringLiteral("مريض جديد"));
        }
        CurrentUser = TzSecUserInfo();
        UserPrivileges.clear();
    }

    // Stores the account on the server as the users screen does.
    void storeAccount(int id, const char *name, const UserPrivilegeList &rights)
    {
        TzSecUserInfo user;
        user.User_id = id;
        user.User_name = QString::fromLatin1(name);
        user.Parent_ID = 1;
        const auto texts = UserInfoToText(user, rights);
        ASSERT_TRUE(texts);
        ASSERT_TRUE(dm.UserSecurityClient()->UpdateAccountInfo(id, Vel::EncodeUrlLetters(texts->userText),
                                                               Vel::EncodeUrlLetters(texts->rightsText)));
    }

    // Reads the account back from the server and makes it the current user.
    void becomeUser(int id)
    {
        QString userText, rightsText;
        dm.UserSecurityClient()->GetUserInfo(id, &userText, &rightsText);
        const TextResult u = Vel::DecodeUrlLetters(userText);
        const TextResult r = Vel::DecodeUrlLetters(rightsText);
        ASSERT_TRUE(u.ok() && r.ok());
        LoadAccountInfo(u.text, r.text, CurrentUser);
        ASSERT_EQ(CurrentUser.User_id, id);
    }
};

TEST_F(RightsOnServer, TheRuleOnStoredAccounts)
{
    // Before any login everything is allowed.
    EXPECT_TRUE(HasPermission(u"Rep_503", u"Delete"));
    EXPECT_TRUE(HasPermission(u"Anything", u"Print"));

    ASSERT_NO_FATAL_FAILURE(storeAccount(50, "Clerk",
                                         {entry("Rep_503", true, false, true, false),
                                          entry("List_Normal_Classes", false, false, false, false),
                                          entry("List_Normal_Classes", true, true, true, true)}));
    ASSERT_NO_FATAL_FAILURE(storeAccount(51, "Doctor", {}));

    struct Case
    {
        int user;
        const char *key;
        const char *action;
        bool allowed;
    };
    const Case cases[] = {
        {50, "Rep_503", "Open", true},
        {50, "REP_503", "oPEN", true}, // key and action in other capitals
        {50, "Rep_503", "Add", false},
        {50, "Rep_503", "Edit", true},
        {50, "rep_503", "delete", false},
        {50, "Rep_503", "Print", false}, // any other action is refused
        {50, "Rep_503", "", false},
        {50, "Front_Desk", "Delete", true}, // a key the rights do not list
        {50, "Front_Desk", "Print", true},
        {50, "List_Normal_Classes", "Open", false}, // listed twice: the first entry decides
        {51, "Rep_503", "Delete", true}, // no rights rows: every registered screen, all rights
        {51, "Cust_New", "Add", true},
        {51, "Rep_503", "Print", false},
        {51, "Front_Desk", "Edit", true},
    };
    for (int user : {50, 51}) {
        ASSERT_NO_FATAL_FAILURE(becomeUser(user));
        for (const Case &c : cases) {
            if (c.user != user)
                continue;
            EXPECT_EQ(HasPermission(QString::fromLatin1(c.key), QString::fromLatin1(c.action)), c.allowed)
                << c.user << " " << c.key << " " << c.action;
        }
    }
}

TEST_F(RightsOnServer, ChecksRefuseWithTheirTextAndASilentAbort)
{
    ASSERT_NO_FATAL_FAILURE(storeAccount(50, "Clerk", {entry("Cust_New", false, false, true, false)}));
    ASSERT_NO_FATAL_FAILURE(becomeUser(50));

    using Check = bool (*)(const QString &);
    struct Case
    {
        Check check;
        const char *key;
        const char *refusal; // null: allowed
    };
    const Case cases[] = {
        {CheckOpen, "cust_new", "You do not have permission to do this task"},
        {CheckAdd, "Cust_New", "Sorry, you are not permitted to add."},
        {CheckEdit, "Cust_New", nullptr},
        {CheckDelete, "CUST_NEW", "Sorry, you are not permitted to delete."},
        {CheckOpen, "Rep_503", nullptr}, // not listed for this user
        {CheckDelete, "Rep_503", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        messages.clear();
        if (!c.refusal) {
            EXPECT_TRUE(c.check(QString::fromLatin1(c.key)));
            EXPECT_EQ(messages.count(), 0);
            continue;
        }
        EXPECT_THROW(c.check(QString::fromLatin1(c.key)), SilentAbort);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(c.refusal));
    }

    Vel::SetAppRightToLeft(true);
    messages.clear();
    EXPECT_THROW(CheckAdd(QStringLiteral("Cust_New")), SilentAbort);
    EXPECT_EQ(messages.lastText(), QStringLiteral("عفواً ، ليس لديك صلاحية الإضافة."));
    Vel::SetAppRightToLeft(false);
}

} // namespace
