// The teeth list (screen key Teeth_List): the tooth numbers in a grid and,
// beside it, the current tooth's number and its picture, kept as a file in
// Photos/Teeth of the client's home (ToothPictures).
//
// The toolbar: Add (F4; the next free number at once), Save (F2), Cancel
// (Esc while editing), Delete (Ctrl+Del, after a question) and Close (Esc
// while browsing; closing with a change not saved asks first). Adding,
// editing and deleting need the Add, Edit and Delete rights of Teeth_List.
// A tooth that laboratory transactions name cannot be deleted, and a saved
// tooth keeps its number. "Browse" picks a picture and "Del Photo" takes
// it off (after a question); either only marks the row changed, and the
// pictures' folder changes once the server holds the row (TeethListRules).
// A tooth is deleted from the server first and its picture file after.
#pragma once

#include "client/diagnostics/TeethListRules.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "toolkit/core/TxBiStrings.h"

#include <QWidget>
#include <functional>

class QLabel;
class TvelForm;
class TvelSpeedButton;
class TveldbEdit;
class TveldbGrid;
class TveldbSpeedButton;

class TTeethList : public QWidget
{
public:
    explicit TTeethList(QWidget *parent = nullptr);
    ~TTeethList() override;

    // Reads the teeth; false when the window must not open (a failure was
    // shown as "<form>: <reason>").
    bool Open();

    ClientDataSet &db() { return m_db; }
    static const TxBiStrings &Strings();
    // Whether the current tooth's picture is shown.
    bool HasPicture() const;
    // Whether the current tooth is named by laboratory transactions, as the
    // last check found.
    bool CurrentToothInUse() const { return m_inUse; }

    // The open-picture dialog; the picked file, or empty when cancelled.
    std::function<QString()> ChoosePicture;
    void Browse();
    void DelPhoto();

    TvelForm *Fx = nullptr;
    TveldbGrid *G1 = nullptr;
    TveldbEdit *xTooth_id = nullptr;
    QLabel *imgTooth = nullptr;
    TvelSpeedButton *btnBrowse = nullptr;
    TvelSpeedButton *btnDelPhoto = nullptr;
    TveldbSpeedButton *btnAdd = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnClose = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void setupToolbar(class QHBoxLayout *bar);
    void setupGrid();
    void hookEvents();
    int tooth() const;
    bool editing() const;
    void startEditing();
    void beforePost();
    void afterPost();
    void beforeDelete();
    void afterDelete();
    void rowChanged();
    void checkUsage();
    void updateButtons();
    void showPicture();

    ClientDataSet m_db;
    DataSource m_ds;
    TeethListRules::PictureEdit m_picture;
    int m_postedTooth = 0;
    QString m_deletedPicture;
    bool m_inUse = false;
};

// "TeethList": without the Open right of Teeth_List "You do not have
// permission to do this task" and nothing opens; an open window is brought
// forward, else a new one opens.
void ShowTeethList();
