// The doctors screen: the doctors (names, nationality, qualification,
// licence, days of free re-examination, active, taking reservations) on the
// page "Doctor details", and per doctor and day of the week his duty periods
// (clinic, start and end, visit duration) on the page "Duty times", with the
// copies of a day to the other days ("Repeat"), of a doctor's duty to other
// doctors ("Copy to Doc") and the deletion of his whole duty ("Delete all
// days").
//
// Rights are those of screen key List_Doctors: Add, Edit and Delete for the
// doctors and their duty rows alike, Edit for Repeat and Copy to Doc, Delete
// for Delete all days. A doctor a voucher or an invoice names keeps his
// number and names and cannot be deleted. A doctor is saved, renumbered
// (with his duty) and deleted (with his duty) by one server transaction;
// the duty operations and a holiday (the day keeps its holiday row alone)
// are one transaction each, after which the day's duty is read again. A
// refusal shows "Error: " and the server's reason and changes nothing.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QString>
#include <QWidget>
#include <functional>

class QButtonGroup;
class TqalDBGrid;
class TvelForm;
class TvelPageControl;
class TvelSpeedButton;
class TvelTabSheet;
class TveldbCheckBox;
class TveldbEdit;
class TveldbFixedDropList;
class TveldbSpeedButton;

class TListDoctors : public QWidget
{
public:
    explicit TListDoctors(QWidget *parent = nullptr);
    ~TListDoctors() override;

    // Without the Open right of List_Doctors: false, and the screen must not
    // open. Otherwise fills the drop lists, reads the doctors, shows the
    // details page and Saturday's duty of the first doctor, and starts a new
    // doctor when there is none.
    bool OpenScreen();

    ClientDataSet &Doctors() { return m_doctors; }
    ClientDataSet &Duty() { return m_duty; }
    // The day shown on the duty page, 1 Saturday to 7 Friday.
    int CurrentDay() const { return m_day; }
    // Whether vouchers or invoices name the current doctor, as last decided.
    bool DoctorIsUsed() const { return m_used; }

    // Saves a pending duty edit, then shows the doctor's duty of the day.
    void ChooseDay(int day);
    void Repeat();
    void DeleteAllDays();
    void CopyToDoc();

    // The doctors picker; tests put their own in its place.
    std::function<bool(QString &ids)> PickDoctors;

    TvelForm *Fx = nullptr;
    TqalDBGrid *GNames = nullptr;
    TvelPageControl *Pages = nullptr;
    TvelTabSheet *tsDetails = nullptr;
    TvelTabSheet *tsDuty = nullptr;
    TveldbEdit *xDoctor_id = nullptr;
    TveldbEdit *xName_a = nullptr;
    TveldbEdit *xName_e = nullptr;
    TveldbEdit *xLicense_id = nullptr;
    TveldbEdit *xReturn_days = nullptr;
    TveldbFixedDropList *xNational_id = nullptr;
    TveldbFixedDropList *xType_id = nullptr;
    TveldbCheckBox *xIs_active = nullptr;
    TveldbCheckBox *xHas_res = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TveldbSpeedButton *btnAdd = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnClose = nullptr;
    TvelSpeedButton *btnDays[7] = {};
    TveldbCheckBox *xIsHoliday = nullptr;
    TqalDBGrid *GDuty = nullptr;
    TveldbSpeedButton *btnDutySave = nullptr;
    TveldbSpeedButton *btnDutyCancel = nullptr;
    TveldbSpeedButton *btnDutyAdd = nullptr;
    TveldbSpeedButton *btnDutyDelete = nullptr;
    TveldbSpeedButton *btnDutyClose = nullptr;
    TveldbSpeedButton *btnCopyToDoc = nullptr;
    TveldbSpeedButton *btnRepeat = nullptr;
    TveldbSpeedButton *btnDeleteAllDays = nullptr;

private:
    QWidget *setupDetailsPage();
    QWidget *setupDutyPage();
    void setupNamesGrid();
    void setupDutyGrid();
    void hookDoctorEvents();
    void hookDutyEvents();

    void requireRight(const QString &action) const;
    // Decides whether the current doctor is used and sets the number and
    // name edits and the Delete button by it.
    void decideEditable();
    void updateDeleteButton();
    int currentDoctor() const;
    void loadDuty();
    void loadClinics();
    void beforeDoctorPost();
    void beforeDoctorDelete();
    void beforeDutyPost();
    // Runs a server operation; a refusal that is one of the screen's messages
    // shows it (focus on `focus`), another "Error: " and its reason.
    bool serverStep(const std::function<void()> &step, QWidget *focus = nullptr);

    ClientDataSet m_doctors, m_duty, m_clinics;
    DataSource m_doctorsSource, m_dutySource;
    QButtonGroup *m_dayButtons = nullptr;
    int m_day = 1;
    bool m_used = false;
    bool m_holidaySaved = false;
    bool m_loading = false;
};

// Opens the doctors screen once; it does not open without its Open right.
void ShowListDoctors();
