// The test picker of the laboratory screens (SelectLabTest): a modal list of
// a laboratory's tests of a kind (1 culture-sensitivity, 0 ordinary, -1
// all), each row the test's number, ": " and its English name in both
// languages. Enter or a double click chooses the row, Esc cancels.
#pragma once

#include <QDialog>
#include <QList>

class QListWidget;
class TvelBitBtn;
class TvelForm;

class TSelectLabTestForm : public QDialog
{
public:
    TSelectLabTestForm(int lab, int kind, QWidget *parent = nullptr);

    // Fills the list; false when it could not be read (the reason was shown).
    bool Load();
    // The chosen row's Test_ID; 0 when none is current.
    int SelectedTest() const;

    TvelForm *Fx = nullptr;
    QListWidget *List = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

private:
    int m_lab, m_kind;
    QList<int> m_tests;
};

// Fills the list with the laboratory's tests of the kind, each row the
// test's number, ": " and its English name, and `tests` with their numbers
// in the same order; false (the reason was shown) when they could not be read.
bool FillLabTests(QListWidget &list, QList<int> &tests, int lab, int kind);

// The chosen test; 0 when cancelled, and at once, without a window, for
// laboratory 0.
int SelectLabTest(int lab, int kind);
