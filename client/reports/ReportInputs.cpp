// The inputs the numbered report dialogs share.
#include "client/reports/ReportInputs.h"

#include "client/core/CommonClient.h"
#include "client/core/DatePickers.h"
#include "client/patients/Cust_Select.h"
#include "client/reports/ReportDialogRules.h"
#include "client/reports/ReportFilter.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QVBoxLayout>

namespace {

// Turns what the user types or picks in a report dialog into a period, a patient number or a
// patient kind. The date-range box stores no date and parses its text whenever the period is asked
// for, while the date pair keeps two integers beside its edits and refreshes them when an edit is
// left and again when the period is read. Both take picked dates through one replaceable picker.
// The calendar settings are read from SetupData at each use, so a changed setting takes effect on
// the next call.
WorkingCalendar workingCalendar()
{
    return {SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM};
}

int today()
{
    return TodayIntDate(workingCalendar());
}

} // namespace

// Returns a reference to one shared function, so assigning to it changes the calendar behind the
// date buttons of both date inputs until the former function is put back.
ReportDatePicker &CurrentReportDatePicker()
{
    static ReportDatePicker picker = [](int startDate) {
        return startDate > 0 ? PickDateFrom(SetupData.UseHijri, startDate) : PickDateToday(SetupData.UseHijri);
    };
    return picker;
}

// ---------------------------------------------------------------------------

TReportDateRange::TReportDateRange(QWidget *parent) : TvelEditButton(parent)
{
    setObjectName(QStringLiteral("DateRange"));
    setDateBox(true);
    setToday();
}

void TReportDateRange::setToday()
{
    setText(IntDateToSlashText(today()));
}

void TReportDateRange::ButtonClick()
{
    // The start date 0 makes the default picker open through PickDateToday rather than at a given
    // date.
    const int picked = CurrentReportDatePicker()(0);
    if (picked != 0)
        setText(ReportDialogRules::DateRangeAfterPick(text(), picked));
    // Focus comes back to the box after a cancelled pick as well.
    setFocus();
}

ReportPeriod TReportDateRange::period() const
{
    const DateRange range = ParseDateRangeOrAbort(text());
    return {range.from, range.to};
}

// ---------------------------------------------------------------------------

namespace {

// An edit of the date pair whose button stores the picked date.
class DatePairEdit : public TvelEditButton
{
public:
    DatePairEdit(QWidget *parent, const QString &name, std::function<void()> onButton)
        : TvelEditButton(parent), m_onButton(std::move(onButton))
    {
        setObjectName(name);
        setDateBox(true);
    }
    void ButtonClick() override { m_onButton(); }

private:
    std::function<void()> m_onButton;
};

} // namespace

TReportDatePair::TReportDatePair(QWidget *parent, const QString &dateMessageE, const QString &dateMessageA)
    : QObject(parent), m_messageE(dateMessageE), m_messageA(dateMessageA)
{
    // The lambda reads DateFrom when the button is clicked, not when it is created, so naming the
    // member during its own assignment is fine.
    DateFrom = new DatePairEdit(parent, QStringLiteral("DateFrom"), [this] { pick(DateFrom, m_first); });
    DateTo = new DatePairEdit(parent, QStringLiteral("DateTo"), [this] { pick(DateTo, m_last); });
    // Each pass pairs an edit with the address of its stored date. The handler copies both
    // pointers because it outlives the loop variables.
    for (auto [edit, date] : {std::pair{DateFrom, &m_first}, std::pair{DateTo, &m_last}}) {
        connect(edit, &TvelEdit::Exit, this, [this, edit = edit, date = date] {
            // While a refusal message is open the edit can lose focus and signal Exit again;
            // skipping that signal keeps a second message from opening over the first.
            if (!m_refusing)
                readEdit(edit, *date, false);
        });
    }
}

// A date of 0 or less is stored as given and shown as an empty edit: 20240305 and 0 show
// "05/03/2024" and nothing.
void TReportDatePair::setDates(int first, int last)
{
    m_first = first;
    m_last = last;
    DateFrom->setText(first > 0 ? IntDateToSlashText(first) : QString());
    DateTo->setText(last > 0 ? IntDateToSlashText(last) : QString());
}

void TReportDatePair::setToday()
{
    setDates(today(), today());
}

