// The item picker of the analyses (SelectTestItem): the tests of a
// laboratory of a kind (as SelectLabTest lists them) beside the items of the
// chosen test, ordered by the name of the interface language. Typing in the
// name box keeps the items whose name begins with the text, compared as the
// database's collation compares; every character typed stands for itself.
// Ok (Enter or a double click on an item) answers the test and the item,
// Esc or Cancel 0 and 0.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QDialog>
#include <QList>

class QListWidget;
class TqalDBGrid;
class TvelBitBtn;
class TvelEdit;
class TvelForm;

class TSelectTestItemForm : public QDialog
{
public:
    TSelectTestItemForm(int lab, int kind, QWidget *parent = nullptr);
    ~TSelectTestItemForm() override;

    // Fills the tests and reads the first test's items; false when they
    // could not be read (the reason was shown).
    bool Load();
    // Reads the items of the current test.
    void LoadItems();
    // Keeps the items whose name begins with the name box's text.
    void Filter();
    int CurrentTest() const;
    // The current item's Item_ID; 0 for an empty list.
    int CurrentItem() const;
    ClientDataSet &Items() { return m_items; }

    TvelForm *Fx = nullptr;
    QListWidget *Tests = nullptr;
    TvelEdit *xName = nullptr;
    TqalDBGrid *G = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_lab, m_kind;
    QList<int> m_tests;
    ClientDataSet m_items;
    DataSource m_ds;
};

// Shows the picker; *test and *item get the choice, both 0 when cancelled
// (the item is 0 too when the test has none). Callers act only when both
// are above 0.
void SelectTestItem(int lab, int kind, int *test, int *item);
