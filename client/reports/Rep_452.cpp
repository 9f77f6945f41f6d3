// Report 452, the teeth file.
#include "client/reports/Rep_452.h"

#include "client/reports/PatientReportTexts.h"
#include "client/reports/Rep_452Rules.h"
#include "platform/dataset/DateTimeField.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/VelDialogs.h"

namespace {

// Asks for a patient and a doctor and fills three calculated fields on the patient's row. The
// patient alone selects the data; the doctor reaches only the template, as the _DoctorName text.
ReportDialogSetup setup452()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("452");
    s.captionA = QStringLiteral("ملف الأسنان");
    s.size = QSize(440, 200);
    s.messages =
        TxBiStrings{{2, QStringLiteral("يجب إدخال اسم المريض."), QStringLiteral("You must enter patient name.")},
                    {3, QStringLiteral("يجب اختيار اسم الطبيب."), QStringLiteral("You must select doctor name.")}};
    return s;
}

} // namespace

TRep452::TRep452(QWidget *parent) : TReportDialog(setup452(), parent)
{
    PatientBox = addPatientBox(QStringLiteral("Patient"), QStringLiteral("المريض"));
    Doctor_id = addDoctorList();
    // The check looks at the box's text, not at the picked number, so a name typed without a pick
    // passes here and leads to an empty result instead of a message.
    addCheck([this] {
        if (PatientBox->text().trimmed().isEmpty())
            ShowErrorAbort(message(2));
    });
    checkLookupChosen(Doctor_id, 3);

    for (const char *name : {"AgeName", "OnePhone"})
        db.Add<StringField>(QString::fromLatin1(name), 100).SetFieldKind(FieldKind::Calculated);
    db.Add<DateTimeField>(QStringLiteral("Reg_Date")).SetFieldKind(FieldKind::Calculated);
    db.OnCalcFields = [](ClientDataSet &set) {
        // RegDate arrives as an integer day; when DayOf finds no valid date in it, Reg_Date stays
        // unset. This step stands before the birth date test so that its early return cannot skip
        // the registration day.
        const QDate registered = PatientReportTexts::DayOf(set.FieldByName(QStringLiteral("RegDate")).AsInteger());
        if (registered.isValid())
            set.FieldByName(QStringLiteral("Reg_Date")).SetAsDateTime(registered.startOfDay());
        const int birth = set.FieldByName(QStringLiteral("Birth_date")).AsInteger();
        if (birth == 0)
            return;
        set.FieldByName(QStringLiteral("OnePhone"))
            .SetAsString(PatientReportTexts::OnePhone(set.FieldByName(QStringLiteral("Phone")).AsString()));
        set.FieldByName(QStringLiteral("AgeName"))
            .SetAsString(PatientReportTexts::AgeName(birth, QDate::currentDate()));
    };
}

void TRep452::beforeOpen(bool &cancel)
{
    // The base class prepares the opening first, then the box is emptied of both number and name,
    // so the patient of an earlier opening is not carried over.
    TReportDialog::beforeOpen(cancel);
    PatientBox->setPatient(Currency(), QString());
}

QString TRep452::buildSql(const ReportPeriod &)
{
    return Rep452::Sql(PatientBox->patient());
}

void TRep452::setVariables(Report &report, const ReportPeriod &)
{
    report.setTextVariable(QStringLiteral("_DoctorName"), Doctor_id->currentText());
}

void PrintRep452(TvelTabSheet *page)
{
    OpenReportDialog<TRep452>(page, QStringLiteral("Rep_452"));
}
