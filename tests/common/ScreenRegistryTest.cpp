// The screen registry: registration order, duplicates, exact-case captions
// in the current language.
#include "common/ScreenRegistry.h"

#include "common/Permissions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ScreenRegistry, CaptionOfTheFirstEntryWithTheExactKey)
{
    ScreenRegistry r;
    r.addScreen(u"Group_Sec"_s, u"Group_Sec"_s, u"المجموعات والمستخدمين"_s);
    r.addScreen(u"List_Normal_Classes"_s, u"List_Normal_Classes"_s, u"الخصومات لفئة علاجية عادية"_s);
    r.addScreen(u"List_Normal_Classes"_s, u"Normal classes"_s, u"الفئات العلاجية العادية"_s);
    // Neither a repeated key nor an empty one is rejected, hence the count of 4 below.
    r.addScreen(u""_s, u""_s, u""_s);

    ASSERT_EQ(r.count(), 4);
    // The second entry of a repeated key is kept at index 2 and can be reached through entries(),
    // but caption() stops at the first one, at index 1.
    EXPECT_EQ(r.entries()[2].ScreenNameE, u"Normal classes"_s);
    EXPECT_EQ(r.caption(u"Group_Sec", false), u"Group_Sec"_s);
    EXPECT_EQ(r.caption(u"Group_Sec", true), u"المجموعات والمستخدمين"_s);
    EXPECT_EQ(r.caption(u"List_Normal_Classes", true), u"الخصومات لفئة علاجية عادية"_s);
    EXPECT_EQ(r.caption(u"List_Normal_Classes", false), u"List_Normal_Classes"_s);
    EXPECT_EQ(r.caption(u"group_sec", false), QString()) << "captions compare keys exactly";
    EXPECT_EQ(r.caption(u"Missing", true), QString());

    // The entry is found under "group_sec" and refuses Open. Had the key been compared exactly it
    // would count as unlisted, and the answer would be true.
    const UserPrivilegeList rights{{u"Group_Sec"_s, {}, {}, false, false, false, false}};
    EXPECT_FALSE(HasPermission(rights, u"group_sec", u"Open")) << "while the rights rule ignores case";
}

TEST(ScreenRegistry, ProcessRegistryKeepsRegistrationOrderAndAScopeGivesTestsTheirOwn)
{
    AddScreen(u"Test_Screen_Outer"_s, u"Outer"_s, u"خارج"_s);
    // The count is remembered rather than expected as a fixed number, since other tests in the
    // same process may have registered screens.
    const qsizetype outer = ScreenList().count();
    {
        // While this object lives, AddScreen, ScreenList and ScreenCaption work on an empty
        // registry of its own. The closing brace ends it and brings the outer registry back, so
        // the block must close before the last three checks.
        ScreenRegistryScope scope;
        EXPECT_EQ(ScreenList().count(), 0);
        EXPECT_TRUE(ScreenCaption(u"Test_Screen_Outer", false).isEmpty());
        AddScreen(u"Test_Screen_A"_s, u"A"_s, u"أ"_s);
        AddScreen(u"Test_Screen_B"_s, u"B"_s, u"ب"_s);
        ASSERT_EQ(ScreenList().count(), 2);
        EXPECT_EQ(ScreenList().entries()[0].Key, u"Test_Screen_A"_s);
        EXPECT_EQ(ScreenCaption(u"Test_Screen_B", true), u"ب"_s);
    }
    EXPECT_EQ(ScreenList().count(), outer);
    EXPECT_TRUE(ScreenCaption(u"Test_Screen_B", true).isEmpty());
    EXPECT_EQ(ScreenCaption(u"Test_Screen_Outer", false), u"Outer"_s);
}

} // namespace
