// The laboratory catalogue (screen key Labs_Tests_items_Details): the
// laboratories one at a time in edit boxes with first, previous, next and
// last, the tests of the current laboratory in one grid and the items of
// the current test in another, each level with its own add, delete, save and
// cancel; Copy takes the items of another test of the laboratory, Delete All
// removes the current test's items. The item grid shows Normal and Test Type
// for an ordinary test and Senstivity for a culture-sensitivity test.
//
// Every save and delete goes to the server's diagnostics service, which
// checks it against the database and numbers a new row inside its insert
// (a row typed as 0 takes the next number); a refusal shows its message and
// leaves the row being edited. The Arabic name of a laboratory, test or item
// is always its English one. Opening checks no right; adding, editing and
// deleting check the screen key's.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>

class QVBoxLayout;
class TDbMemo;
class TqalDBGrid;
class TvelForm;
class TveldbEdit;
class TveldbSpeedButton;
class TvelSpeedButton;

class TLabsTestsitemsDetails : public QWidget
{
public:
    explicit TLabsTestsitemsDetails(QWidget *parent = nullptr);
    ~TLabsTestsitemsDetails() override;

    // Opens the laboratories (the first one's tests and items follow); false
    // when they could not be read (shown as "<form>: <reason>").
    bool Open();

    ClientDataSet &Labs() { return m_labs; }
    ClientDataSet &Tests() { return m_tests; }
    ClientDataSet &Items() { return m_items; }
    ClientDataSet &ItemTypes() { return m_types; }

    // Copies the items of another test of the laboratory into the current
    // test; the number copied.
    int CopyItems();
    // Deletes every item of the current test, after the question.
    void DeleteAllItems();

    TvelForm *Fx = nullptr;
    TveldbEdit *xLab_Id = nullptr;
    TveldbEdit *xLabNameE = nullptr;
    TDbMemo *xRemarks = nullptr;
    TveldbSpeedButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    TveldbSpeedButton *btnLabAdd = nullptr, *btnLabDelete = nullptr, *btnLabSave = nullptr, *btnLabCancel = nullptr;
    TqalDBGrid *GTests = nullptr;
    TveldbSpeedButton *btnTestAdd = nullptr, *btnTestDelete = nullptr, *btnTestSave = nullptr, *btnTestCancel = nullptr;
    TqalDBGrid *GItems = nullptr;
    TveldbSpeedButton *btnItemAdd = nullptr, *btnItemDelete = nullptr, *btnItemSave = nullptr, *btnItemCancel = nullptr;
    TveldbSpeedButton *btnCopy = nullptr, *btnDeleteAll = nullptr;

    // The form's numbered messages.
    enum Message { MsgNoAddRight = 1, MsgNoEditRight, MsgNoDeleteRight, MsgDeleteAll, MsgCopying };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLabPanel(QVBoxLayout *layout);
    void buildTests(QVBoxLayout *layout);
    void buildItems(QVBoxLayout *layout);
    TveldbSpeedButton *button(QWidget *bar, DataSource &source, const char *name, const char *english,
                              const char *arabic);
    void hookLabs();
    void hookTests();
    void hookItems();
    void loadTests();
    void loadItems();
    void layoutItemColumns();
    // The Space key on a check-mark column turns the flag over.
    void flipOnSpace(TqalDBGrid *grid, ClientDataSet &dataSet, const QString &field);
    void requireRight(const QString &action, Message refusal) const;
    int currentLab() const;
    int currentTest() const;
    bool currentTestIsCulture() const;

    ClientDataSet m_labs, m_tests, m_items, m_types;
    DataSource m_labSource, m_testSource, m_itemSource;
};

// Brings the open catalogue to the front, or opens it.
void ShowLabsTestsItemsDetails();
