// Report 456, the periodic procedures of patients.
#include "client/reports/Rep_456.h"

#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "domain/dates/RealDays.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QHBoxLayout>

namespace {

// Runs a report with two layouts and supplies the shared texts of session rows. The controls are
// gathered into Rep456::Inputs, from which buildSql picks a layout with its SQL and setVariables
// decides whether the template gets its dates. AddSessionTexts takes the dataset's OnCalcFields
// handler for itself, so a list's own values go through its callback.
ReportDialogSetup setup456()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("456");
    s.captionA = QStringLiteral("تقرير جلسات مريض");
    s.size = QSize(440, 330);
    s.messages = TxBiStrings{ReportMessages::DateRange(1),
                             {2, QStringLiteral("رقم الفاتورة يجب أن يكون عدداً صحيحاً."),
                              QStringLiteral("The bill number must be a whole number.")}};
    return s;
}

// Read from SetupData on each call and not kept, so a row is formatted with the settings in force
// when it is calculated.
WorkingCalendar workingCalendar()
{
    return {SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM};
}

// The field's text through `text` when the row has it and it is not Null.
QString textOf(const ClientDataSet &set, const char *name, const std::function<QString(int)> &text)
{
    const Field *field = set.FindField(QString::fromLatin1(name));
    return field && !field->IsNull() ? text(field->AsInteger()) : QString();
}

// A field the dataset lacks is passed over silently, so a wrong name shows up as an empty column
// and not as an error.
void setText(ClientDataSet &set, const char *name, const QString &text)
{
    if (Field *field = set.FindField(QString::fromLatin1(name)))
        field->SetAsString(text);
}

} // namespace

// Adds the calculated fields and one handler that fills them row by row. The rows must carry
// IsCompleted and, where Status has a value, also ProcDate and BillAdjust, because these are read
// without testing that they exist; the columns read through textOf may be absent. Assigning
// OnCalcFields replaces an earlier handler.
void AddSessionTexts(ClientDataSet &set, PatientReportTexts::SessionList list,
                     std::function<void(ClientDataSet &)> more)
{
    for (const char *name : {"StatusName", "StatusIsCompName", "ProcTimeStr", "ProcActTimeStr", "BillTimeStr",
                             "ProcActdate", "StrBillDate", "StrProcDate", "Showed_date"})
        set.Add<StringField>(QString::fromLatin1(name), 40).SetFieldKind(FieldKind::Calculated);
    // The handler outlives this call, so it owns `more` and a copy of `list` and refers to no
    // local variable.
    set.OnCalcFields = [list, more = std::move(more)](ClientDataSet &row) {
        const WorkingCalendar calendar = workingCalendar();
        const bool arabic = Vel::AppRightToLeft();
        const auto time = [&](int t) { return IntTimeToText(t, calendar); };
        // Day 0 means no date and gives an empty text; the test for a session done, below, depends
        // on this.
        const auto date = [](int d) { return d == 0 ? QString() : IntDateToSlashText(d); };
        setText(
            row, "StatusIsCompName",
            PatientReportTexts::StatusIsCompName(row.FieldByName(QStringLiteral("IsCompleted")).AsBoolean(), arabic));
        // The session rows name the bill's date BillDate, the bill lines Bill_date.
        setText(row, "StrBillDate",
                textOf(row, row.FindField(QStringLiteral("BillDate")) ? "BillDate" : "Bill_date", date));
        // A row without Status, or with a Null one, skips the block and keeps StatusName empty.
        if (const Field *status = row.FindField(QStringLiteral("Status")); status && !status->IsNull()) {
            // Today's real day, and the session's read with its invoice's adjustment.
            const QDate today = QDate::fromJulianDay(days::RealDay(TodayIntDate(calendar), calendar.iHijriAdjust));
            setText(row, "StatusName",
                    PatientReportTexts::StatusName(
                        status->AsInteger(), row.FieldByName(QStringLiteral("ProcDate")).AsInteger(),
                        row.FieldByName(QStringLiteral("BillAdjust")).AsInteger(), today, list, arabic));
        }
        setText(row, "ProcTimeStr", textOf(row, "ProcTime", time));
        // A session not done yet (no Date_Act) has no time of its doing either.
        const bool done = !textOf(row, "Date_Act", date).isEmpty();
        // With Date_Act 0 the date text is empty, so `done` is false and Time_Act is not shown,
        // even if it holds a value.
        setText(row, "ProcActTimeStr", done ? textOf(row, "Time_Act", time) : QString());
        setText(row, "BillTimeStr", textOf(row, "BillTime", time));
        setText(row, "ProcActdate", textOf(row, "Date_Act", date));
        setText(row, "StrProcDate", textOf(row, "ProcDate", date));
        // The default argument is an empty function, and calling that would throw. Running last
        // lets the callback see the shared texts already set.
        if (more)
            more(row);
    };
}

