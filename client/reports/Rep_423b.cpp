// Report 423b, the reservations.
#include "client/reports/Rep_423b.h"

#include "client/reports/ReportDialogRules.h"
#include "common/ClientDates.h"
#include "toolkit/Captioned.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/VelDialogs.h"

#include <QKeyEvent>

namespace {

// Runs the dialog that lists reservations by any mix of dates, times, patient and doctor. The
// constructor builds the inputs, with a key filter on the time edits; on printing, buildSql calls
// readInputs, which turns the typed texts into optional values, and Rep423b::Filter makes
// conditions of them. Bad dates and times are therefore refused while the query is being built,
// with the messages numbered here.
ReportDialogSetup setup423b()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("423b");
    s.captionA = QStringLiteral("الحجوزات اليومية");
    s.size = QSize(440, 300);
    s.messages = TxBiStrings{{1, QStringLiteral("من فضلك حدد معياراً واحداً على الأقل."),
                              QStringLiteral("Please specify at least one criteria.")},
                             {2, QStringLiteral("التاريخ غير صحيح."), QStringLiteral("Incorrect date.")},
                             {3, QStringLiteral("الوقت غير صحيح."), QStringLiteral("Incorrect time.")}};
    return s;
}

// The keys of a time edit: digits, one ":" ("." typed becomes ":"); every
// other character, backspace included, is dropped. Keys without a
// character (arrows, Delete) work as in any edit.
class TimeKeys : public QObject
{
public:
    // The edit is the parent, so the filter is deleted together with the edit it watches.
    explicit TimeKeys(TvelEdit *edit) : QObject(edit), m_edit(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Must come before the next test: the character of Backspace is not printable, so that
        // test would let it through to the edit.
        if (key->key() == Qt::Key_Backspace)
            return true;
        // Keys such as Tab, Enter and Ctrl+C have no printable character and go on to the edit.
        if (key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        // TimeKey decides from the current text and the new character what to insert, if anything.
        // The key counts as handled either way, so the edit does not insert the raw character too.
        const std::optional<QChar> put = Rep423b::TimeKey(m_edit->text(), key->text().at(0));
        if (put)
            m_edit->insert(QString(*put));
        return true;
    }

private:
    TvelEdit *m_edit;
};

} // namespace

TRep423b::TRep423b(QWidget *parent) : TReportDialog(setup423b(), parent)
{
    DateFrom = addDateEdit(QStringLiteral("DateFrom"), QStringLiteral("From date"), QStringLiteral("من تاريخ"));
    DateTo = addDateEdit(QStringLiteral("DateTo"), QStringLiteral("To date"), QStringLiteral("إلى تاريخ"));
    TimeFrom = addTimeEdit(QStringLiteral("TimeFrom"), QStringLiteral("From time"), QStringLiteral("من الساعة"));
    TimeTo = addTimeEdit(QStringLiteral("TimeTo"), QStringLiteral("To time"), QStringLiteral("إلى الساعة"));
    PatientBox = addPatientBox(QStringLiteral("Patient"), QStringLiteral("المريض"));
    PatientBox->setReadOnly(true); // only the picker fills it
    Doctor_id = addDoctorList();
    // Leads the focus to the patient box, although it cannot be typed in.
    focusOnOkPress(PatientBox);
}

// Adds a date edit whose button opens the date picker. The date may also be typed, which is why
// readInputs parses the text.
TvelEditButton *TRep423b::addDateEdit(const QString &name, const QString &captionE, const QString &captionA)
{
    auto *edit = new TvelEditButton(this);
    edit->setObjectName(name);
    connect(edit, &TvelEditButton::OnButtonClick, this, [edit] {
        // A result of 0 means that no date was picked, and the text already in the edit is kept.
        const int picked = CurrentReportDatePicker()(0);
        if (picked != 0)
            edit->setText(IntDateToSlashText(picked));
        edit->setFocus();
    });
    addRow(Captioned<TvelLabel>(this, captionE, captionA), edit);
    return edit;
}

TvelEdit *TRep423b::addTimeEdit(const QString &name, const QString &captionE, const QString &captionA)
{
    auto *edit = new TvelEdit(this);
    edit->setObjectName(name);
    // No pointer is kept, because the edit owns the filter.
    new TimeKeys(edit);
    addRow(Captioned<TvelLabel>(this, captionE, captionA), edit);
    return edit;
}

// Collects the criteria, leaving a date or time without a value when its edit gives none. The
// edits are read from top to bottom, so the first bad one is reported and gets the focus.
Rep423b::Inputs TRep423b::readInputs()
{
    Rep423b::Inputs in;
    const auto date = [this](TvelEditButton *edit) -> std::optional<int> {
        // No value means that the text is not a date, and 0 means that no date was given. Only the
        // first is an error; 0 is turned into no value, so it sets no limit.
        const std::optional<int> typed = ReportDialogRules::TypedDate(edit->text());
        if (!typed)
            ShowErrorAbort(message(2), edit);
        return typed && *typed != 0 ? typed : std::nullopt;
    };
    const auto time = [this](TvelEdit *edit) {
        // The signs differ from those of a date: a negative number marks a text that is not a
        // time, and no value is accepted as no limit. A result of 0 is kept as a time.
        const std::optional<int> typed = Rep423b::TypedTime(edit->text());
        if (typed && *typed < 0)
            ShowErrorAbort(message(3), edit);
        return typed;
    };
    in.firstDate = date(DateFrom);
    in.lastDate = date(DateTo);
    in.firstTime = time(TimeFrom);
    in.lastTime = time(TimeTo);
    in.doctorCode = Doctor_id->Data();
    in.patient = PatientBox->patient();
    return in;
}

// The period passed in is ignored, as this dialog has date edits of its own.
QString TRep423b::buildSql(const ReportPeriod &)
{
    const QString filter = Rep423b::Filter(readInputs());
    // An empty filter means that no criterion was given. It is refused here, so Sql is not asked
    // for a query without conditions.
    if (filter.isEmpty())
        ShowErrorAbort(message(1), DateFrom);
    return Rep423b::Sql(filter);
}

void PrintRep423b(TvelTabSheet *page)
{
    OpenReportDialog<TRep423b>(page, QStringLiteral("Rep_423b"));
}
