// The master-data list: one editable grid over one table with a toolbar of
// data buttons (Save F12, Cancel Ctrl+F12, Add F4, Delete Ctrl+Del, Close
// Esc). The pattern lives here once: the screen key's Open, Add, Edit and
// Delete rights, a blank name taken from the other language, a new row
// numbered from the server's largest key at saving, the usage check that
// keeps a row other data uses from being deleted, the delete question, and
// every saved change sent to the server at once. A list is a description
// (MasterListSpec) and, where it differs, a few overrides.
//
// Saving and deleting go through the table's provider; a refused save or
// delete shows "Error: " and the server's reason and puts the row back as
// the server holds it. A new row whose number another workstation took in
// the meantime takes a fresh number and is sent again, so both rows stay.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class TqalDBGrid;
class TvelForm;
class TvelPanel;
class TveldbSpeedButton;

// Where the Open right of a list is checked.
enum class OpenRightCheck {
    None, // not at all
    ByWindow, // by the window; refused: it does not open, no message
    ByOpenProcedure, // by the open procedure; refused: "You do not have permission to do this task"
};

// When a row's key marks it as new.
enum class NewKeyRule { Zero, NotAboveZero };

// A table and condition whose rows use a list's row; the key follows the
// condition text. An empty condition counts the whole table.
struct UsageCheck
{
    QString table;
    QString condition;
};

struct MasterListColumn
{
    QString field_e, field_a; // field_a empty: the same field in both languages
    QString caption_e, caption_a;
    int width = 100;
    bool readOnly = false;
    bool visible = true;
};

struct MasterListSpec
{
    QString unitName; // screen key, and provider name unless one is given
    QString provider; // the list's provider when it is not the unit name
    QString objectName; // the window's component name
    QString caption_e, caption_a;
    QString table, keyField;
    QString selectSql;
    OpenRightCheck openCheck = OpenRightCheck::ByWindow;
    bool checkRights = true;
    NewKeyRule newKey = NewKeyRule::NotAboveZero;
    bool hasNames = true; // the two name fields, completed from each other
    QString nameFieldA = QStringLiteral("Name_a"), nameFieldE = QStringLiteral("Name_e");
    std::vector<UsageCheck> usage;
    // Message 6, asked before a delete; empty: no question.
    QString deleteQuestion_e, deleteQuestion_a;
    // Message 4, shown when both names are blank.
    QString namesMessage_e = QStringLiteral("Please enter Arabic and English names.");
    QString namesMessage_a = QStringLiteral("من فضلك أدخل الاسم العربي والانجليزي");
    std::vector<MasterListColumn> columns;
    // An ordinary window of its own instead of a screen of the main window,
    // placed anew at each opening.
    bool topLevel = false;
};

class TMasterList : public QWidget
{
public:
    explicit TMasterList(MasterListSpec spec, QWidget *parent = nullptr);
    ~TMasterList() override;

    // Checks the Open right where the window checks it and opens the
    // datasets; false when the window must not open.
    bool OpenList();

    const MasterListSpec &Spec() const { return m_spec; }
    QString ProviderName() const { return m_spec.provider.isEmpty() ? m_spec.unitName : m_spec.provider; }
    ClientDataSet &db() { return m_db; }
    DataSource &ds() { return m_ds; }
    // Whether the current row is used elsewhere, as the last usage check found.
    bool CurrentRowInUse() const { return m_inUse; }

    TvelForm *Fx = nullptr;
    TvelPanel *pnCaption = nullptr;
    TqalDBGrid *G = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TveldbSpeedButton *btnAdd = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnClose = nullptr;

protected:
    // The toolbar row, for a list's own buttons, and the row that holds the
    // grid, for a list that shows a master list beside it.
    QHBoxLayout *toolbar() const { return m_toolbar; }
    QHBoxLayout *body() const { return m_body; }
    // Adds a toolbar button over the list's dataset.
    TveldbSpeedButton *addToolButton(const QString &name, const QString &english, const QString &arabic);

