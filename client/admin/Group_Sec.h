// The users-and-groups screen: every group with its users as a tree, and a
// task menu (also the tree's context menu) that adds groups and users,
// deletes, modifies and opens a user's log. Adding and deleting need the
// add-user right of the current user, modifying the edit-permissions right.
#pragma once

#include <QWidget>
#include <memory>

class ClientDataSet;
class DataSource;
class QAction;
class QMenu;
class TvelBitBtn;
class TvelForm;
class TveldbTreeView;

class TGroupsUsersSec : public QWidget
{
public:
    explicit TGroupsUsersSec(QWidget *parent = nullptr);
    ~TGroupsUsersSec() override;

    ClientDataSet &dbGr() const { return *m_dbGr; }

    TvelForm *Fx = nullptr;
    TveldbTreeView *Tree = nullptr;
    TvelBitBtn *btnTask = nullptr;
    TvelBitBtn *btnClose = nullptr;
    QMenu *TaskM = nullptr;
    QAction *mAddgroup = nullptr;
    QAction *mAdduser = nullptr;
    QAction *mDelete = nullptr;
    QAction *mModify = nullptr;
    QAction *mLog = nullptr;

    // Reads every group and user again and keeps the selected node.
    void Reload();
    // Shows the menu items the selected node offers; refused without one.
    void PrepareMenu();
    void AddGroup();
    void AddUser();
    void DeleteNode();
    void ModifyNode();
    void ShowLog();

private:
    bool selectedIsUser() const;
    int selectedId() const;

    std::unique_ptr<ClientDataSet> m_dbGr;
    std::unique_ptr<DataSource> m_source;
};

// Opens a new users-and-groups screen when the current user may open it.
void ShowUsersAndSecurity();
