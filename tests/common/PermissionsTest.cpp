// The rights rule: first matching entry decides, keys and actions compared
// without regard to case, unknown actions refused, unlisted keys allowed.
#include "common/Permissions.h"

#include "common/CurrentAccount.h"
#include "common/ScreenRegistry.h"
#include "toolkit/core/VelLanguage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PermissionCase
{
    const char *what;
    const char16_t *key;
    const char16_t *action;
    bool allowed;
};

// The four flags stand for Open, Add, Edit and Delete in that order, so Rep_503 may be opened and
// edited but not added to or deleted. List_Normal_Classes is listed twice with opposite flags, so
// that a lookup taking the last entry, or joining the two, would be noticed.
UserPrivilegeList sampleRights()
{
    return {
        {u"Rep_503"_s, {}, {}, true, false, true, false},
        {u"List_Normal_Classes"_s, {}, {}, false, false, false, false},
        {u"List_Normal_Classes"_s, {}, {}, true, true, true, true},
        {u"Voucher_Collect"_s, {}, {}, false, true, false, true},
    };
}

TEST(Permissions, RuleOverATableOfCases)
{
    const UserPrivilegeList rights = sampleRights();
    // An unknown action is refused only for a listed key: "Print" is false for Rep_503 but true
    // for Front_Desk, which has no entry.
    const PermissionCase cases[] = {
        {"open as stored", u"Rep_503", u"Open", true},
        {"key and action in other capitals", u"REP_503", u"oPEN", true},
        {"open in small letters", u"rep_503", u"open", true},
        {"add refused", u"Rep_503", u"Add", false},
        {"edit allowed", u"Rep_503", u"EDIT", true},
        {"delete refused", u"Rep_503", u"Delete", false},
        {"print is no right", u"Rep_503", u"Print", false},
        {"misspelt action", u"Rep_503", u"Opn", false},
        {"empty action", u"Rep_503", u"", false},
        {"unlisted key, any action", u"Front_Desk", u"Delete", true},
        {"unlisted key, unknown action", u"Front_Desk", u"Print", true},
        {"first of two entries decides", u"List_Normal_Classes", u"Open", false},
        {"first of two entries decides (add)", u"List_Normal_Classes", u"Add", false},
        {"open refused", u"Voucher_Collect", u"Open", false},
        {"add allowed", u"Voucher_Collect", u"add", true},
        {"delete allowed", u"Voucher_Collect", u"Delete", true},
        {"key never registered", u"User_Log", u"Open", true},
    };
    for (const PermissionCase &c : cases)
        EXPECT_EQ(HasPermission(rights, QStringView(c.key), QStringView(c.action)), c.allowed) << c.what;
}

TEST(Permissions, EverythingAllowedWithoutRights)
{
    // An empty list leaves every key unlisted, so even the unknown action "Print" is allowed.
    for (const char16_t *action : {u"Open", u"Add", u"Edit", u"Delete", u"Print"})
        EXPECT_TRUE(HasPermission(UserPrivilegeList{}, u"Rep_503", QStringView(action)));
}

TEST(Permissions, CurrentUserRightsBeforeAndAfterLogin)
{
    // The two-argument form of HasPermission reads the global UserPrivileges. It is cleared first
    // and last so that the outcome does not depend on which test ran before.
    UserPrivileges.clear();
    EXPECT_TRUE(HasPermission(u"Rep_503", u"Add")) << "before any login every action is allowed";
    UserPrivileges = sampleRights();
    EXPECT_FALSE(HasPermission(u"Rep_503", u"Add"));
    EXPECT_TRUE(HasPermission(u"Front_Desk", u"Add"));
    UserPrivileges.clear();
}

TEST(Permissions, LoginFillsCurrentUserWithTitlesInTheCurrentLanguage)
{
    // The screen has to be registered before the login, because its title is taken from the
    // registry while the rights are loaded. It stays in the process registry after this test.
    AddScreen(u"Test_Login_Screen"_s, u"Login screen"_s, u"شاشة الدخول"_s);
    // The direction matters during the load only: it is set back before the checks, and the stored
    // title is still the Arabic one.
    Vel::SetAppRightToLeft(true);
    // Fields are separated by "|". The account text starts with the user id, and the rights text
    // holds the key followed by the Open, Add, Edit and Delete flags.
    LoadAccountInfo(u"4|0|FALSE|TRUE|Huda|1|FALSE|FALSE|FALSE|FALSE|FALSE|TRUE",
                    u"Test_Login_Screen|TRUE|FALSE|FALSE|FALSE", CurrentUser);
    Vel::SetAppRightToLeft(false);

    EXPECT_EQ(CurrentUser.User_id, 4);
    EXPECT_TRUE(CurrentUser.IS_Radiology);
    EXPECT_TRUE(CurrentUser.secUser.CanViewUserLog);
    ASSERT_EQ(UserPrivileges.size(), 1);
    EXPECT_EQ(UserPrivileges[0].ScreenNameA, u"شاشة الدخول"_s);
    EXPECT_TRUE(HasPermission(u"test_login_screen", u"Open"));
    EXPECT_FALSE(HasPermission(u"test_login_screen", u"Add"));

    // An empty rights text replaces the earlier single entry with one entry for each registered
    // screen, and Add, refused a moment ago, is now allowed. The expected size is read from the
    // registry because other tests may have added screens.
    LoadAccountInfo(u"5", u"", CurrentUser);
    EXPECT_EQ(UserPrivileges.size(), ScreenList().count()) << "no rights rows: every registered screen";
    EXPECT_TRUE(HasPermission(u"Test_Login_Screen", u"Add"));
    CurrentUser = {};
    UserPrivileges.clear();
}

} // namespace
