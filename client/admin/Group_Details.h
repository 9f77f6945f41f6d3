// The group editor: a group's name and its six administrative rights, saved
// to its secUsers row; saving hands the rights on to every member of the
// group. A new group starts with no right: no administrative one, and a row
// with no right for every registered screen (NewGroupRights), written with
// its first save, so that it holds none until given one.
#pragma once

#include <QDialog>
#include <memory>

class AdminRightsBoxes;
class ClientDataSet;
class TvelBitBtn;
class TvelEdit;
class TvelForm;

class TGroupDetails : public QDialog
{
public:
    // For the group, or a new group when groupId is 0.
    explicit TGroupDetails(int groupId, QWidget *parent = nullptr);
    ~TGroupDetails() override;

    // Reads the group's row (a new group gets a new row with no right).
    void Open();

    int GroupId() const { return m_groupId; }

    TvelForm *Fx = nullptr;
    TvelEdit *xUser_name = nullptr;
    AdminRightsBoxes *rights = nullptr;
    TvelBitBtn *btnSave = nullptr;
    TvelBitBtn *btnCancel = nullptr;

    // Checks and stores the group; closes with Ok when done.
    void Save();

private:
    // Opens the group's row; a group not stored yet gets a new row.
    void openRow();

    int m_groupId;
    bool m_unsaved = false; // a new group whose screen rights are still to be written
    std::unique_ptr<ClientDataSet> m_dbGr;
    std::unique_ptr<AdminRightsBoxes> m_rights;
};

// False without the Open right of Group_Details; otherwise shows the editor
// and answers whether it closed with Ok.
bool ShowGroupDetails(int groupId);
