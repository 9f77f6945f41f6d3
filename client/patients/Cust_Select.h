// The patient picker: every screen that needs a patient asks it. It lists
// the active patients by name and searches them by name and family, phone,
// file number and class; New registers a patient through the new-patient
// form and returns him. Select (Enter) or a double-click returns the current
// row's patient, Close (Esc) returns 0. Inactive patients are never listed.
#pragma once

#include "platform/base/Currency.h"

#include <QDialog>
#include <memory>

class ClientDataSet;
class DataSource;
class TqalDBGrid;
class TqalLookupCombo;
class TvelEdit;
class TvelForm;
class TvelSpeedButton;

class TCustSelectForm : public QDialog
{
public:
    explicit TCustSelectForm(QWidget *parent = nullptr);
    ~TCustSelectForm() override;

    // Fills the class list (it starts on its first class) and lists the
    // active patients by name.
    void Load();
    ClientDataSet &db() const { return *m_db; }
    // The chosen patient, 0 while none was.
    Currency Result() const { return m_result; }

    void Find();
    void Clear();
    void NewPatient();
    void Select();

    TvelForm *Fx = nullptr;
    TvelEdit *xName = nullptr;
    TvelEdit *xFamily = nullptr;
    TvelEdit *xPhone = nullptr;
    TvelEdit *xFileNo = nullptr;
    TqalLookupCombo *cbClass = nullptr;
    TvelSpeedButton *btnFind = nullptr;
    TvelSpeedButton *btnClear = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    TvelSpeedButton *btnNew = nullptr;
    TvelSpeedButton *btnSelect = nullptr;
    TqalDBGrid *G = nullptr;

private:
    void buildSearch(class QGridLayout *grid);
    void buildToolbar(class QBoxLayout *layout);
    void buildGrid();
    void open(const QString &sql);

    std::unique_ptr<ClientDataSet> m_db;
    std::unique_ptr<DataSource> m_source;
    Currency m_result;
};

// Shows the picker modally; the chosen patient's Cust_id, 0 when none. A
// file number given (typed where a patient is asked for) is searched at once
// and stays in the file number box for the rest of the number.
Currency SelectPatient(const QString &fileNumber = QString());
