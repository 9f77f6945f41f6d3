// The six administrative rights packed into bits 0 to 5 of Features.
#include "common/AdminRights.h"

#include <gtest/gtest.h>

namespace {

struct FeaturesCase
{
    // The rights beside each number are listed from the lowest bit up, so 4 sets the third one.
    int features;
    TzSecUsersPreviliges rights;
};

TEST(AdminRights, UnpackReadsOnlyBitsZeroToFive)
{
    // 36 is 4 + 32 and sets the third and the sixth right. 64 has only bit 6 and sets none, while
    // 4095 covers all six low bits and more.
    const FeaturesCase cases[] = {
        {0, {false, false, false, false, false, false}}, {1, {true, false, false, false, false, false}},
        {2, {false, true, false, false, false, false}},  {4, {false, false, true, false, false, false}},
        {8, {false, false, false, true, false, false}},  {16, {false, false, false, false, true, false}},
        {32, {false, false, false, false, false, true}}, {36, {false, false, true, false, false, true}},
        {63, {true, true, true, true, true, true}},      {64, {false, false, false, false, false, false}},
        {4095, {true, true, true, true, true, true}},
    };
    for (const FeaturesCase &c : cases) {
        TzSecUserInfo user;
        user.User_id = 5;
        user.User_name = QStringLiteral("Sara");
        // All rights start as true, so a clear bit must be written as false and not merely
        // skipped.
        user.secUser = {true, true, true, true, true, true};
        UnpackAdminRights(c.features, user);
        EXPECT_EQ(user.secUser, c.rights) << c.features;
        EXPECT_EQ(user.User_id, 5);
        EXPECT_EQ(user.User_name, QStringLiteral("Sara"));
    }
}

TEST(AdminRights, PackIsTheSumOfTheSetBits)
{
    TzSecUserInfo user;
    user.secUser.CanAddUser = true;
    user.secUser.CanViewUserLog = true;
    EXPECT_EQ(PackAdminRights(user), 36);
    // The 64 values are all the combinations of six bits.
    for (int features = 0; features < 64; ++features) {
        TzSecUserInfo u;
        UnpackAdminRights(features, u);
        EXPECT_EQ(PackAdminRights(u), features);
    }
    TzSecUserInfo group;
    UnpackAdminRights(AdminRightBits::NewGroupFeatures, group);
    EXPECT_EQ(PackAdminRights(group), 0) << "a new group starts with no administration right";
    // Packing does not undo unpacking above 63: the bits from 6 up are lost, so a packed value is
    // no substitute for the whole Features number.
    UnpackAdminRights(4095, group);
    EXPECT_EQ(PackAdminRights(group), 63) << "higher bits carry no meaning";
}

} // namespace