// The reference is to m_first or m_last, so the stored date is current at once, without waiting
// for the edit to be left.
void TReportDatePair::pick(TvelEditButton *edit, int &date)
{
    const int picked = CurrentReportDatePicker()(0);
    if (picked != 0) {
        date = picked;
        edit->setText(IntDateToSlashText(picked));
    }
    edit->setFocus();
}

// Stores the date only when the text can be read; an empty edit stores 0, and a refused text
// leaves the former date in place. The Exit handler passes false for abort and just gets the
// message, while period() passes true so that the exception stops its caller.
bool TReportDatePair::readEdit(TvelEditButton *edit, int &date, bool abort)
{
    const std::optional<int> typed = ReportDialogRules::TypedDate(edit->text());
    if (typed) {
        date = *typed;
        return true;
    }
    m_refusing = true;
    // LangText takes the Arabic text first, the reverse of the constructor's parameter order.
    const QString message = Vel::LangText(m_messageA, m_messageE);
    ShowError(message, edit);
    // Cleared before the throw, since otherwise later Exit signals would be ignored.
    m_refusing = false;
    if (abort)
        throw SilentAbort();
    return false;
}

ReportPeriod TReportDatePair::period()
{
    // Reading again matters because a refused edit still has its older date stored. The first edit
    // is read before the second, so when both are bad only the first one's message appears.
    readEdit(DateFrom, m_first, true);
    readEdit(DateTo, m_last, true);
    // One empty side is accepted and returned as 0, which the date conditions treat as open.
    if (m_first == 0 && m_last == 0)
        ShowErrorAbort(Vel::LangText(m_messageA, m_messageE));
    return {m_first, m_last};
}

// ---------------------------------------------------------------------------

TReportPatientBox::TReportPatientBox(QWidget *parent) : TvelEditButton(parent)
{
    setObjectName(QStringLiteral("PatientBox"));
    // QLineEdit emits textEdited for the user's typing but not for setText, so setPatient can
    // write the name without losing the number. Only the first change after a choice emits
    // patientChanged, as the number is zero from then on.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_patient.isZero())
            return;
        m_patient = Currency();
        emit patientChanged(m_patient);
    });
}

void TReportPatientBox::setPatient(Currency patient, const QString &name)
{
    // Name and number are both in place before the signal, so a receiver can read either. The
    // signal goes out even when the number is the same as before.
    setText(name);
    m_patient = patient;
    emit patientChanged(m_patient);
}

void TReportPatientBox::ButtonClick()
{
    const Currency chosen = SelectPatient();
    // A zero choice leaves the former patient and text untouched.
    if (chosen.isZero())
        return;
    const QString field = !nameField.isEmpty()    ? nameField
                          : Vel::AppRightToLeft() ? QStringLiteral("Cust_name")
                                                  : QStringLiteral("Cust_name_e");
    const QString name =
        RemoteDLookup(QStringLiteral("Customers"), field, KeyCriteria(QStringLiteral("Cust_id"), chosen.units()))
            .toString();
    setPatient(chosen, name);
}

// ---------------------------------------------------------------------------

TReportPatientKind::TReportPatientKind(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PatientKind"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rbAll = Captioned<TvelRadioButton>(this, QStringLiteral("rbAll"), QStringLiteral("Company and normal  patient"),
                                       QStringLiteral("مرضى الشركات والمرضى العاديين"));
    rbCompany = Captioned<TvelRadioButton>(this, QStringLiteral("rbCompany"), QStringLiteral("Company patient"),
                                           QStringLiteral("مرضى الشركات"));
    rbNormal = Captioned<TvelRadioButton>(this, QStringLiteral("rbNormal"), QStringLiteral("Normal Patient"),
                                          QStringLiteral("المرضى العاديين"));
    for (TvelRadioButton *rb : {rbAll, rbCompany, rbNormal})
        layout->addWidget(rb);
    rbAll->setChecked(true);
}

PatientKind TReportPatientKind::kind() const
{
    if (rbCompany->isChecked())
        return PatientKind::Company;
    if (rbNormal->isChecked())
        return PatientKind::Normal;
    // Also the answer when no button is checked, so the fallback is no restriction by kind.
    return PatientKind::All;
}

void TReportPatientKind::setKind(PatientKind kind)
{
    (kind == PatientKind::Company ? rbCompany : kind == PatientKind::Normal ? rbNormal : rbAll)->setChecked(true);
}
