// The account texts: exact writing, reading back, tolerant reading of short
// or odd texts, the full rights of a user without rights rows, and names that
// the texts cannot carry.
#include "common/AccountText.h"

#include "common/Permissions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The sample user of most tests here. WritesTheUserTextFieldByField spells out each of its values
// as literal text, so a change here must be made there too.
TzSecUserInfo sara()
{
    TzSecUserInfo u;
    u.User_id = 7;
    u.Doctor_id = 3;
    u.IS_Analyzes = true;
    u.User_name = u"Sara"_s;
    u.Parent_ID = 2;
    u.secUser.CanAddUser = true;
    u.secUser.CanViewUserLog = true;
    return u;
}

// Leaves both titles empty, because the rights text carries only the key and the four flags. A
// list read back equals these rows only where the registry knows no title for the key.
TzSecUsersFormPreviliges rights(const QString &key, bool open, bool add, bool edit, bool del)
{
    return TzSecUsersFormPreviliges{key, {}, {}, open, add, edit, del};
}

// List_Normal_Classes is added twice with different Arabic titles. The load test therefore
// compares with the registry's own count and entries rather than with a fixed number.
ScreenRegistry smallRegistry()
{
    ScreenRegistry r;
    r.addScreen(u"Front_Desk"_s, u"Front Desk"_s, u"الاستقبال"_s);
    r.addScreen(u"List_Normal_Classes"_s, u"List_Normal_Classes"_s, u"الخصومات لفئة علاجية عادية"_s);
    r.addScreen(u"Rep_503"_s, u"Statement"_s, u"كشف حساب"_s);
    r.addScreen(u"List_Normal_Classes"_s, u"List_Normal_Classes"_s, u"الفئات العلاجية العادية"_s);
    return r;
}

TEST(AccountText, WritesTheUserTextFieldByField)
{
    const std::optional<AccountTexts> texts = UserInfoToText(sara(), {});
    ASSERT_TRUE(texts);
    // Ids, two flags, name and parent take the first six fields and the six administration rights
    // the last six, in the order of their bits. CanAddUser is the third right and so lands in
    // field nine; CanViewUserLog is the sixth and lands in field twelve.
    EXPECT_EQ(texts->userText, u"7|3|TRUE|FALSE|Sara|2|FALSE|FALSE|TRUE|FALSE|FALSE|TRUE"_s);
    EXPECT_EQ(texts->rightsText, QString());
}

TEST(AccountText, WritesRightsAsFlatGroupsOfFive)
{
    const UserPrivilegeList list{rights(u"Front_Desk"_s, true, true, true, true),
                                 rights(u"Rep_503"_s, true, false, false, false)};
    const std::optional<AccountTexts> texts = UserInfoToText(sara(), list);
    ASSERT_TRUE(texts);
    // Nothing marks where one screen ends and the next begins: a reader finds the borders only by
    // counting in fives, the key first and then open, add, edit and delete.
    EXPECT_EQ(texts->rightsText, u"Front_Desk|TRUE|TRUE|TRUE|TRUE|Rep_503|TRUE|FALSE|FALSE|FALSE"_s);
}

TEST(AccountText, UsersRoundTrip)
{
    TzSecUserInfo group;
    group.User_id = 2;
    group.User_name = u"الاستقبال"_s;
    group.secUser = {true, true, true, true, true, true};
    TzSecUserInfo radiology;
    // The largest 32-bit id and the negative doctor id show that the number fields keep their sign
    // and full range.
    radiology.User_id = 2147483647;
    radiology.Doctor_id = -1;
    radiology.IS_Radiology = true;
    radiology.Parent_ID = 12;
    radiology.secUser.CanDelGroup = true;
    radiology.secUser.CanEditPerm = true;
    const TzSecUserInfo users[] = {sara(), group, radiology, TzSecUserInfo{}};
    for (const TzSecUserInfo &user : users) {
        const std::optional<AccountTexts> texts = UserInfoToText(user, {});
        ASSERT_TRUE(texts);
        // The count is checked apart from the round trip because the reader accepts short texts: a
        // lost last field that held FALSE would still read back as an equal record.
        EXPECT_EQ(texts->userText.split(u'|').size(), 12) << texts->userText.toStdString();
        EXPECT_EQ(ReadUserText(texts->userText), user) << texts->userText.toStdString();
    }
}

