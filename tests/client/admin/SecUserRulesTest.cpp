// The rules of the users-and-groups screens that need no server: the
// password boxes, names the account texts cannot carry, the task menu of a
// node, the rights the user editor lists (a new user's none, the "All" boxes
// as the grid holds them), and the stored form of a password
// as the server's own check reads it.
#include "client/admin/SecUserRules.h"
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

TEST(SecUserRules, ANewUserStartsWithEveryScreenListedAndNoRight)
{
    ScreenRegistry registry;
    registry.addScreen(QStringLiteral("Front_Desk"), QStringLiteral("Front Desk"), QStringLiteral("الاستقبال"));
    registry.addScreen(QStringLiteral("User_Details"), QStringLiteral("Users"), QStringLiteral("المستخدمين"));
    const UserPrivilegeList none = NewUserRights(registry);
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[1], (TzSecUsersFormPreviliges{QStringLiteral("User_Details"), QStringLiteral("المستخدمين"),
                                                 QStringLiteral("Users"), false, false, false, false}));
    EXPECT_EQ(NewUserFeatures, 0);
    // By the one rule the client and the server ask, he may do nothing there.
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