    // Defines lookup fields and opens what they read, before the list opens.
    virtual void openLookups() {}
    // Whether the opened list may show; a refusal has said why.
    virtual bool readyToShow() { return true; }
    // Opens the list's own dataset.
    virtual void openMain();
    // A new row's defaults: the key 0.
    virtual void newRecord();
    // Before a post: the names, then the key. A refusal aborts the post.
    virtual void checkRow();
    // Numbers a row whose key marks it as new and notes an inserted row's
    // key, so that a key taken meanwhile is replaced when it is sent.
    void numberRow();
    // After a post: sends the change.
    virtual void saveRow();
    // Before a delete: the Delete right, then the question. A refusal aborts it.
    virtual void beforeDelete();
    // After a delete: sends it; a refusal shows the row again.
    virtual void afterDelete();
    // Whether other data uses the current row (the spec's usage checks).
    virtual bool rowInUse();
    // The refusal of the list's own right checks.
    void requireRight(const QString &action) const;
    // The name column of the interface language, 1 in Arabic, 2 in English.
    virtual int nameColumn() const;
    // Whether a key marks a new row.
    bool isNewKey(qint64 key) const;
    // The next key of the table.
    int nextKey() const;
    // Runs the usage check and sets the Delete button.
    void checkUsage();
    // Sets the Delete button by its data rule and the last usage check.
    void updateDeleteButton();
    // Whether the list is writing its own change (no rights, checks or sends).
    bool internalChange() const { return m_internal; }
    // The Space key in the grid starts editing the row and flips the Boolean field.
    void flipOnSpace(const QString &booleanField);
    // Whether the current saved row is locked because an invoice line exists
    // anywhere: it is then neither deleted nor renumbered (its key column is
    // read-only).
    bool lockedByInvoiceLines();

    MasterListSpec m_spec;
    ClientDataSet m_db;
    DataSource m_ds;

private:
    void buildWindow();
    void buildGrid();
    void hookEvents();
    // Sends an inserted row, numbering it again while another workstation's
    // row holds its key.
    bool sendWithFreshKey();

    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_toolbar = nullptr;
    QHBoxLayout *m_body = nullptr;
    bool m_inUse = false;
    bool m_internal = false;
    qint64 m_postedNewKey = 0; // the key given to the row just inserted, 0 otherwise
};

// A master list beside the list: its rows (a group, a clinic) with one name
// column, read-only; the list holds the rows that belong to its current row.
struct MasterDetailSpec
{
    QString provider, sql, keyField;
    QString nameFieldA = QStringLiteral("Name_a"), nameFieldE = QStringLiteral("Name_e");
    QString caption_e, caption_a;
    // The list's field that names the master row, and the list's select for one master row.
    QString linkField;
    std::function<QString(int masterKey)> detailSql;
    // Shown when the master list is empty; the window then does not open.
    QString emptyMessage_e, emptyMessage_a;
};

// The master-data list of the rows of one master row (the services of a
// group, the technicians of a clinic): moving in the master list posts a
// pending edit, shows the master row's name above the list and reads its
// rows; a new row belongs to the current master row.
class TMasterDetailList : public TMasterList
{
public:
    TMasterDetailList(MasterListSpec spec, MasterDetailSpec master, QWidget *parent = nullptr);
    ~TMasterDetailList() override;

    ClientDataSet &Master() { return m_master; }
    // The key of the current master row; 0 when there is none.
    int MasterKey() const;

    TqalDBGrid *GMaster = nullptr;
    TvelPanel *pnMaster = nullptr;

protected:
    void openMain() override;
    bool readyToShow() override;
    void newRecord() override;
    // Reads the rows of the current master row.
    void loadDetail();

    MasterDetailSpec m_masterSpec;
    ClientDataSet m_master;
    DataSource m_masterSource;
};

// The key column "#" (read-only) and the Arabic and English name columns.
std::vector<MasterListColumn> KeyAndNameColumns(const QString &keyField);
// A list of numbered names (key Item_id, Name_a, Name_e) selected in key
// order, whose rows the usage checks keep, with message 6 "This record will
// be deleted."
MasterListSpec NameListSpec(const QString &unitName, const QString &objectName, const QString &caption_e,
                            const QString &caption_a, const QString &table, OpenRightCheck openCheck,
                            std::vector<UsageCheck> usage);

// Opens a list once: an open window of the list's component name comes to
// the front; otherwise `make` builds it, and it shows inside the main window
// when OpenList lets it open. Where the open procedure checks the Open right,
// a refusal shows "You do not have permission to do this task" and aborts
// silently before anything is built. True when the list is open afterwards.
bool OpenMasterList(const MasterListSpec &spec, const std::function<TMasterList *()> &make);
