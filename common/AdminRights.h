// Packing of the six administrative rights into the integer column
// secUsers.Features: bit 0 add/edit group, 1 delete group, 2 add/edit user,
// 3 delete user, 4 edit permissions, 5 view user log. Higher bits carry no
// meaning. A new group starts with none of the six: administration is given,
// not handed out by default (the first group of a new database has them all).
#pragma once

#include "common/SecurityTypes.h"

namespace AdminRightBits {
constexpr int CanAddGroup = 1;
constexpr int CanDelGroup = 2;
constexpr int CanAddUser = 4;
constexpr int CanDelUser = 8;
constexpr int CanEditPerm = 16;
constexpr int CanViewUserLog = 32;
// Features value of a new group.
constexpr int NewGroupFeatures = 0;
} // namespace AdminRightBits

// The sum of the bits of the rights that are set in info.secUser.
int PackAdminRights(const TzSecUserInfo &info);
// Sets the six rights of info.secUser from bits 0 to 5; other fields untouched.
void UnpackAdminRights(int features, TzSecUserInfo &info);