TEST(AccountText, RightsRoundTripWithTitlesFromTheRegistry)
{
    const ScreenRegistry registry = smallRegistry();
    const UserPrivilegeList list{rights(u"Front_Desk"_s, true, false, true, false),
                                 rights(u"Rep_503"_s, false, true, false, true),
                                 rights(u"Not_Registered"_s, true, true, false, false)};
    // A default user will do, since only the rights text is used below.
    const std::optional<AccountTexts> texts = UserInfoToText({}, list);
    ASSERT_TRUE(texts);
    for (bool rightToLeft : {false, true}) {
        const UserPrivilegeList read = ReadRightsText(texts->rightsText, registry, rightToLeft);
        ASSERT_EQ(read.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The text holds no titles, so the reader looks them up by key in the language asked
            // for and puts that one caption into both title fields.
            const QString title = registry.caption(list[i].ScreenKey, rightToLeft);
            TzSecUsersFormPreviliges expected = list[i];
            expected.ScreenNameA = title;
            expected.ScreenNameE = title;
            EXPECT_EQ(read[i], expected) << i;
        }
        EXPECT_EQ(read[0].ScreenNameE, rightToLeft ? u"الاستقبال"_s : u"Front Desk"_s);
        // A key unknown to the registry keeps its row and its rights; just the title stays empty.
        EXPECT_TRUE(read[2].ScreenNameE.isEmpty());
    }
}

struct UserTextCase
{
    const char16_t *text;
    int32_t userId;
    int32_t doctorId;
    bool analyzes;
    const char16_t *name;
    int32_t parentId;
    bool canViewUserLog;
};

TEST(AccountText, ReadsOddUserTextsWithoutFailing)
{
    // Flags ignore letter case, fields past the twelfth are dropped, and missing ones keep their
    // defaults. A malformed number such as x7 or 3.5 reads as 0, and yes or 1 is not TRUE. One
    // leading separator is skipped, so the last row starts with id 5, while an empty field in the
    // middle still counts: in the fourth row the name is empty and the parent is still 2.
    const UserTextCase cases[] = {
        {u"7|3|true|FALSE|Sara|2|FALSE|FALSE|TRUE|FALSE|FALSE|tRuE", 7, 3, true, u"Sara", 2, true},
        {u"7|3|TRUE|FALSE|Sara|2|FALSE|FALSE|TRUE|FALSE|FALSE|TRUE|extra|99", 7, 3, true, u"Sara", 2, true},
        {u"7|3|TRUE", 7, 3, true, u"", 0, false},
        {u"x7|3.5|yes|FALSE||2|FALSE|FALSE|FALSE|FALSE|FALSE|1", 0, 0, false, u"", 2, false},
        {u"", 0, 0, false, u"", 0, false},
        {u"|5|0|TRUE|FALSE|Ali", 5, 0, true, u"Ali", 0, false},
    };
    for (const UserTextCase &c : cases) {
        const TzSecUserInfo u = ReadUserText(QStringView(c.text));
        const std::string where = QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(u.User_id, c.userId) << where;
        EXPECT_EQ(u.Doctor_id, c.doctorId) << where;
        EXPECT_EQ(u.IS_Analyzes, c.analyzes) << where;
        EXPECT_EQ(u.User_name, QString::fromUtf16(c.name)) << where;
        EXPECT_EQ(u.Parent_ID, c.parentId) << where;
        EXPECT_EQ(u.secUser.CanViewUserLog, c.canViewUserLog) << where;
    }
}