TRep456::TRep456(QWidget *parent) : TReportDialog(setup456(), parent)
{
    PatientBox = addPatientBox(QStringLiteral("Patient"), QStringLiteral("المريض"));
    BillNumber = new TvelEdit(this);
    BillNumber->setObjectName(QStringLiteral("BillNumber"));
    addRow(Captioned<TvelLabel>(this, QStringLiteral("Bill number"), QStringLiteral("رقم الفاتورة")), BillNumber);
    addLayoutRadios();
    cbPeriod = addCheckBox(QStringLiteral("cbPeriod"), QStringLiteral("Period"), QStringLiteral("الفترة"));
    addDatePair(1, false);
    cbPeriod->setChecked(false);
    const auto enableDates = [this](bool on) {
        DatePair->DateFrom->setEnabled(on);
        DatePair->DateTo->setEnabled(on);
    };
    connect(cbPeriod, &QCheckBox::toggled, this, enableDates);
    // The connection is made after the box was unchecked, so no signal has reached enableDates
    // yet; this call brings the edits into line with the box.
    enableDates(false);
    cbShowCompleted = addCheckBox(QStringLiteral("cbShowCompleted"), QStringLiteral("Show completed Procedure"),
                                  QStringLiteral("عرض الإجراءات المكتملة"));
    // A blank edit passes, as it means any bill. readInputs takes the value without looking at
    // `ok`, and a refused text has no value, so without this check it would run the report with no
    // bill condition.
    addCheck([this] {
        if (!Rep456::ReadBillNumber(BillNumber->text()).ok)
            ShowErrorAbort(message(2), BillNumber);
    });
    AddSessionTexts(db, PatientReportTexts::SessionList::Patient);
}

// The two buttons get a parent widget of their own, which Qt uses to make them one exclusive
// group. General is checked at the start, so a layout is always chosen.
void TRep456::addLayoutRadios()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("Layout"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    rbGeneral = Captioned<TvelRadioButton>(row, QStringLiteral("rbGeneral"), QStringLiteral("General summary"),
                                           QStringLiteral("ملخص عام"));
    rbDetails = Captioned<TvelRadioButton>(row, QStringLiteral("rbDetails"), QStringLiteral("Details Report"),
                                           QStringLiteral("تقرير تفصيلي"));
    layout->addWidget(rbGeneral);
    layout->addWidget(rbDetails);
    layout->addStretch();
    rbGeneral->setChecked(true);
    addRow(nullptr, row);
}

// One filled date is not taken as an open range: the report then runs without a date limit and is
// not refused.
ReportPeriod TRep456::readPeriod()
{
    // The period counts only while its box is checked and both edits hold a date.
    if (!cbPeriod->Checked() || DatePair->DateFrom->IsEmpty() || DatePair->DateTo->IsEmpty())
        return {};
    return DatePair->period();
}

// `period` carries the state of the box alone, so it can be true while a date is missing;
// PeriodApplies settles that by also asking for both dates above 0.
Rep456::Inputs TRep456::readInputs(const ReportPeriod &period)
{
    Rep456::Inputs in;
    in.details = rbDetails->isChecked();
    in.showCompleted = cbShowCompleted->Checked();
    in.patient = PatientBox->patient();
    // Kept apart from the number, because a number may remain when the box is blank, and it must
    // not narrow the query then.
    in.patientBoxBlank = PatientBox->IsEmpty();
    in.bill = Rep456::ReadBillNumber(BillNumber->text()).value;
    in.period = cbPeriod->Checked();
    in.first = period.first;
    in.last = period.last;
    return in;
}

// Choosing the layout is a side effect of building the SQL. Provider, template and dataset name
// must fit the columns of the query returned, so each branch sets them together.
QString TRep456::buildSql(const ReportPeriod &period)
{
    const Rep456::Inputs in = readInputs(period);
    if (in.details) {
        chooseLayout(QStringLiteral("Rep_4561"), QStringLiteral("456"), QStringLiteral("db"));
        return Rep456::DetailsSql(in);
    }
    chooseLayout(QStringLiteral("Rep_4562"), QStringLiteral("456_1"), QStringLiteral("db2"));
    return Rep456::GeneralSql(in);
}

void TRep456::setVariables(Report &report, const ReportPeriod &period)
{
    // The same test that adds the period to the SQL is asked here, so the template shows dates
    // only when they limited the rows.
    if (!Rep456::PeriodApplies(readInputs(period)))
        return;
    report.setTextVariable(QStringLiteral("_DateFrom"), IntDateToSlashText(period.first));
    report.setTextVariable(QStringLiteral("_DateTo"), IntDateToSlashText(period.last));
}

void PrintRep456(TvelTabSheet *page)
{
    OpenReportDialog<TRep456>(page, QStringLiteral("Rep_456"));
}
