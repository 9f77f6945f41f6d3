// The rules of the users-and-groups screens that need no server: the
// password boxes, names the account texts cannot carry, the task menu of a
// node, the rights the user editor lists (a new user's none, the "All" boxes
// as the grid holds them), and the stored form of a password
// as the server's own check reads it.
#include "client/admin/SecUserRules.h"
#include "common/AdminRights.h"
#include "common/Permissions.h"

#include <gtest/gtest.h>

TEST(SecUserRules, PasswordBoxes)
{
    const struct
    {
        bool newUser;
        const char *password, *confirmation;
        PasswordEntry expected;
    } cases[] = {
        {false, "", "", PasswordEntry::Keep},           {true, "", "", PasswordEntry::Missing},
        {true, "pw1", "pw1", PasswordEntry::Set},       {false, "pw1", "pw1", PasswordEntry::Set},
        {false, "pw1", "pw2", PasswordEntry::Mismatch}, {false, "", "pw1", PasswordEntry::Mismatch},
        {true, "pw1", "", PasswordEntry::Mismatch},     {false, "Pw1", "pw1", PasswordEntry::Mismatch},
        {false, "   ", "   ", PasswordEntry::Missing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckPasswordEntry(c.newUser, QString::fromLatin1(c.password), QString::fromLatin1(c.confirmation)),
                  c.expected)
            << c.newUser << " '" << c.password << "' '" << c.confirmation << "'";
}

TEST(SecUserRules, NamesTheAccountTextsCanCarry)
{
    EXPECT_EQ(CheckAccountName(QStringLiteral("Sara")), AccountName::Valid);
    EXPECT_EQ(CheckAccountName(QStringLiteral("سارة أحمد")), AccountName::Valid);
    EXPECT_EQ(CheckAccountName(QString()), AccountName::Blank);
    EXPECT_EQ(CheckAccountName(QStringLiteral("  ")), AccountName::Blank);
    EXPECT_EQ(CheckAccountName(QStringLiteral("Sa|ra")), AccountName::HoldsSeparator);
    EXPECT_EQ(CheckAccountName(QStringLiteral("|")), AccountName::HoldsSeparator);
}

TEST(SecUserRules, TaskMenuOfANode)
{
    TzSecUsersPreviliges viewer;
    viewer.CanViewUserLog = true;
    const TzSecUsersPreviliges none;
    EXPECT_EQ(TaskMenuFor(true, viewer), (TaskMenuItems{false, false, true, true, true}));
    EXPECT_EQ(TaskMenuFor(true, none), (TaskMenuItems{false, false, true, true, false}));
    EXPECT_EQ(TaskMenuFor(false, viewer), (TaskMenuItems{true, true, true, true, false}));
}

TEST(SecUserRules, EditorListsOwnRightsOrEveryRegisteredScreen)
{
    ScreenRegistry registry;
    registry.addScreen(QStringLiteral("Front_Desk"), QStringLiteral("Front Desk"), QStringLiteral("الاستقبال"));
    registry.addScreen(QStringLiteral("Rep_503"), QStringLiteral("Report 503"), QStringLiteral("تقرير 503"));

    const UserPrivilegeList all = RightsForEditor({}, registry);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1], (TzSecUsersFormPreviliges{QStringLiteral("Rep_503"), QStringLiteral("تقرير 503"),
                                                QStringLiteral("Report 503"), true, true, true, true}));

    const UserPrivilegeList own{{QStringLiteral("Rep_503"), {}, {}, true, false, false, false}};
    EXPECT_EQ(RightsForEditor(own, registry), own);
}

// A new user starts with his group's rights as the rights rule reads them:
// the group's row where it has one, every right on a screen it has no row
// for (a group without rows holds all), its rows of unregistered screens as
// they are. A new group starts with a row of no right for every screen.
TEST(SecUserRules, ANewUserStartsWithHisGroupsRightsAndANewGroupWithNone)
{
    ScreenRegistry registry;
    registry.addScreen(QStringLiteral("Front_Desk"), QStringLiteral("Front Desk"), QStringLiteral("الاستقبال"));
    registry.addScreen(QStringLiteral("User_Details"), QStringLiteral("Users"), QStringLiteral("المستخدمين"));
    const auto held = [](const UserPrivilegeList &list) {
        QStringList out;
        for (const TzSecUsersFormPreviliges &r : list)
            out << QStringLiteral("%1:%2%3%4%5")
                       .arg(r.ScreenKey)
                       .arg(int(r.CanOperate))
                       .arg(int(r.CanAdd))
                       .arg(int(r.CanEdit))
                       .arg(int(r.CanDel));
        return out.join(u' ');
    };
    const struct
    {
        const char *what;
        UserPrivilegeList group;
        const char *expected;
    } cases[] = {
        {"a group without rows", {}, "Front_Desk:1111 User_Details:1111"},
        {"a row for each screen",
         {{QStringLiteral("user_details"), {}, {}, true, false, true, false},
          {QStringLiteral("Front_Desk"), {}, {}, false, false, false, false}},
         "Front_Desk:0000 User_Details:1010"},
        {"a row for one screen and one unregistered",
         {{QStringLiteral("Front_Desk"), {}, {}, true, true, false, false},
          {QStringLiteral("Old_Screen"), {}, {}, true, false, false, false}},
         "Front_Desk:1100 User_Details:1111 Old_Screen:1000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const UserPrivilegeList rights = NewUserRights(c.group, registry);
        EXPECT_EQ(held(rights), QString::fromLatin1(c.expected));
        // He may do on each screen what his group may.
        for (const char *key : {"Front_Desk", "User_Details"})
            for (const char *action : {"Open", "Add", "Edit", "Delete"})
                EXPECT_EQ(HasPermission(rights, QString::fromLatin1(key), QString::fromLatin1(action)),
                          HasPermission(c.group, QString::fromLatin1(key), QString::fromLatin1(action)))
                    << key << " " << action;
    }
    EXPECT_EQ(NewUserRights({}, registry)[1],
              (TzSecUsersFormPreviliges{QStringLiteral("User_Details"), QStringLiteral("المستخدمين"),
                                        QStringLiteral("Users"), true, true, true, true}));

    const UserPrivilegeList none = NewGroupRights(registry);
    EXPECT_EQ(held(none), QStringLiteral("Front_Desk:0000 User_Details:0000"));
    EXPECT_EQ(AdminRightBits::NewGroupFeatures, 0);
    for (const char *action : {"Open", "Add", "Edit", "Delete"}) {
        EXPECT_FALSE(HasPermission(none, u"Front_Desk", QString::fromLatin1(action))) << action;
        EXPECT_FALSE(HasPermission(none, u"User_Details", QString::fromLatin1(action))) << action;
    }
}

TEST(SecUserRules, TheAllBoxesShowWhatTheGridHolds)
{
    const auto right = [](bool open, bool add, bool edit, bool del) {
        return TzSecUsersFormPreviliges{QStringLiteral("k"), {}, {}, open, add, edit, del};
    };
    const struct
    {
        UserPrivilegeList rights;
        std::array<bool, 4> all;
    } cases[] = {
        {{}, {false, false, false, false}},
        {{right(true, true, true, true)}, {true, true, true, true}},
        {{right(true, false, true, false), right(true, true, false, false)}, {true, false, false, false}},
        {{right(false, false, false, false), right(true, true, true, true)}, {false, false, false, false}},
        {{right(true, true, true, true), right(true, true, true, false)}, {true, true, true, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RightsOnAll(c.rights), c.all) << c.rights.size();
}