TEST(AccountText, TrailingSeparatorAndCutShortGroups)
{
    // With an empty registry the titles stay empty, so the rows can be compared directly with
    // those made by rights().
    const ScreenRegistry registry;
    const QString full = u"Front_Desk|TRUE|TRUE|TRUE|TRUE|Rep_503|TRUE|FALSE|FALSE|FALSE"_s;
    EXPECT_EQ(ReadRightsText(QString(full + u'|'), registry, false), ReadRightsText(full, registry, false));

    // Seven fields make one whole group and one of two fields. The cut group is kept, and its
    // missing add, edit and delete flags read as FALSE, so a short text never grants more than it
    // says.
    const UserPrivilegeList cut = ReadRightsText(u"Front_Desk|TRUE|TRUE|TRUE|TRUE|Rep_503|TRUE", registry, false);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[1], rights(u"Rep_503"_s, true, false, false, false));

    // A lone separator must not produce a row with an empty key.
    EXPECT_TRUE(ReadRightsText(u"|", registry, false).isEmpty());
    EXPECT_TRUE(ReadRightsText(u"", registry, false).isEmpty());
}

TEST(AccountText, LoadWithoutRightsRowsGrantsEveryRegisteredScreen)
{
    const ScreenRegistry registry = smallRegistry();
    TzSecUserInfo user = sara();
    // The stale row must be gone after loading; it would otherwise make the list one longer than
    // the registry.
    UserPrivilegeList privileges{rights(u"Old"_s, false, false, false, false)};
    // An empty rights text stands for full rights on every registered screen, not for no rights at
    // all.
    LoadAccountInfo(u"9|0|FALSE|FALSE|Omar|1|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE", u"", registry, true, user,
                    privileges);

    EXPECT_EQ(user.User_id, 9);
    EXPECT_EQ(user.User_name, u"Omar"_s);
    EXPECT_FALSE(user.IS_Analyzes) << "the record is reset before it is filled";
    ASSERT_EQ(privileges.size(), registry.count());
    for (qsizetype i = 0; i < privileges.size(); ++i) {
        const TScreen_List &screen = registry.entries()[i];
        // Rows made from the registry carry its Arabic and English titles separately, unlike rows
        // read from a text, where both fields hold the same caption.
        EXPECT_EQ(privileges[i], (TzSecUsersFormPreviliges{screen.Key, screen.ScreenNameA, screen.ScreenNameE, true,
                                                           true, true, true}));
    }
    for (const char16_t *action : {u"Open", u"Add", u"Edit", u"Delete"})
        EXPECT_TRUE(HasPermission(privileges, u"Rep_503", QStringView(action)));
}

TEST(AccountText, LoadWithRightsRowsReplacesThePreviousList)
{
    const ScreenRegistry registry = smallRegistry();
    TzSecUserInfo user;
    UserPrivilegeList privileges{rights(u"Old"_s, false, false, false, false)};
    // The user text may stop after the id. One rights row is enough to turn off the grant of all
    // screens, so only Rep_503 remains.
    LoadAccountInfo(u"9", u"Rep_503|TRUE|FALSE|FALSE|FALSE", registry, false, user, privileges);
    ASSERT_EQ(privileges.size(), 1);
    EXPECT_EQ(privileges[0].ScreenKey, u"Rep_503"_s);
    EXPECT_EQ(privileges[0].ScreenNameA, u"Statement"_s);
    EXPECT_FALSE(HasPermission(privileges, u"Rep_503", u"Add"));
}

TEST(AccountText, RefusesSeparatorInNamesAndKeys)
{
    TzSecUserInfo user = sara();
    user.User_name = u"Sara|1"_s;
    // Written out, this name would split in two: 1 would be read as the parent and each later
    // field would move one place. The writer returns no texts at all instead of altering the name.
    EXPECT_FALSE(UserInfoToText(user, {}));
    EXPECT_FALSE(UserInfoToText(sara(), {rights(u"Bad|Key"_s, true, true, true, true)}));
    EXPECT_FALSE(CanCarryInAccountText(u"a|b"));
    EXPECT_TRUE(CanCarryInAccountText(u"سارة"));
}

} // namespace
