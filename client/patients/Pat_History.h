// The patient history file: one patient's dated medical history records
// (four check lists, the 47 boxes of the mental status examination, the
// dates of the last examinations and five texts), with his invoices and
// their lines and his laboratory, X-ray and ultrasound records on two
// further pages. A record is saved as a whole through the server's one
// SaveMedHistory call; a refused save leaves it being edited as typed. The
// Patient button switches every page to another patient. Each call opens a
// new window.
#pragma once

#include "domain/patients/MedHistory.h"
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>
#include <array>
#include <map>

class QCheckBox;
class QListWidget;
class TqalDBGrid;
class TvelEdit;
class TvelForm;
class TvelLabel;
class TvelPageControl;
class TvelSpeedButton;
class TvelTabSheet;

class TPatHistory : public QWidget
{
public:
    explicit TPatHistory(QWidget *parent = nullptr);
    ~TPatHistory() override;

    // Loads the patient's records (the last one shown), invoices and
    // diagnostics; false when the patient is 0 or his records cannot be read.
    bool OpenFor(qint64 custId);
    // The Patient button after its pick: another patient reloads every page,
    // the same one or 0 changes nothing.
    void SwitchPatient(qint64 custId);
    qint64 CustId() const { return m_custId; }

    void Add();
    // Saves the record being edited in one server call; a refusal is shown and
    // the record stays in edit as typed.
    void Save();
    void Cancel();
    void First();
    void Prior();
    void Next();
    void Last();
    void Print();
    void Design();
    bool Editing() const { return m_editing; }

    // What a click on item `item` of check list `list` does: starts the edit
    // and toggles the item.
    void ClickListItem(int list, int item);
    bool ListItemTicked(int list, int item) const;
    // The mental status check box of number `box` (1 to 47).
    QCheckBox *MentalBox(int box) const;
    // The date box of the record date (0), the last eye exam (1), chest x-ray
    // (2) and bone density test (3) takes the picked date.
    void SetPickedDate(int which, int date);

    ClientDataSet &records() { return m_records; }
    ClientDataSet &invoices() { return m_invoices; }
    ClientDataSet &lines() { return m_lines; }
    ClientDataSet &diagnostics() { return m_diagnostics; }

    TvelForm *Fx = nullptr;
    TvelLabel *lbPatient = nullptr, *lbCounter = nullptr;
    TvelPageControl *Pages = nullptr;
    TvelTabSheet *tsRecord = nullptr, *tsInvoices = nullptr, *tsDiagnostics = nullptr;
    TvelEdit *edTheDate = nullptr, *edDiagnose = nullptr, *edCT = nullptr, *edCDT = nullptr, *edMDT = nullptr,
             *edRemarks = nullptr, *edEyeExam = nullptr, *edXray = nullptr, *edBoneDensity = nullptr;
    std::array<QListWidget *, 4> lists{};
    TqalDBGrid *gInvoices = nullptr, *gLines = nullptr, *gDiagnostics = nullptr;
    TvelSpeedButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr, *btnAdd = nullptr,
                    *btnSave = nullptr, *btnCancel = nullptr, *btnPatient = nullptr, *btnPrint = nullptr,
                    *btnDesign = nullptr, *btnClose = nullptr;

private:
    QWidget *buildRecordPage();
    void buildInvoicesPage();
    void buildDiagnosticsPage();
    void loadRecords();
    void loadPages();
    void showRecord();
    void startEdit();
    patients::MedHistoryRecord collect() const;
    void pickDate(int which);
    void printOrDesign(bool design);

    qint64 m_custId = 0;
    bool m_editing = false;
    bool m_loading = false;
    patients::MedHistoryRecord m_edit; // the record's values no control shows (number, dates)
    std::map<int, QCheckBox *> m_mental;
    ClientDataSet m_records, m_invoices, m_lines, m_diagnostics;
    DataSource m_invoiceSource, m_lineSource, m_diagnosticSource;
    QObject *m_pending = nullptr;
};

// Refused without the Open right of Pat_History; otherwise asks for the
// patient and opens a window for him (none when the pick is cancelled).
void ShowPatHistory();
// The same for a given patient.
void ShowPatHistoryFor(Currency custId);
