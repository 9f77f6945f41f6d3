// What the laboratory analysis (Lab_Analysis) and the culture-sensitivity
// analysis (Lab_Analysis_Sen) share: one analysis of a patient in a window of
// its own: the header (number, date, time, patient, the referring doctor, the
// pathologist and the laboratory, a comment, "This record is deleted." for a
// voided analysis) and a grid of result rows, one per catalogue item of the
// header's laboratory, picked with Space through the item picker. Test Copy
// adds the items of a test not in the analysis yet, Delete All removes every
// row, Delete voids the analysis, Refresh reads it again, Print prints it.
// Each user's column widths are kept (TSavingGridsForm).
//
// Every save goes to the server's diagnostics service: a new analysis takes
// the next number of both kinds inside its insert, and its rows are saved
// only under that number (Test Copy on a new analysis saves it first, with
// its checks). A refusal shows why and leaves what was typed. A voided
// analysis refuses every change. Closing an analysis that has no rows removes
// it when no later analysis exists, as the server finds it at that moment.
// The catalogue's names come with the rows, so painting asks nothing of the
// server.
#pragma once

#include "client/core/SavingGrids_Form.h"
#include "client/diagnostics/FormHelpers.h"
#include "domain/diagnostics/AnalysisChecks.h"
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "toolkit/core/TxBiStrings.h"

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class TDbMemo;
class TqalDBGrid;
class TvelForm;
class TvelLabel;
class TveldbEdit;
class TveldbFixedDropList;
class TveldbSpeedButton;
class TvelSpeedButton;

class TAnalysisForm : public TSavingGridsForm
{
public:
    ~TAnalysisForm() override;

    // Fills the lists, reads the analysis and its rows, restores the user's
    // column widths and, for analysis 0, starts a new one for the patient;
    // false when the window must not open (a failure was shown as
    // "<form>: <reason>").
    bool Open();

    diagnostics::AnalysisType Type() const { return m_type; }
    QString ScreenKey() const { return diagnostics::AnalysisScreenKey(m_type); }
    ClientDataSet &Header() { return m_header; }
    ClientDataSet &Rows() { return m_rows; }
    // The analysis's number, 0 while it is new.
    int AnalysisNumber() const;
    bool Voided() const;

    // The toolbar's actions.
    void TestCopy();
    void DeleteAll();
    void Delete();
    void Refresh();
    virtual void Print() = 0;
    // Space in a picking column: the item picker for the header's laboratory.
    void PickItem();

    // The form's numbered messages.
    enum Message {
        MsgVoided = 5,
        MsgNoDeleteRight = 11,
        MsgDeleteAll = 12,
        MsgDeletedStatus = 14,
        MsgTestWithoutItems = 15,
        MsgHowToAdd = 16,
    };
    static const TxBiStrings &Strings();

    TvelForm *Fx = nullptr;
    // How rows are added, under the grid.
    TvelLabel *lbHowToAdd = nullptr;
    TveldbEdit *xTrans_ID = nullptr;
    TveldbEdit *xAnalysis_Date = nullptr;
    TveldbEdit *xTimeStr = nullptr;
    TveldbEdit *xCustName = nullptr;
    TveldbFixedDropList *cbRefDoctor = nullptr;
    TveldbFixedDropList *cbPathologist = nullptr;
    TveldbFixedDropList *cbLab = nullptr;
    TDbMemo *xRep_Comment = nullptr;
    TvelLabel *lbDeletedStatus = nullptr;
    TqalDBGrid *G = nullptr;
    TveldbSpeedButton *btnSave = nullptr, *btnCancel = nullptr, *btnDelete = nullptr, *btnRefresh = nullptr,
                      *btnPrint = nullptr, *btnTestCopy = nullptr, *btnDeleteAll = nullptr;
    TveldbSpeedButton *btnRowSave = nullptr, *btnRowCancel = nullptr, *btnRowDelete = nullptr;
    TvelSpeedButton *btnClose = nullptr;

protected:
    TAnalysisForm(diagnostics::AnalysisType type, int number, Currency patient, const QString &objectName,
                  const QString &caption_e, const QString &caption_a, QWidget *parent);

    DataSource &headerSource() { return m_headerSource; }
    DataSource &rowSource() { return m_rowSource; }
    QHBoxLayout *toolbar() const { return m_toolbar; }
    // Where the form puts what it shows below the grid.
    QVBoxLayout *below() const { return m_below; }
    // Adds a grid column.
    void addColumn(const QString &fieldE, const QString &fieldA, const QString &english, const QString &arabic,
                   int width, bool readOnly);
    // Whether Space in the grid's column opens the item picker.
    virtual bool picksIn(const QString &field) const = 0;
    // Adds the form's calculated row fields before the rows open.
    virtual void addRowFields() {}
    // After a row was picked or Test Copy ended: the result is typed next.
    virtual void focusResultEditor() {}
    // After a row was saved, or the current row changed.
    virtual void rowSaved() {}
    virtual void currentRowChanged() {}
    // Test Copy is running: the form keeps its editors as they are.
    bool copying() const { return m_copying; }
    // Reads the rows again, returning to the test and item when they are there.
    void reloadRows(int test = 0, int item = 0);
    // The refusals of the header checks focus these on the culture-sensitivity form.
    virtual bool focusRefusedList() const { return false; }

private:
    void buildToolbar(QVBoxLayout *layout);
    void buildHeader(QVBoxLayout *layout);
    void buildGrid(QVBoxLayout *layout);
    void hookHeader();
    void hookRows();
    void openHeader(int number);
    void newHeader();
    void headerBeforeEdit();
    void headerBeforePost();
    void rowBeforePost();
    void refuseOnVoided() const;
    // Posts a header being edited or a new one: its checks and its save.
    void saveHeader();
    void calcHeader();
    void showDeletedStatus();
    void closeRule();
    // The rows of one catalogue test, as Test Copy adds them.
    void addTestItems(int test);
    void setRowNames();

    diagnostics::AnalysisType m_type;
    int m_number;
    Currency m_patient;
    ClientDataSet m_header, m_rows;
    DataSource m_headerSource, m_rowSource;
    QHBoxLayout *m_toolbar = nullptr;
    QVBoxLayout *m_below = nullptr;
    bool m_copying = false;
    bool m_rowFieldsAdded = false;
    PatientNameCache m_names;
};

// The open procedures' steps: without the Open right of the form's key "You
// do not have permission to do this task"; a patient of 0 is asked for (a
// pick that ends without one opens nothing); then `make` builds a new window.
void ShowAnalysisForm(diagnostics::AnalysisType type, Currency patient,
                      const std::function<TAnalysisForm *(Currency patient)> &make);
