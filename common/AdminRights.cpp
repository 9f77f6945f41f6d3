// Packing of the administrative rights into secUsers.Features.
#include "common/AdminRights.h"

int PackAdminRights(const TzSecUserInfo &info)
{
    const TzSecUsersPreviliges &r = info.secUser;
    // Each right has a bit of its own, so joining them with | equals adding them: CanAddGroup and
    // CanAddUser give 1 | 4 = 5.
    return (r.CanAddGroup ? AdminRightBits::CanAddGroup : 0) | (r.CanDelGroup ? AdminRightBits::CanDelGroup : 0)
           | (r.CanAddUser ? AdminRightBits::CanAddUser : 0) | (r.CanDelUser ? AdminRightBits::CanDelUser : 0)
           | (r.CanEditPerm ? AdminRightBits::CanEditPerm : 0)
           | (r.CanViewUserLog ? AdminRightBits::CanViewUserLog : 0);
}

void UnpackAdminRights(int features, TzSecUserInfo &info)
{
    TzSecUsersPreviliges &r = info.secUser;
    // Any nonzero result of the mask converts to true. Features 40 (8 + 32) sets CanDelUser and
    // CanViewUserLog and clears the other four.
    r.CanAddGroup = features & AdminRightBits::CanAddGroup;
    r.CanDelGroup = features & AdminRightBits::CanDelGroup;
    r.CanAddUser = features & AdminRightBits::CanAddUser;
    r.CanDelUser = features & AdminRightBits::CanDelUser;
    r.CanEditPerm = features & AdminRightBits::CanEditPerm;
    r.CanViewUserLog = features & AdminRightBits::CanViewUserLog;
}
