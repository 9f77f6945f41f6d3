// The inputs the numbered report dialogs share: the date-range box, the date
// pair, the lookup box, the patient box and the patient-kind radios. Each is
// made by the dialog (TReportDialog's add... helpers) and read by its Ok flow.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"
#include "platform/base/Currency.h"
#include "toolkit/TvelEditButton.h"

#include <QObject>
#include <QWidget>
#include <functional>

class TvelRadioButton;

// The calendar a dialog's date buttons open: the picked Integer date of the
// working calendar, 0 when cancelled. Tests put their own in place.
using ReportDatePicker = std::function<int(int startDate)>;
ReportDatePicker &CurrentReportDatePicker();

// The date-range box (DateRange): one date or two separated by blanks,
// "dd/mm/yyyy", today's date of the working calendar at start. Its button
// picks a date: an empty box gets it, any other keeps its first date and
// gets the picked one after it.
class TReportDateRange : public TvelEditButton
{
    Q_OBJECT
public:
    explicit TReportDateRange(QWidget *parent = nullptr);
    void setToday();
    void ButtonClick() override;
    // The period of the text; a blank or malformed text shows the date
    // routines' message and aborts silently.
    ReportPeriod period() const;
};

// The date pair (DateFrom, DateTo): what each edit shows is the pair's date.
// A button stores the picked date and shows it; a date typed by hand is read
// when the edit is left, and one that is no date is refused with the
// dialog's date message (the edit keeps the typed text and the focus).
class TReportDatePair : public QObject
{
    Q_OBJECT
public:
    TReportDatePair(QWidget *parent, const QString &dateMessageE, const QString &dateMessageA);

    TvelEditButton *DateFrom;
    TvelEditButton *DateTo;

    void setDates(int first, int last);
    void setToday();
    int first() const { return m_first; }
    int last() const { return m_last; }
    // Reads both edits again; an unreadable one shows the date message,
    // focuses it and aborts silently; both empty show it without focus.
    ReportPeriod period();

private:
    void pick(TvelEditButton *edit, int &date);
    bool readEdit(TvelEditButton *edit, int &date, bool abort);
    int m_first = 0;
    int m_last = 0;
    QString m_messageE, m_messageA;
    bool m_refusing = false;
};

// The patient box: an edit whose button opens the patient picker and keeps
// the chosen patient's number; the edit shows the patient's name. Typing in
// the edit drops the number, so that a typed name takes over.
class TReportPatientBox : public TvelEditButton
{
    Q_OBJECT
public:
    explicit TReportPatientBox(QWidget *parent = nullptr);
    Currency patient() const { return m_patient; }
    void setPatient(Currency patient, const QString &name);
    void ButtonClick() override;

    // The name column shown for a picked patient; empty: Cust_name in a
    // right-to-left interface, Cust_name_e otherwise.
    QString nameField;

signals:
    // The kept number changed (0: none).
    void patientChanged(Currency patient);

private:
    Currency m_patient;
};

// The patient-kind radios: "Company and normal  patient" (checked at start),
// "Company patient", "Normal Patient".
class TReportPatientKind : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPatientKind(QWidget *parent = nullptr);
    PatientKind kind() const;
    void setKind(PatientKind kind);

    TvelRadioButton *rbAll;
    TvelRadioButton *rbCompany;
    TvelRadioButton *rbNormal;
};
