// The records through which both programs hold a user or group, its six
// administrative rights and its rights on each guarded screen, and one entry
// of the screen registry. Passwords are not part of any of them: they stay on
// the server, hashed.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// One registered screen: its key (as a rule the unit name of the screen) and titles.
struct TScreen_List
{
    QString Key;
    QString ScreenNameE;
    QString ScreenNameA;

    friend bool operator==(const TScreen_List &, const TScreen_List &) = default;
};

// The six administrative rights of a user or group.
struct TzSecUsersPreviliges
{
    bool CanAddGroup = false;
    bool CanDelGroup = false;
    bool CanAddUser = false;
    bool CanDelUser = false;
    bool CanEditPerm = false;
    bool CanViewUserLog = false;

    friend bool operator==(const TzSecUsersPreviliges &, const TzSecUsersPreviliges &) = default;
};

// A user or group as the client holds it. A group has Parent_ID 0.
struct TzSecUserInfo
{
    int32_t User_id = 0;
    QString User_name;
    int32_t Parent_ID = 0;
    int32_t Doctor_id = 0;
    bool IS_Analyzes = false;
    bool IS_Radiology = false;
    TzSecUsersPreviliges secUser;

    friend bool operator==(const TzSecUserInfo &, const TzSecUserInfo &) = default;
};

// The rights of one user on one screen.
struct TzSecUsersFormPreviliges
{
    QString ScreenKey;
    QString ScreenNameA;
    QString ScreenNameE;
    bool CanOperate = false;
    bool CanAdd = false;
    bool CanEdit = false;
    bool CanDel = false;

    friend bool operator==(const TzSecUsersFormPreviliges &, const TzSecUsersFormPreviliges &) = default;
};

using UserPrivilegeList = QList<TzSecUsersFormPreviliges>;
