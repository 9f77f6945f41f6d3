// The user editor: a user's name, contact details, group, doctor, kind
// (laboratory or radiology user), its six administrative rights and its
// rights on every screen. A new user starts with no right at all.
//
// The password boxes start empty and are never filled from the server; a new
// user must be given a password, an existing one keeps its password while
// both boxes stay empty, and the confirmation must match. Only the salted
// hash of a new password leaves the workstation.
#pragma once

#include "common/SecurityTypes.h"

#include <QDialog>
#include <memory>

class AdminRightsBoxes;
class ClientDataSet;
class DataSource;
class QComboBox;
class TqalDBGrid;
class TvelBitBtn;
class TvelCheckBox;
class TvelEdit;
class TvelForm;
class TvelLabel;

class TUserDetails : public QDialog
{
public:
    // For the user, or a new user in the group when userId is 0; a new user
    // starts with his group's administrative and screen rights
    // (NewUserRights).
    TUserDetails(int userId, int groupId, QWidget *parent = nullptr);
    ~TUserDetails() override;

    // Reads the user's row, its group and its rights from the server.
    void Open();

    int UserId() const { return m_userId; }
    ClientDataSet &dbScrPerm() const { return *m_scrPerm; }

    TvelForm *Fx = nullptr;
    TvelEdit *xUser_name = nullptr;
    TvelEdit *xPhone = nullptr;
    TvelEdit *xUser_pass = nullptr;
    TvelEdit *xpass = nullptr;
    TvelEdit *xEmail = nullptr;
    TvelLabel *lbgroupName = nullptr;
    QComboBox *cmDoctor = nullptr;
    TvelCheckBox *chIS_Analyzes = nullptr;
    TvelCheckBox *chIS_Radiology = nullptr;
    AdminRightsBoxes *rights = nullptr;
    TqalDBGrid *G = nullptr;
    TvelCheckBox *xOperateAll = nullptr;
    TvelCheckBox *xAddAll = nullptr;
    TvelCheckBox *xEditAll = nullptr;
    TvelCheckBox *xDeleteAll = nullptr;
    TvelBitBtn *btnSave = nullptr;
    TvelBitBtn *btnCancel = nullptr;
    TvelBitBtn *Btn_OK = nullptr;

    // Checks and stores the user, its password and rights; closes with Ok when done.
    void Save();
    // Toggles the right of the grid's selected cell (not the title column).
    void ToggleSelectedRight();
    // Sets one right (1 Operate .. 4 Delete) on every screen row.
    void SetRightOnAll(int column, bool on);

private:
    void buildUserPanel(class QGridLayout *grid);
    void buildRightsGrid();
    void fillDoctors();
    void openRow();
    // The group's name and the rights grid: the stored user's, or a new
    // user's from his group's.
    void loadAccounts(const QString &groupName, const UserPrivilegeList &groupRights);
    void showRow();
    void fillRightsGrid(const UserPrivilegeList &rights);
    // Ticks each "All" box as the grid holds its right.
    void showRightsOnAll();
    UserPrivilegeList rightsFromGrid() const;

    int m_userId;
    int m_groupId;
    int m_groupFeatures = 0; // the group's administrative rights, a new user's
    bool m_hasPassword; // the stored row has a password already
    std::unique_ptr<ClientDataSet> m_dbUser;
    std::unique_ptr<ClientDataSet> m_scrPerm;
    std::unique_ptr<DataSource> m_scrSource;
    std::unique_ptr<AdminRightsBoxes> m_rights;
};

// False without the Open right of User_Details; otherwise shows the editor
// and answers whether it closed with Ok.
bool ShowUserDetails(int userId, int groupId);
